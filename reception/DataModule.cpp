/*
 * Holds the reception desk's datasets, its start-up and login, and the operations on rooms and
 * reservations. A room operation typically checks the operator's right, tests the room's current
 * state against roomRules, asks for confirmation and then writes. Other stations can change the
 * same room while a question is open, so the write's result is checked as well: anything but 1 is
 * reported as a changed state. After a successful change SendSysDDEMsg announces it. Several
 * lookups share ADOQuery, so each replaces the rows of the one before.
 */
#include "reception/DataModule.h"
#include "database/procs/ReserveProcs.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "shared/FormLogon.h"
#include "shared/FormMoveRoom.h"
#include "shared/Operators.h"
#include "shared/RoomRules.h"

namespace ktv::reception {
using namespace ktv::shared;

// Points at the first TDMod constructed and is null before that and after that instance is
// destroyed.
TDMod *DMod = nullptr;

namespace {
const QString kStateChanged = QStringLiteral("房台状态已被其他站点更改，请刷新后再试。");
}

// Only names and statement texts are set here; nothing is opened, because the connection is made
// later, in DataModuleCreate.
TDMod::TDMod(QObject *parent) : TDModCore(parent)
{
    setObjectName(QStringLiteral("DMod"));
    if (!DMod) DMod = this;
    auto query = [this](const char *name, const char *sql) {
        auto *d = new Dataset(this, QString::fromLatin1(name));
        // A null text leaves the statement unset, as for ADOQueryConsume.
        if (sql) d->setSql(QString::fromUtf8(sql));
        return d;
    };
    ADOQuerySchedule = query("ADOQuerySchedule", "SELECT * FROM T_预订事务 WHERE 查询日期 = ''");
    // Saved by the reservation procedures; the table names where its rows are read again.
    ADOQuerySchedule->setUpdateTable(QStringLiteral("T_预订事务"), {QStringLiteral("预订服务号")});
    ADOQueryV_ScheduleRoomList = query("ADOQueryV_ScheduleRoomList", "SELECT * FROM T_预订事务");
    ADOQueryAccountUnit = query("ADOQueryAccountUnit", "SELECT * FROM T_帐单库 WHERE 帐单号 = 'A'");
    ADOQueryConsume = query("ADOQueryConsume", nullptr);
    ADOQueryMemberInfo = query("ADOQueryMemberInfo", "SELECT * FROM T_会员档案");
    ADOQueryMemberCard = query("ADOQueryMemberCard", "SELECT * FROM T_会员卡信息");
    ADOQueryMC_PlusMoneyHIS = query("ADOQueryMC_PlusMoneyHIS", "SELECT * FROM T_会员卡充值记录明细");
    ADOQueryMC_ConsumeHIS = query("ADOQueryMC_ConsumeHIS", "SELECT * FROM T_帐单库");
    ADOQueryEscape = query("ADOQueryEscape", "SELECT * FROM T_走客登记明细");
    ADOQueryRoomProperties = query("ADOQueryRoomProperties", "SELECT * FROM V_RoomStateDisplay WHERE 预订服务号 <> ''");
    ADOQueryReportCollect = query("ADOQueryReportCollect", "SELECT * FROM V_咨客订房汇总");
}

TDMod::~TDMod()
{
    // A further instance never took the pointer over, so its end must not clear it.
    if (DMod == this) DMod = nullptr;
}

// An empty result means start-up went through. A value means it stopped: either the one
// ConnectOrAskServer gave, or -1 when the login was cancelled. The schedule is opened and the
// login logged only after both steps have passed.
std::optional<int> TDMod::DataModuleCreate()
{
    if (const std::optional<int> rc = ConnectOrAskServer()) return rc;
    {
        // The inner block destroys the login window before the schedule is opened.
        TfrmLogon logon(nullptr, 1, this);
        if (dlg::showModal(&logon) == mrCancel) return -1;
    }
    ADOQuerySchedule->open();
    WriteOperateLog(QStringLiteral("咨客系统登陆"), QStringLiteral("登陆时间：") + DateTimeText(Clock::now()));
    return std::nullopt;
}

// Pairs each permission column with the address of the flag it fills; the operations below test
// these flags, not the table. UserID must already be set, since it selects the operator's row.
void ReadReceptionRights(TDMod &dm)
{
    readOperatorRights(dm.ADOConnection, QStringLiteral("T_咨客员"), dm.UserID,
                       {{"启用允许开台", &dm.RightOpenRoom},
                        {"启用允许转并台", &dm.RightMoveRoom},
                        {"启用允许预订登记", &dm.RightReserve},
                        {"启用允许修改订位人", &dm.RightChangeBooker},
                        {"启用允许置空台", &dm.RightSetRoomFree},
                        {"启用允许二次开台", &dm.RightSecondOpen}});
}

void TDMod::warn(const QString &text) { dlg::showMessage(nullptr, text, MessageTitle, MsgIcon::Warning); }

// ---- reservations and bookers

QString TDMod::GetNextReserveNo()
{
    // An empty number means the range is used up. It is still returned after the message, so the
    // caller has to test for it before saving a reservation.
    const QString no = procs::nextReserveNo(ADOConnection, Clock::now().date());
    if (no.isEmpty())
        dlg::showMessage(nullptr, QStringLiteral("预订服务号已经用完（9999999），无法再生成新的预订服务号。\n\n请联系系统管理员。"),
                         MessageTitle, MsgIcon::Error);
    return no;
}

QString TDMod::GetAutoOrderPlanID(const QString &employeeCode)
{
    RunQuery(ADOQuery, QStringLiteral("SELECT 自动落单方案代码 FROM T_高级经营权限人 WHERE 员工代码 = :c"),
             {{QStringLiteral("c"), employeeCode}}, true);
    // A person without a row and a person with a blank plan both give an empty string.
    return ADOQuery->isEmpty() ? QString() : ADOQuery->field(QStringLiteral("自动落单方案代码")).asTrimmed();
}

// Gives one person per line, without a trailing line break: "07 | name" with the code, otherwise
// just the name. With nobody enabled for booking the result is an empty string.
QString TDMod::GetBookingManList(bool withCode)
{
    RunQuery(ADOQuery, QStringLiteral("SELECT 员工代码, 员工姓名 FROM T_高级经营权限人 WHERE 启用允许订位 = 1 AND 启用状态 = 1"),
             true);
    QStringList lines;
    for (ADOQuery->first(); !ADOQuery->eof(); ADOQuery->next()) {
        const QString name = ADOQuery->field(QStringLiteral("员工姓名")).asTrimmed();
        lines << (withCode ? ADOQuery->field(QStringLiteral("员工代码")).asTrimmed() + QStringLiteral(" | ") + name : name);
    }
    return lines.join(QLatin1Char('\n'));
}

// ---- room operations

const RoomRules &TDMod::roomRules() const { return receptionRoomRules(); }

// Works as a switch: a state that GuideIn accepts leads to the question of setting the guided
// state, one that CancelGuide accepts to the question of lifting it, and any other state to a
// warning. The result is a room state, not the 1 or 0 of the operations below.
RoomState TDMod::SetRoomLedIn(const QString &roomCode)
{
    const RoomState state = GetRoomState(roomCode);
    const QString entry = QStringLiteral(" (") + roomCode + QStringLiteral(" | ") + CurRoomName + QStringLiteral(") ");
    const RoomRule &guide = roomRules().rule(RoomOp::GuideIn);
    if (guide.accepts.contains(state)) {
        if (dlg::askYesNo(nullptr, QStringLiteral("是否设置房台：") + entry + QStringLiteral("为带位状态？"), MessageTitle,
                          MsgIcon::None)) {
            // The question may have stood open for a while, so a result other than 1 is taken as a
            // room that has changed in the meantime.
            if (SetRoomState(roomCode, guide.result()) != 1) {
                warn(QStringLiteral("无法设置带位状态！\n\n房台状态已经改变！！！。"));
                return CurRoomState;
            }
            // Brings the cached state in line with the row just written, since it is what the
            // method returns.
            CurRoomState = guide.result();
        }
        SendSysDDEMsg(MsgRoomStateChanged);
        return CurRoomState;
    }
    if (roomRules().accepts(RoomOp::CancelGuide, state)) {
        if (!dlg::askYesNo(nullptr, QStringLiteral("是取消房台：") + entry + QStringLiteral("的带位状态？"), MessageTitle,
                           MsgIcon::None))
            return CurRoomState;
        // Back to reserved only while the room's number names a reservation
        // that is still open; an empty, stale or closed one frees the room.
        const bool reserved =
            scalar(ADOConnection,
                   QStringLiteral("SELECT COUNT(*) FROM T_房台库 r JOIN T_预订事务 s ON s.预订服务号 = r.预订服务号 "
                                  "WHERE r.房台代码 = :c AND s.取消预订否 = 0 AND s.预订受理否 = 0"),
                   {{QStringLiteral("c"), roomCode}})
                .toInt()
            > 0;
        // Only from the guided state: a room another station changed
        // meanwhile stays as it is.
        if (changeRoomState(ADOConnection, roomCode, reserved ? RoomState::Reserved : RoomState::Free,
                            roomRules().rule(RoomOp::CancelGuide).accepts)
            != 1) {
            warn(QStringLiteral("无法取消带位状态！\n\n房台状态已经改变！！！。"));
            return CurRoomState;
        }
        SendSysDDEMsg(MsgRoomStateChanged);
        return CurRoomState;
    }
    warn(QStringLiteral("无法设置带位状态！\n\n要设置带位的房台，其状态必须是【空房】或【今日预定房】。"));
    return CurRoomState;
}

// Returns 1 only when the room was freed; a missing right, an unsuitable state, a declined
// question and a failed write all give 0.
int TDMod::SetRoomFree(const QString &roomCode)
{
    if (!RightSetRoomFree) {
        dlg::showMessage(nullptr, QStringLiteral("对不起，您没有置空台的操作权限"), MessageTitle, MsgIcon::Error);
        return 0;
    }
    // This early test spares the operator a pointless question; it does not replace the check of
    // the write's result below.
    if (!MaySetRoomFree(roomCode, GetRoomState(roomCode), false)) {
        warn(QStringLiteral("无法设置【空房】状态！\n\n要设置空房的房台，其状态必须是【带位】 或【结帐未走房】或【维修房】"));
        return 0;
    }
    // Only an explicit yes goes on; no and cancel both end here without a change.
    if (dlg::askYesNoCancel(nullptr, QStringLiteral("是否确定将此房台设置为空房？"), MessageTitle) != mrYes) return 0;
    if (SetRoomFreeGuarded(roomCode) != 1) {
        warn(kStateChanged);
        return 0;
    }
    SendSysDDEMsg(MsgRoomStateChanged);
    return 1;
}

int TDMod::SetRoomRepair(const QString &roomCode)
{
    // The rule is fetched once, so the test before the question and the guarded write after it use
    // the same set of accepted states.
    const RoomRule &repair = roomRules().rule(RoomOp::Repair);
    if (!repair.accepts.contains(GetRoomState(roomCode))) {
        warn(QStringLiteral("无法设置维修状态！\n\n要设置维修状态的房台，其状态必须是【空房】 或者【结帐未走房】。"));
        return 0;
    }
    if (dlg::askYesNoCancel(nullptr, QStringLiteral("是否设置此房台为【维修房】？"), MessageTitle) != mrYes) return 0;
    // Guarded by the states repair accepts: a room another station opened
    // while the question was shown stays occupied.
    if (changeRoomState(ADOConnection, roomCode, repair.result(), repair.accepts) != 1) {
        warn(kStateChanged);
        return 0;
    }
    SendSysDDEMsg(MsgRoomStateChanged);
    return 1;
}

int TDMod::OpenRoom(const QString &roomCode)
{
    if (!RightOpenRoom) {
        dlg::showMessage(nullptr, QStringLiteral("对不起，您没有开台的操作权限"), MessageTitle, MsgIcon::Error);
        return 0;
    }
    if (!roomRules().accepts(RoomOp::Open, GetRoomState(roomCode))) {
        warn(QStringLiteral("此房台并非【空闲】或【结帐未走房】状态，不能开台。"));
        return 0;
    }
    // The second argument marks a first opening. The last one is true here and false in
    // SecondOpenRoom, whose callers make the announcement themselves.
    return ConfirmAndOpenRoom(roomCode, false, QStringLiteral("输入筐"), true);
}

// Tests the record the caller passed in, which may be older than the database, and then leaves the
// right and the current state to OpenRoom, so a room has to pass both. Only the combination of
// instant payment and minimum consumption is turned away; either one alone goes on.
int TDMod::OpenRoomAtDesk(const TRoomInfo &room)
{
    if (!roomRules().offers(RoomOp::Open, room.RoomState)) {
        dlg::showMessage(nullptr, QStringLiteral("该房台不是空台、预订、带位状态，不能开台。"), MessageTitle, MsgIcon::Error);
        return 0;
    }
    // Such tables are opened at the cashier, who collects the minimum.
    if (room.IsInstantPay && room.UseMinConsume) {
        dlg::showMessage(nullptr, QStringLiteral("该房台是即付款低消房台，不能在咨客台开台，请联系收银开台。"), MessageTitle,
                         MsgIcon::Error);
        return 0;
    }
    return OpenRoom(room.RoomCode);
}

// The system-wide permission is tested before the operator's own, so where second opening is
// switched off everyone gets that message, whatever their rights.
int TDMod::SecondOpenRoom(const QString &roomCode)
{
    if (!CanSecondOpenRoom()) {
        dlg::showMessage(nullptr, QStringLiteral("对不起，系统不允许二次开房"), MessageTitle, MsgIcon::Error);
        return 0;
    }
    if (!RightSecondOpen) {
        dlg::showMessage(nullptr, QStringLiteral("对不起，您没有【二次开台】的操作权限"), MessageTitle, MsgIcon::Error);
        return 0;
    }
    if (!roomRules().accepts(RoomOp::SecondOpen, GetRoomState(roomCode))) {
        warn(QStringLiteral("此房台并非【结帐未走房】状态，不能开台。"));
        return 0;
    }
    // The callers announce it.
    return ConfirmAndOpenRoom(roomCode, true, QStringLiteral("输入"), false);
}

// Shows the refusal itself, so a caller such as MoveRoom just returns on false.
bool TDMod::CheckRoomCanOperate(const QString &roomCode)
{
    if (roomRules().accepts(RoomOp::Work, GetRoomState(roomCode))) return true;
    dlg::showMessage(nullptr, QStringLiteral("此房台没有开台，不能进行操作！"), MessageTitle, MsgIcon::Information);
    return false;
}

int TDMod::MoveRoom(const QString &roomName, const QString &roomCode)
{
    if (!RightMoveRoom) {
        dlg::showMessage(nullptr, QStringLiteral("对不起，您没有转/并台的操作权限。"), MessageTitle, MsgIcon::Error);
        return 0;
    }
    if (!CheckRoomCanOperate(roomCode)) return 0;
    // Only mrOk counts as a move; closing the screen in another way gives 0.
    const int result = showMoveRoomScreen(roomName, roomCode) == mrOk ? 1 : 0;
    SendSysDDEMsg(MsgRoomStateChanged);
    return result;
}

// Returns the procedure's own code instead of the 1 or 0 of the room operations. A missing right
// gives 1 without the procedure being called.
int TDMod::MoveReservation(const QString &reserveNo, const QString &roomCode, const QString &formerRoomCode)
{
    if (!RightReserve) {
        dlg::showMessage(nullptr, QStringLiteral("对不起，您没有添加预订事务登记或取消预订的操作权限"), MessageTitle,
                         MsgIcon::Error);
        return 1;
    }
    // Both rooms are passed along with the reservation number, and the operator's name and code go
    // with them.
    procs::MoveSchedule move{.destineNo = reserveNo, .roomId = roomCode, .userName = UserName, .userId = UserID,
                             .formerlyRoomId = formerRoomCode};
    const Outcome moved = move.call(ADOConnection);
    // Code -1 has a fixed text for a room whose state changed, so it is tested first; other
    // failures show the reason the procedure gave.
    if (moved.code == -1) warn(QStringLiteral("预订转移失败,原房台或目标房台状态已经改变!!!。"));
    else if (!moved.done()) warn(QStringLiteral("预订转移失败：") + moved.reason);
    return moved.code;
}

} // namespace ktv::reception
