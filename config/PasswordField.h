#pragma once
// The password edit of an operator or a privileged person. It is not bound
// to 密码 and never shows what the column holds (a digest): it starts empty
// on every row, and a note says whether a password is set. Typing puts the
// row in edit state, so the close query asks; the dialog's save stores the
// digest of what was typed.
#include "platform/Dataset.h"
#include "platform/Password.h"
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace ktv::config {

class PasswordField : public QWidget {
    Q_OBJECT
public:
    PasswordField(Dataset *ds, QWidget *parent = nullptr);
    QLineEdit *Edit;
    QLabel *Note;
    QString typed() const { return Edit->text(); }
    static constexpr int MaxLength = kMaxPasswordLength;
private:
    void refresh();
    QPointer<Dataset> m_ds;
};

inline const QString PasswordSetNote = QStringLiteral("已设置密码（留空则不修改）");
inline const QString PasswordUnsetNote = QStringLiteral("未设置密码，不能登录");

} // namespace ktv::config
