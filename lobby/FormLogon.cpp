/*
 * Offers the enabled managers and clerks as text entries and logs on the chosen one. logonEntry
 * builds an entry and cutLogonEntry takes it apart again by byte position, so the two must change
 * together. ImageOKClick hands the code and password to the data module's LogOn and closes the
 * form only on success.
 */
#include "lobby/FormLogon.h"
#include "lobby/TouchSizes.h"
#include "platform/Dialogs.h"
#include "platform/Gb2312.h"

namespace ktv::lobby {

namespace {
const QString kTitle = QStringLiteral("Travok娱乐管理");
} // namespace

TLogonEntry cutLogonEntry(const QString &entry)
{
    // Positions are GB2312 bytes: 0 to 3 prefix, 4 to 9 code, 10 to 12 the " | ", from 13 the
    // name. This relies on four-byte prefixes and six-byte codes.
    const QByteArray b = toGb(entry);
    return {fromGb(b.left(4)), fromGb(b.mid(4, 6)), fromGb(b.mid(13))};
}

QString logonEntry(TOperatorKind kind, const QString &code, const QString &name)
{
    return (kind == okManager ? kManagerPrefix : kClerkPrefix) + code + QStringLiteral(" | ") + name;
}

TfrmLogon::TfrmLogon(QWidget *owner, TDMod *dm)
    : shared::TfrmLogon(owner, -1, dm ? dm : DMod), m_lobby(dm ? dm : DMod)
{
    setFixedSize(800, 600);
    useTouchSizes(this);
    showLook(QStringLiteral("ImageUser"), QStringLiteral("Label2"));
    FormCreate();
}

void TfrmLogon::FormCreate()
{
    // In card mode the start screen fills the box from the card.
    if (!m_lobby || m_lobby->UseICCardDrv) return;
    QStringList entries;
    auto add = [&](TOperatorKind kind, const QString &sql) {
        // Both calls share one dataset, so the entries are copied out before the next query
        // replaces its rows.
        m_lobby->RunQuery(m_lobby->ADOQueryUser, sql, true);
        Dataset *q = m_lobby->ADOQueryUser;
        for (q->first(); !q->eof(); q->next())
            entries << logonEntry(kind, q->field(QStringLiteral("员工代码")).asTrimmed(),
                                  q->field(QStringLiteral("员工姓名")).asTrimmed());
    };
    add(okOrderClerk, QStringLiteral("SELECT 员工姓名, 员工代码 FROM T_点单员 WHERE 启用状态 = 1 AND 启用大堂点菜 = 1"));
    add(okManager, QStringLiteral("SELECT 员工姓名, 员工代码 FROM T_高级经营权限人 WHERE 启用状态 = 1 AND 启用允许赠送 = 1"));
    // Sorting the whole text groups the entries by prefix, then by code.
    entries.sort();
    CBoxUserName->addItems(entries);
    if (!entries.isEmpty()) CBoxUserName->setCurrentIndex(0);
}

void TfrmLogon::showEvent(QShowEvent *e)
{
    shared::TfrmLogon::showEvent(e);
    // A name is already selected in click mode, so typing can start with the password.
    EditPassword->setFocus();
}

QString TfrmLogon::entryTable(const QString &entry) const
{
    // Text without the clerk prefix counts as a manager's.
    return cutLogonEntry(entry).prefix == kClerkPrefix ? QStringLiteral("T_点单员") : QStringLiteral("T_高级经营权限人");
}

QString TfrmLogon::entryCode(const QString &entry) const { return cutLogonEntry(entry).code; }

void TfrmLogon::ImageOKClick()
{
    const QString entry = CBoxUserName->currentText();
    if (entry.isEmpty() || !m_lobby) return;
    // The prefix is not passed on; LogOn works out the kind itself.
    if (m_lobby->LogOn(cutLogonEntry(entry).code, EditPassword->text())) {
        done(mrOk);
        return;
    }
    dlg::showMessage(this, QStringLiteral("用户不存在或密码不正确！请核对。"), kTitle, MsgIcon::Error);
    // The form stays open with the name still chosen for another try.
    EditPassword->clear();
}

} // namespace ktv::lobby
