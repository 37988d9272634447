#pragma once
// TfrmFindMember: the member search. Finds members by card number, name or
// certificate number (fuzzy: the texts beginning with the value) into the
// program's member dataset, with the first member's card in its card
// dataset; then either returns the member chosen (mode 0) or opens the
// program's member view for it (mode 1).
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace ktv::shared {

class TfrmFindMember : public KDialog {
    Q_OBJECT
public:
    // memberInfo and memberCard are the program's datasets (its data
    // module's ADOQueryMemberInfo and ADOQueryMemberCard), on its connection.
    TfrmFindMember(QWidget *owner, Dataset *memberInfo, Dataset *memberCard, int mode = 0);

    int Mode;
    // Mode 1: opens the program's member view for a card number.
    std::function<void(const QString &cardNo)> OpenMember;

    // Results after modal result 1 in mode 0.
    QString MemberName;
    QString MemberCardNo;

    QLineEdit *EditMemberCardNo, *EditMemberName, *EditMemberCertfID;
    QCheckBox *CheckBox1;
    QPushButton *BtnFind, *BtnOK, *BtnCancel;
    DBGrid *DBGrid1;

public slots:
    void BtnFindClick();
    void BtnOKClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Both datasets with the rows of one card number.
    void loadMember(const QString &cardNo);
    Dataset *m_info;
    Dataset *m_card;
};

} // namespace ktv::shared
