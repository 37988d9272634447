#pragma once
// TfrmLogon: the lobby terminal's logon. One list offers the hall's order
// clerks ("(点)") and the senior managers who may grant gifts ("(高)"); in
// card mode the start screen fills the user box from the card and locks it.
// The operator types the password on the keypad; the manager table is
// always tried first, whichever prefix the entry has.
#include "lobby/DataModule.h"
#include "shared/FormLogon.h"

namespace ktv::lobby {

inline const QString kClerkPrefix = QStringLiteral("(点)");
inline const QString kManagerPrefix = QStringLiteral("(高)");

// An entry of the user box, cut by its GB2312 bytes: the prefix is bytes 1
// to 4, the code bytes 5 to 10 and the name from byte 14 on (a shorter
// entry gives an empty name).
struct TLogonEntry {
    QString prefix, code, name;
};
TLogonEntry cutLogonEntry(const QString &entry);
// "(点)" or "(高)", the code, " | " and the name.
QString logonEntry(TOperatorKind kind, const QString &code, const QString &name);

class TfrmLogon : public shared::TfrmLogon {
    Q_OBJECT
public:
    explicit TfrmLogon(QWidget *owner, TDMod *dm = nullptr);

    void FormCreate();
    void ImageOKClick() override;
    // The password change of the chosen operator.
    void ImageUserClick() { Image19Click(); }

protected:
    QString entryTable(const QString &entry) const override;
    QString entryCode(const QString &entry) const override;
    void showEvent(QShowEvent *e) override;

private:
    TDMod *m_lobby;
};

} // namespace ktv::lobby
