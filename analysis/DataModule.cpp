/*
 * Holds the program-wide state and data access of the analysis program: the global DMod, the
 * logon, the menu rights and the day's figures. DataModuleCreate has to succeed first, since it
 * opens the connection and logs the querier on, and the later calls depend on both. HasRight and
 * ReadDayFigures share the one dataset ADOQuery, so each call replaces the rows left there by the
 * one before.
 */
#include "analysis/DataModule.h"
#include "platform/Dialogs.h"
#include "platform/Money.h"
#include "database/procs/BillProcs.h"
#include "shared/FormLogon.h"

namespace ktv::analysis {

TDMod *DMod = nullptr;

// Built on the first call and kept, so the returned reference stays valid.
const QStringList &menuCaptions()
{
    static const QStringList captions = {
        QStringLiteral("营业房态查询"), QStringLiteral("营业消费状况查询"), QStringLiteral("营业即时信息查询"),
        QStringLiteral("帐单查询"), QStringLiteral("营业汇总"), QStringLiteral("营业明细"), QStringLiteral("勘误查询"),
        QStringLiteral("提成查询"), QStringLiteral("员工业绩"), QStringLiteral("出品查询"), QStringLiteral("赠送打折查询"),
        QStringLiteral("订位查询"), QStringLiteral("补单查询"), QStringLiteral("取消单查询"), QStringLiteral("退品查询"),
        QStringLiteral("转/并台查询"), QStringLiteral("会员卡消费查询"), QStringLiteral("签单/记帐/公司数/查询"),
        QStringLiteral("公关业务查询"), QStringLiteral("数据库维护")};
    return captions;
}

// For example, "帐单查询" gives the column "启用帐单查询". Rewording a caption therefore also changes the
// column that HasRight reads.
QString rightColumn(const QString &caption) { return QStringLiteral("启用") + caption; }

QString moneyText(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) return QString();
    return Money::fromVariant(v).toString();
}

// The first instance becomes the global; a later one leaves it alone, and the destructor clears it
// only for the instance registered there.
TDMod::TDMod(QObject *parent) : TDModCore(parent)
{
    setObjectName(QStringLiteral("DMod"));
    if (!DMod) DMod = this;
    MessageTitle = Title();
}

TDMod::~TDMod()
{
    if (DMod == this) DMod = nullptr;
}

std::optional<int> TDMod::DataModuleCreate()
{
    if (!ConnectDatabase()) {
        // The message is shown only when ConnectDatabase has not already shown a refusal, so the
        // user does not see two.
        if (!ConnectionRefusalShown()) ShowConnectionFailed();
        return 1;
    }
    TfrmLogon logon(nullptr, 5, this);
    if (dlg::showModal(&logon) == mrCancel) return -1;
    return std::nullopt;
}

bool TDMod::HasRight(const QString &caption)
{
    // The caption becomes part of a field name below, so one outside the menu list is turned down
    // before any query runs.
    if (!menuCaptions().contains(caption)) return false;
    const int n = RunQuery(ADOQuery, QStringLiteral("SELECT * FROM T_后台查询员 WHERE 员工代码 = :c"),
                           {{QStringLiteral("c"), UserID}}, true);
    if (n == 0 || ADOQuery->field(QStringLiteral("启用状态")).asInt() != 1) return false;
    return ADOQuery->field(rightColumn(caption)).asInt() == 1;
}

// The five statements run one after another in the same dataset, so each value is taken out before
// the next one starts. A SUM over no rows gives one row holding null, which moneyText turns into
// "", while COUNT gives 0 and shows "0".
DayFigures TDMod::ReadDayFigures()
{
    auto read = [this](const char *sql, const char *field) {
        RunQuery(ADOQuery, QString::fromUtf8(sql), true);
        return ADOQuery->isEmpty() ? QVariant() : ADOQuery->value(QString::fromUtf8(field));
    };
    DayFigures f;
    const QVariant count = read("SELECT COUNT(*) AS 开台次数 FROM T_帐单库 WHERE 帐单状态代码 <> 2 AND 收入类别 = 0", "开台次数");
    f.openCount = count.isNull() ? QString() : count.toString();
    f.consumed = moneyText(read("SELECT SUM(金额) AS 消费金额 FROM T_消费明细库 WHERE 取消单否 = 0 AND 提赠方式代码 <> 1", "消费金额"));
    f.received = moneyText(read("SELECT SUM(实收金额) AS 收入合计 FROM T_帐单库 WHERE 帐单状态代码 = 1", "收入合计"));
    f.given = moneyText(read("SELECT SUM(金额) AS 赠送金额 FROM T_消费明细库 WHERE 取消单否 = 0 AND 提赠方式代码 = 1", "赠送金额"));
    f.discounted = moneyText(read("SELECT SUM(折扣金额) AS 折扣金额合计 FROM T_帐单库 WHERE 帐单状态代码 = 1", "折扣金额合计"));
    return f;
}

void TDMod::AccountTotal(const QString &accountNo, const QString &roomCode)
{
    // A refusal (no such open bill, as for a free room) changes nothing.
    procs::AccountTotal{.accountNo = accountNo, .roomId = roomCode}.call(ADOConnection);
}

} // namespace ktv::analysis
