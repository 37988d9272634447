/*
 * Reads the venue's parameters, the row with ID 1 of T_经营参数, into TSysOptInfo. One table,
 * kColumns, pairs each column name with the struct field it fills; the SELECT texts, the lookup by
 * name and the conversions all come from it, so a new option needs a field and a line there. A
 * whole-row read matches fields by position, while a read of a few columns, or of another
 * statement's row, matches them by name. In both cases Assign picks the conversion from the
 * field's type.
 */
#include "database/SysOptions.h"
#include "platform/Dataset.h"
#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <variant>

namespace ktv {

namespace {
using O = TSysOptInfo;
using Member = std::variant<bool O::*, int O::*, QString O::*, Rate O::*, RoomState O::*>;
// The member pointer's type decides how the column is read. A field of a type outside the five in
// Member does not compile here until Member and Assign know it.
struct Column { const char *name; Member member; };

// Every column of T_经营参数 and where it goes.
const Column kColumns[] = {
    {"启用应收与实收差额限制", &O::SysOpt_GatheringLimit},
    {"实收与应收差额限制金额", &O::SysOpt_CatheringLimitMoney},
    {"启用会员卡单一房台消费限制", &O::SysOpt_MemberCardOnlyRoomConsu},
    {"启用收银打印即付款收款小票", &O::SysOpt_PrintInstantPayedUnit},
    {"启用二次开台", &O::SysOpt_CanSecondOpenRoom},
    {"启用取消明细", &O::SysOpt_CanCancelOrderList},
    {"启用收银赠送需权限卡", &O::SysOpt_BalanceLargessExecIC},
    {"启用修改明细", &O::SysOpt_CanModfOrderList},
    {"包房菜品执行单价", &O::SysOpt_RoomConsumeExecPriceID},
    {"大厅菜品执行单价", &O::SysOpt_InstantPayConsumeExecPr},
    {"最低折扣限制", &O::SysOpt_LowAgioLimit},
    {"启用收银退品需权限卡", &O::SysOpt_BalanceMenuBackExecIC},
    {"启用咨客修改预订资料需权限卡", &O::SysOpt_CustEditExeclPopeomIC},
    {"即付款流程模式", &O::SysOpt_InstantPayFlowMode},
    {"启用即付款清台必打帐单", &O::SysOpt_InstantClearRoomAfterPr},
    {"启用即付款收银退品打印小票", &O::SysOpt_InstantBalanceMenuBackP},
    {"启用即付款房台绑定收银", &O::SysOpt_InstantRoomSpecifyBa},
    {"启用落单后即付款限制", &O::SysOpt_InstantPayedMoneyLimit},
    {"场收名称", &O::SysOpt_VenueName},
    {"场收订座电话", &O::SysOpt_BookingPhone},
    {"当前营业日期", &O::SysOpt_BusinessDay},
    {"本公司消费折扣限制", &O::SysOpt_OwnStaffAgioLimit},
    {"打印结帐方式", &O::SysOpt_BillPrintMode},
    {"菜品单价执行模式", &O::SysOpt_PriceMode},
    {"赠送额有效期限", &O::SysOpt_GiftPeriod},
    {"提成额计算方式", &O::SysOpt_CommissionMode},
    {"消费赠送执行方式", &O::SysOpt_PromotionMode},
    {"赠送限额方式", &O::SysOpt_GiftLimitMode},
    {"房台封顶消费限制方案", &O::SysOpt_CeilingScheme},
    {"结帐后房台状态", &O::SysOpt_RoomStateAfterPay},
    {"启用开台后自动落单", &O::SysOpt_AutoOrderOnOpen},
    {"退台限时", &O::SysOpt_LeaveTimeLimit},
    {"启用短信平台", &O::SysOpt_ShortMessages},
    {"税率", &O::SysOpt_TaxRate},
    {"服务费率", &O::SysOpt_ServiceRate},
    {"最低消费计算方式", &O::SysOpt_MinConsumeMode},
    {"满最低消费打折方案", &O::SysOpt_AgioWhenMinReached},
    {"不满最低消费打折方案", &O::SysOpt_AgioWhenMinNotReached},
    {"最低消费_启用收取服务费", &O::SysOpt_MinConsumeService},
    {"房台费_启用允许打折", &O::SysOpt_RoomFeeAgio},
    {"房台费_启用收取服务费", &O::SysOpt_RoomFeeService},
    {"房台费_启用入最低消费", &O::SysOpt_RoomFeeInMinConsume},
    {"启用开台后收取台房费", &O::SysOpt_ChargeRoomFeeOnOpen},
    {"服务费_启用允许打折", &O::SysOpt_ServiceAgio},
    {"服务费_启用入最低消费", &O::SysOpt_ServiceInMinConsume},
    {"节目费计算方式", &O::SysOpt_ProgramFeeMode},
    {"节目费_启用允许打折", &O::SysOpt_ProgramFeeAgio},
    {"节目费_启用收取服务费", &O::SysOpt_ProgramFeeService},
    {"节目费_启用入最低消费", &O::SysOpt_ProgramFeeInMinConsume},
    {"小时费_启用允许打折", &O::SysOpt_HourFeeAgio},
    {"小时费_启用收取服务费", &O::SysOpt_HourFeeService},
    {"小时费_启用入最低消费", &O::SysOpt_HourFeeInMinConsume},
    {"小时费_第一个钟折扣率", &O::SysOpt_FirstHourAgio},
    {"小时费_第二个钟折扣率", &O::SysOpt_SecondHourAgio},
    {"小时费_第三个钟折扣率", &O::SysOpt_LaterHoursAgio},
};

// Lists the columns in the order of kColumns, which readSysOptions relies on: result field i
// belongs to kColumns[i].
const QString &selectSql()
{
    // A function-local static is built once, even when several threads come here first.
    static const QString sql = [] {
        QStringList names;
        for (const Column &c : kColumns) names << QString::fromUtf8(c.name);
        // The one row has ID 1; bound, so the statement is prepared once per connection.
        return QStringLiteral("SELECT %1 FROM T_经营参数 WHERE ID = :id").arg(names.join(QLatin1String(", ")));
    }();
    return sql;
}

// The visitor for one column: std::visit calls the overload that fits the member pointer. It holds
// references to the target and the field, so it is made for a single visit and not kept.
struct Assign {
    O &o;
    const Field &f;
    void operator()(bool O::*m) const { o.*m = f.asBool(); }
    void operator()(int O::*m) const { o.*m = f.asInt(); }
    void operator()(QString O::*m) const { o.*m = f.asTrimmed(); }
    void operator()(Rate O::*m) const { o.*m = Rate::orZero(f.value()); }
    void operator()(RoomState O::*m) const { o.*m = roomStateOf(f.value()); }
};
} // namespace

std::optional<TSysOptInfo> readSysOptions(const QSqlDatabase &db)
{
    Dataset q(db);
    q.setSql(selectSql());
    q.bind(QStringLiteral("id"), 1);
    if (q.open() == 0) return std::nullopt;
    q.first();
    TSysOptInfo o;
    // The index links both sides, so this loop is right only for the statement of selectSql.
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        const Field f = q.field(i);
        std::visit(Assign{o, f}, kColumns[i].member);
    }
    return o;
}

TSysOptInfo freshSysOptions(const QSqlDatabase &db) { return readSysOptions(db).value_or(TSysOptInfo{}); }

// Copies by column name, so the order of the row's columns does not matter and columns that are no
// option are passed over. Options the row lacks keep the value they had in `o`. An option column
// read under an alias is not recognised.
void takeSysOptions(const Dataset &row, TSysOptInfo &o)
{
    static const QHash<QString, Member> byName = [] {
        QHash<QString, Member> h;
        for (const Column &c : kColumns) h.insert(QString::fromUtf8(c.name), c.member);
        return h;
    }();
    for (int i = 0; i < row.fieldCount(); ++i) {
        const Field f = row.field(i);
        const auto it = byName.constFind(f.name());
        if (it == byName.cend()) continue;
        std::visit(Assign{o, f}, *it);
    }
}

TSysOptInfo freshSysOptions(const QSqlDatabase &db, std::initializer_list<const char *> columns)
{
    // The statement of each list of columns, made once per thread.
    thread_local QHash<QByteArray, QString> made;
    // The comma after each name keeps lists apart: without it {"ab", "c"} and {"a", "bc"} would
    // share one key. The same columns in another order make a second entry, which costs a little
    // memory and nothing else.
    QByteArray key;
    for (const char *c : columns) key.append(c).append(',');
    auto it = made.find(key);
    if (it == made.end()) {
        QStringList names;
        for (const char *c : columns) {
            // Compares the characters, not the pointers. A name that kColumns lacks throws here,
            // so a misspelt column does not pass as an option that is off, and only known names
            // get into the SQL text.
            const auto named = [c](const Column &k) { return std::strcmp(k.name, c) == 0; };
            if (std::none_of(std::begin(kColumns), std::end(kColumns), named))
                throw std::invalid_argument(std::string("no option column ") + c);
            names << QString::fromUtf8(c);
        }
        // Stored only after every name has passed, so a list that throws leaves no entry behind.
        it = made.insert(key, QStringLiteral("SELECT %1 FROM T_经营参数 WHERE ID = :id").arg(names.join(QLatin1String(", "))));
    }
    TSysOptInfo o;
    Dataset q(db);
    q.setSql(*it);
    q.bind(QStringLiteral("id"), 1);
    if (q.open() > 0) takeSysOptions(q, o);
    return o;
}

} // namespace ktv
