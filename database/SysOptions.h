#pragma once
// The venue's business parameters, the one row of T_经营参数, typed. A
// program loads them once into its data module (SysOpt, LoadSysOptions)
// and reads that copy; a procedure, or a rule that must see the current
// value, reads them afresh (freshSysOptions) inside its own transaction.
// Booleans and whole numbers read as 0 when NULL, rates as 0.
#include "database/RoomStates.h"
#include "platform/Rate.h"
#include <QSqlDatabase>
#include <QString>
#include <initializer_list>
#include <optional>

namespace ktv {

class Dataset;

struct TSysOptInfo {
    // The eighteen options every data module loads at start.
    bool SysOpt_GatheringLimit = false;             // 启用应收与实收差额限制
    int SysOpt_CatheringLimitMoney = 0;             // 实收与应收差额限制金额, whole yuan
    bool SysOpt_MemberCardOnlyRoomConsu = false;    // 启用会员卡单一房台消费限制
    bool SysOpt_PrintInstantPayedUnit = false;      // 启用收银打印即付款收款小票
    bool SysOpt_CanSecondOpenRoom = false;          // 启用二次开台
    bool SysOpt_CanCancelOrderList = false;         // 启用取消明细
    bool SysOpt_BalanceLargessExecIC = false;       // 启用收银赠送需权限卡
    bool SysOpt_CanModfOrderList = false;           // 启用修改明细
    int SysOpt_RoomConsumeExecPriceID = 0;          // 包房菜品执行单价, price set 1-3
    int SysOpt_InstantPayConsumeExecPr = 0;         // 大厅菜品执行单价, price set 1-3
    int SysOpt_LowAgioLimit = 0;                    // 最低折扣限制, percent
    bool SysOpt_BalanceMenuBackExecIC = false;      // 启用收银退品需权限卡
    bool SysOpt_CustEditExeclPopeomIC = false;      // 启用咨客修改预订资料需权限卡
    int SysOpt_InstantPayFlowMode = 0;              // 即付款流程模式 0-2
    bool SysOpt_InstantClearRoomAfterPr = false;    // 启用即付款清台必打帐单
    bool SysOpt_InstantBalanceMenuBackP = false;    // 启用即付款收银退品打印小票
    bool SysOpt_InstantRoomSpecifyBa = false;       // 启用即付款房台绑定收银
    bool SysOpt_InstantPayedMoneyLimit = false;     // 启用落单后即付款限制

    // The venue.
    QString SysOpt_VenueName;                       // 场收名称
    QString SysOpt_BookingPhone;                    // 场收订座电话
    QString SysOpt_BusinessDay;                     // 当前营业日期, "yyyy-MM-dd" of the open day, "" before the first
    // Discounts, prices and gifts.
    Rate SysOpt_OwnStaffAgioLimit;                  // 本公司消费折扣限制, percent
    int SysOpt_BillPrintMode = 0;                   // 打印结帐方式 0/1
    int SysOpt_PriceMode = 0;                       // 菜品单价执行模式: 0 uniform, 1 by room, 2 by time period
    int SysOpt_GiftPeriod = 0;                      // 赠送额有效期限: 0 one month, 1 one business day
    int SysOpt_CommissionMode = 0;                  // 提成额计算方式: 0 amount, 1 rate
    int SysOpt_PromotionMode = 0;                   // 消费赠送执行方式: 0 per order, 1 accumulated
    int SysOpt_GiftLimitMode = 0;                   // 赠送限额方式: 0 the giver's amount, 1 a share of the room's consumption
    int SysOpt_CeilingScheme = 0;                   // 房台封顶消费限制方案: 0 amount payable, 1 item amount
    // Rooms.
    RoomState SysOpt_RoomStateAfterPay = RoomState::Free;   // 结帐后房台状态: free or paid but not left
    bool SysOpt_AutoOrderOnOpen = false;            // 启用开台后自动落单
    int SysOpt_LeaveTimeLimit = 0;                  // 退台限时
    bool SysOpt_ShortMessages = false;              // 启用短信平台
    // The bill's charges.
    Rate SysOpt_TaxRate;                            // 税率, percent (empty: none)
    Rate SysOpt_ServiceRate;                        // 服务费率, percent
    int SysOpt_MinConsumeMode = 0;                  // 最低消费计算方式: 0 fixed, 1 guests x the room's price
    int SysOpt_AgioWhenMinReached = 0;              // 满最低消费打折方案 0-2
    int SysOpt_AgioWhenMinNotReached = 0;           // 不满最低消费打折方案 0-2
    bool SysOpt_MinConsumeService = false;          // 最低消费_启用收取服务费
    bool SysOpt_RoomFeeAgio = false;                // 房台费_启用允许打折
    bool SysOpt_RoomFeeService = false;             // 房台费_启用收取服务费
    bool SysOpt_RoomFeeInMinConsume = false;        // 房台费_启用入最低消费
    bool SysOpt_ChargeRoomFeeOnOpen = false;        // 启用开台后收取台房费
    bool SysOpt_ServiceAgio = false;                // 服务费_启用允许打折
    bool SysOpt_ServiceInMinConsume = false;        // 服务费_启用入最低消费
    int SysOpt_ProgramFeeMode = 0;                  // 节目费计算方式: 0 fixed, 1 guests x price
    bool SysOpt_ProgramFeeAgio = false;             // 节目费_启用允许打折
    bool SysOpt_ProgramFeeService = false;          // 节目费_启用收取服务费
    bool SysOpt_ProgramFeeInMinConsume = false;     // 节目费_启用入最低消费
    bool SysOpt_HourFeeAgio = false;                // 小时费_启用允许打折
    bool SysOpt_HourFeeService = false;             // 小时费_启用收取服务费
    bool SysOpt_HourFeeInMinConsume = false;        // 小时费_启用入最低消费
    Rate SysOpt_FirstHourAgio;                      // 小时费_第一个钟折扣率, percent (100: none)
    Rate SysOpt_SecondHourAgio;                     // 小时费_第二个钟折扣率
    Rate SysOpt_LaterHoursAgio;                     // 小时费_第三个钟折扣率
};

// The row as it is now; nothing when the table has no row.
std::optional<TSysOptInfo> readSysOptions(const QSqlDatabase &db);
// The row as it is now, every option 0 (off) when the table has none.
TSysOptInfo freshSysOptions(const QSqlDatabase &db);
// Only the named columns of the row as it is now (the other options keep
// their defaults): for the procedures that need a few options on every call.
TSysOptInfo freshSysOptions(const QSqlDatabase &db, std::initializer_list<const char *> columns);
// Sets the options whose columns the current row of `row` holds (named as
// in T_经营参数), for a statement that reads a few options beside its own
// columns.
void takeSysOptions(const Dataset &row, TSysOptInfo &options);

} // namespace ktv
