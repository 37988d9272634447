#pragma once
// What the lobby terminal's tests share: the demo venue's lobby staff and
// tables, a counting stand-in around usp_AccountTotal, and scripts for the
// logon, the ordering screen and the guest count.
#include "database/procs/RoomProcs.h"
#include "lobby/DataModule.h"
#include "lobby/FormLogon.h"
#include "lobby/FormRoomList.h"
#include "platform/StoredProc.h"
#include "shared/FormInput.h"
#include "shared/FormOrderDish.h"
#include "tests/support/TestVenue.h"
#include <QtTest>

namespace ktv::test {

inline QString U(const char *s) { return QString::fromUtf8(s); }

// Demo staff: clerks 吴强 (may open tables) and 郑敏 (may not), the duty
// manager 黄志强 (may grant gifts) and 林小燕 (may not); every password 1234.
inline const QString kClerk = QStringLiteral("000009");
inline const QString kClerkNoOpen = QStringLiteral("000010");
inline const QString kManager = QStringLiteral("000011");
inline const QString kManagerNoGifts = QStringLiteral("000012");
// Hall tables: 大厅01 (area 一楼大厅) and 卡座01 (VIP贵宾区, minimum consumption).
inline const QString kHall = QStringLiteral("000001");
inline const QString kHall2 = QStringLiteral("000002");
inline const QString kBooth = QStringLiteral("000009");

// How often usp_AccountTotal ran since the last reset. The procedure is
// wrapped (or, while the bill procedures are not there, stood in for) once
// per process.
inline int &accountTotals()
{
    static int n = 0;
    return n;
}
inline void countAccountTotals()
{
    static bool wrapped = false;
    if (wrapped) return;
    wrapped = true;
    ProcDef def;
    if (const ProcDef *real = ProcRegistry::find(QStringLiteral("usp_AccountTotal"))) {
        def = *real;
    } else {
        def.name = QStringLiteral("usp_AccountTotal");
        def.params = {{QStringLiteral("@AccountNo"), ParamType::Text, 15, ParamDir::Input},
                      {QStringLiteral("@RoomID"), ParamType::Text, 6, ParamDir::Input}};
    }
    const ProcFn inner = def.fn;
    def.fn = [inner](ProcContext &c) {
        ++accountTotals();
        return inner ? inner(c) : 0;
    };
    ProcRegistry::add(def);
}

// The logon dialog: the password typed on the keypad, then 登录.
inline dlg::ModalScript logOnWith(const QString &password, const QString &entry = QString())
{
    return [=](QDialog *d) {
        auto *f = static_cast<lobby::TfrmLogon *>(d);
        if (!entry.isEmpty()) f->CBoxUserName->setEditText(entry);
        f->EditPassword->clear();
        f->EditPassword->setFocus();
        for (const QChar c : password)
            for (QToolButton *k : f->digitKeys)
                if (k->text() == QString(c)) k->click();
        f->ImageOK->click();
    };
}

inline dlg::ModalScript guestCount(const QString &count)
{
    return [count](QDialog *d) {
        auto *box = static_cast<shared::TfrmInput *>(d);
        box->Edit->setEditText(count);
        box->BitBtn1->click();
    };
}

// An item added on the ordering screen by its code and count (Enter in the count box).
inline void addItem(shared::TfrmOrderDish *f, const QString &code, const QString &count = QStringLiteral("1"))
{
    f->EditMenuID->setText(code);
    f->EditMenuIDKeyDown();
    f->EditCount->setText(count);
    f->EditCountKeyDown();
}

// Lines of a bill: pending (not placed) or placed.
inline int pendingLines(const QSqlDatabase &db, const QString &bill)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND COALESCE(明细号, '') = ''"),
                  {{QStringLiteral("b"), bill}}).toInt();
}
inline int placedLines(const QSqlDatabase &db, const QString &bill)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_消费明细库 WHERE 帐单号 = :b AND COALESCE(明细号, '') <> ''"),
                  {{QStringLiteral("b"), bill}}).toInt();
}

// The venue back to its start: no bills, no lines, every room free.
inline void clearBills(const QSqlDatabase &db)
{
    for (const char *sql : {"DELETE FROM T_消费明细库", "DELETE FROM T_帐单库",
                            "UPDATE T_房台库 SET 房台状态代码 = 0, 帐单号 = '', 当日开台次数 = 0, 客户姓名 = ''",
                            "UPDATE T_点单员 SET 当前落单金额 = 0", "UPDATE T_高级经营权限人 SET 已赠送金额 = 0"})
        execSql(db, QString::fromUtf8(sql));
}

// Opens a room on a new bill as the cashier would; its bill number.
inline QString openOnBill(const QSqlDatabase &db, const QString &room)
{
    procs::OpenRoom open{.roomId = room, .userName = QStringLiteral("张明"), .userId = QStringLiteral("000001"), .consumerCount = 2};
    if (!open.call(db).done()) return QString();
    return open.accountNo;
}

} // namespace ktv::test
