// Room readers, system options, list builders and slips of the data module.
#include "platform/Db.h"
#include "shared/DModCore.h"
#include "database/procs/RoomProcs.h"
#include "platform/Dialogs.h"
#include "shared/FormInput.h"
#include "platform/print/PrintService.h"
#include <QNetworkInterface>

namespace ktv::shared {

namespace {
QString joinLines(Dataset *q, const std::function<QString(Dataset *)> &entry)
{
    QString out;
    for (q->first(); !q->eof(); q->next()) out += entry(q) + QLatin1String("\r\n");
    return out;
}

QString codeEntry(Dataset *q, const char *code, const char *name, bool withCode)
{
    const QString n = q->field(QString::fromUtf8(name)).asTrimmed();
    return withCode ? q->field(QString::fromUtf8(code)).asTrimmed() + QStringLiteral(" | ") + n : n;
}
} // namespace

RoomState TDModCore::GetRoomState(const QString &roomCode)
{
    RunQuery(ADOQuery,
             QStringLiteral("SELECT 房台状态代码, 房台代码, 房台名称, 帐单号, 启用即付款结算 FROM T_房台库 WHERE 房台代码 = :c"),
             {{QStringLiteral("c"), roomCode}}, true);
    if (ADOQuery->isEmpty()) {
        CurRoomState = RoomState::Free;
        CurRoomCode.clear();
        CurRoomName.clear();
        CurAccountNo.clear();
        CurIsInstantPay = false;
        return CurRoomState;
    }
    CurRoomState = roomStateOf(ADOQuery->field(QStringLiteral("房台状态代码")).value());
    CurRoomCode = ADOQuery->field(QStringLiteral("房台代码")).asTrimmed();
    CurRoomName = ADOQuery->field(QStringLiteral("房台名称")).asTrimmed();
    CurAccountNo = ADOQuery->field(QStringLiteral("帐单号")).asTrimmed();
    CurIsInstantPay = ADOQuery->field(QStringLiteral("启用即付款结算")).asBool();
    return CurRoomState;
}

const RoomRules &TDModCore::roomRules() const
{
    static const RoomRules none{};
    return none;
}

int TDModCore::SetRoomState(const QString &roomCode, RoomState newState)
{
    return changeRoomState(ADOConnection, roomCode, newState, roomRules().setStateGuard(newState));
}

bool TDModCore::MaySetRoomFree(const QString &roomCode, RoomState s, bool offered)
{
    const RoomRules &rules = roomRules();
    if (offered ? rules.offers(RoomOp::Free, s) : rules.accepts(RoomOp::Free, s)) return true;
    return rules.find(RoomOp::Free) && s == RoomState::BillRequested
           && billRequestedWithNothingDue(ADOConnection, roomCode);
}

int TDModCore::SetRoomFreeGuarded(const QString &roomCode)
{
    return freeRoom(ADOConnection, roomCode, roomRules().rule(RoomOp::Free).accepts);
}

bool TDModCore::CanSecondOpenRoom()
{
    return freshSysOptions(ADOConnection).SysOpt_CanSecondOpenRoom;
}

int TDModCore::AskGuestsAndOpenRoom(const QString &roomCode, const QString &roomName, bool second, const QString &caption,
                                    QWidget *owner, bool *opened)
{
    if (opened) *opened = false;
    TfrmInput box(owner);
    box.setWindowTitle(caption);
    box.Label->setText(QStringLiteral("请输入客户人数："));
    box.UpDown->Min = 1;
    box.UpDown->setPosition(1);
    if (dlg::showModal(&box) != mrOk) return 1;
    procs::OpenRoom open{.roomId = roomCode, .userName = UserName, .userId = UserID,
                         .consumerCount = box.UpDown->position(), .second = second};
    const Outcome outcome = open.call(ADOConnection);
    if (outcome.done()) {
        if (opened) *opened = true;
        return 1;
    }
    // Another station was quicker, or the room is gone: say so.
    dlg::showMessage(owner,
                     QStringLiteral("房台 【%1】开台失败：%2").arg(roomName.isEmpty() ? roomCode : roomName, outcome.reason),
                     MessageTitle, MsgIcon::Warning);
    return 0;
}

int TDModCore::ConfirmAndOpenRoom(const QString &roomCode, bool second, const QString &caption, bool announce,
                                  bool *opened)
{
    if (opened) *opened = false;
    if (!dlg::askYesNo(nullptr, QStringLiteral("是否确认将房台 【") + CurRoomName + QStringLiteral("】设置为开台？"),
                       MessageTitle, MsgIcon::Question))
        return 0;
    const int result = AskGuestsAndOpenRoom(roomCode, CurRoomName, second, caption, nullptr, opened);
    if (announce) SendSysDDEMsg(MsgRoomStateChanged);
    return result;
}

QString TDModCore::GetRoomStateDesc(RoomState state)
{
    return scalar(ADOConnection, QStringLiteral("SELECT 房台状态描述 FROM T_房台状态 WHERE 房台状态代码 = :s"),
                  {{QStringLiteral("s"), code(state)}}).toString().trimmed();
}

int TDModCore::GetRoomStateColor(RoomState state)
{
    const QString text = scalar(ADOConnection, QStringLiteral("SELECT 房台状态颜色 FROM T_房台状态 WHERE 房台状态代码 = :s"),
                                {{QStringLiteral("s"), code(state)}}).toString().trimmed();
    return colourValue(text);
}

int colourValue(const QString &hashText)
{
    const QString text = hashText.trimmed();
    bool okR = false, okG = false, okB = false;
    const int r = text.mid(1, 2).toInt(&okR, 16);
    const int g = text.mid(3, 2).toInt(&okG, 16);
    const int b = text.mid(5, 2).toInt(&okB, 16);
    if (text.size() < 7 || !okR || !okG || !okB)
        throw DbError(QStringLiteral("'%1' is not a valid colour").arg(text));
    return r + g * 256 + b * 65536;
}

int TDModCore::GetRoomInfo(const QString &roomCode, TRoomInfo &info)
{
    RunQuery(ADOQuery,
             QStringLiteral("SELECT COALESCE(预订服务号, '') AS ReserveNo, COALESCE(房台名称, '') AS RoomName, "
                            "COALESCE(房台状态代码, 0) AS RoomState, COALESCE(帐单号, '') AS AccountNo, "
                            "COALESCE(房台状态描述, '') AS StateDesc, COALESCE(启用即付款结算, 0) AS IsInstantPay, "
                            "COALESCE(房台区域描述, '') AS AreaDesc, COALESCE(房台类型描述, '') AS TypeDesc, "
                            "COALESCE(房台费, 0) AS RoomFee, COALESCE(最低消费, 0) AS MinConsume, "
                            "COALESCE(已收取最低消费, 0) AS MinConsumeCollected, "
                            "COALESCE(特殊菜品前缀, '') AS SpecialItemPrefix, COALESCE(启用最低消费, 0) AS UseMinConsume "
                            "FROM V_RoomStateDisplay WHERE 房台代码 = :c"),
             {{QStringLiteral("c"), roomCode}}, true);
    if (ADOQuery->isEmpty()) return 0;
    auto f = [&](const char *n) { return ADOQuery->field(QString::fromLatin1(n)); };
    info.ReserveNo = f("ReserveNo").asTrimmed();
    info.RoomName = f("RoomName").asTrimmed();
    info.RoomCode = roomCode;
    info.RoomState = roomStateOf(f("RoomState").value());
    info.AccountNo = f("AccountNo").asTrimmed();
    info.StateDesc = f("StateDesc").asTrimmed();
    info.IsInstantPay = f("IsInstantPay").asBool();
    info.AreaDesc = f("AreaDesc").asTrimmed();
    info.TypeDesc = f("TypeDesc").asTrimmed();
    info.RoomFee = int(f("RoomFee").asMoney().wholeTruncated());
    info.MinConsume = int(f("MinConsume").asMoney().wholeTruncated());
    info.MinConsumeCollected = f("MinConsumeCollected").asInt();
    info.SpecialItemPrefix = f("SpecialItemPrefix").asTrimmed();
    info.UseMinConsume = f("UseMinConsume").asBool();
    return 1;
}

void TDModCore::ADOQueryConsumeBeforePost(Dataset &ds)
{
    const int count = ds.field(QStringLiteral("数量")).asInt();
    ds.setValue(QStringLiteral("金额"), ds.field(QStringLiteral("单价")).asMoney().times(count).toVariant());
}

bool TDModCore::CheckConsumeLimit(const QString &accountNo, const QString &dishCode, int quantity)
{
    procs::CheckConsumeIsOutLimit check{.accountNo = accountNo, .dishCode = dishCode, .dishQuantity = quantity};
    const Outcome checked = check.call(ADOConnection);
    const int rc = checked.code;
    if (rc != 0 && rc != 1) {
        dlg::showMessage(nullptr, checked.reason, QStringLiteral("点菜失败"), MsgIcon::Information);
        return true;
    }
    const Money left = check.canConsumeMoney;
    // Over the ceiling is said by the return value too, so an order with
    // nothing left (an amount of 0) is refused as well.
    if (rc == 0 && left.isZero()) return false;
    dlg::showMessage(nullptr,
                     QStringLiteral("你点的菜已经超出房台的峰顶消费限制\n\r您还能继续点菜的金额为: ")
                         + QString::number(left.wholeRounded()),
                     QStringLiteral("点菜失败"), MsgIcon::Information);
    return true;
}

int TDModCore::LoadSysOptions(TSysOptInfo &o)
{
    const std::optional<TSysOptInfo> now = readSysOptions(ADOConnection);
    if (!now) return 0;
    o = *now;
    return 1;
}

QString TDModCore::GetRoomAreaList()
{
    RunQuery(ADOQuery, QStringLiteral("SELECT 房台区域描述 FROM T_房台区域"), true);
    return joinLines(ADOQuery, [](Dataset *q) { return q->field(QStringLiteral("房台区域描述")).asTrimmed(); });
}

QString TDModCore::GetRoomTypeList()
{
    RunQuery(ADOQuery, QStringLiteral("SELECT 房台类型描述 FROM T_房台类型"), true);
    return joinLines(ADOQuery, [](Dataset *q) { return q->field(QStringLiteral("房台类型描述")).asTrimmed(); });
}

QString TDModCore::GetPayTypeList(const QString &payTypeName, bool withCode)
{
    if (payTypeName == QLatin1String("ALL")) {
        RunQuery(ADOQuery, QStringLiteral("SELECT 付款方式代码, 付款方式名称 FROM T_付款方式"), true);
    } else {
        RunQuery(ADOQuery,
                 QStringLiteral("SELECT 付款方式代码, 付款方式名称 FROM T_付款方式 WHERE 统计分类代码 = "
                                "(SELECT MIN(统计分类代码) FROM T_付款方式 WHERE 付款方式名称 = :n)"),
                 {{QStringLiteral("n"), payTypeName}}, true);
    }
    return joinLines(ADOQuery, [withCode](Dataset *q) { return codeEntry(q, "付款方式代码", "付款方式名称", withCode); });
}

QString TDModCore::GetCurrencyList()
{
    RunQuery(ADOQuery, QStringLiteral("SELECT 币种 FROM T_汇率"), true);
    return joinLines(ADOQuery, [](Dataset *q) { return q->field(QStringLiteral("币种")).asTrimmed(); });
}

QString TDModCore::GetCommissionManList(bool withCode)
{
    RunQuery(ADOQuery, QStringLiteral("SELECT 提成人代码, 提成人姓名 FROM T_提成权限人"), true);
    return joinLines(ADOQuery, [withCode](Dataset *q) { return codeEntry(q, "提成人代码", "提成人姓名", withCode); });
}

QString TDModCore::GetMemberCardClassList()
{
    RunQuery(ADOQuery, QStringLiteral("SELECT 类别名称 FROM T_会员卡分类"), true);
    return joinLines(ADOQuery, [](Dataset *q) { return q->field(QStringLiteral("类别名称")).asTrimmed(); });
}

QString TDModCore::GetPrivilegedManList(int kind, bool withCode)
{
    static const char *const filters[] = {"启用允许打折 = 1", "启用允许赠送 = 1", "启用允许公司数 = 1",
                                          "启用允许签单 = 1", "启用允许记帐 = 1", "1 = 1"};
    if (kind < 0 || kind > 5) return QString();
    RunQuery(ADOQuery,
             QStringLiteral("SELECT 员工代码, 员工姓名, 最低打折率, 最高赠送额, 已赠送金额 FROM T_高级经营权限人 WHERE %1")
                 .arg(QString::fromUtf8(filters[kind])),
             true);
    return joinLines(ADOQuery, [kind, withCode](Dataset *q) {
        QString note;
        if (kind == 0) note = QStringLiteral(" <%1>").arg(q->field(QStringLiteral("最低打折率")).asInt());
        if (kind == 1)
            note = QStringLiteral(" <%1>").arg(q->field(QStringLiteral("最高赠送额")).asMoney().wholeTruncated()
                                               - q->field(QStringLiteral("已赠送金额")).asMoney().wholeTruncated());
        return codeEntry(q, "员工代码", "员工姓名", withCode) + note;
    });
}

QString TDModCore::GetMenuTypeList(bool withCode)
{
    RunQuery(ADOQuery, QStringLiteral("SELECT 菜类代码, 菜类名称 FROM T_菜类库"), true);
    return joinLines(ADOQuery, [withCode](Dataset *q) { return codeEntry(q, "菜类代码", "菜类名称", withCode); });
}

QString TDModCore::GetChargeCustomerList(bool withCode)
{
    RunQuery(ADOQuery, QStringLiteral("SELECT 客户代码, 客户名称 FROM T_记帐客户"), true);
    return joinLines(ADOQuery, [withCode](Dataset *q) { return codeEntry(q, "客户代码", "客户名称", withCode); });
}

int TDModCore::GetLowestAgioRate(const QString &employeeName, const QString &employeeCode)
{
    // Names are not unique: the code decides where the caller has it.
    const QVariant v = employeeCode.trimmed().isEmpty()
        ? scalar(ADOConnection, QStringLiteral("SELECT 最低打折率 FROM T_高级经营权限人 WHERE 员工姓名 = :n ORDER BY 员工代码"),
                 {{QStringLiteral("n"), employeeName.trimmed()}})
        : scalar(ADOConnection, QStringLiteral("SELECT 最低打折率 FROM T_高级经营权限人 WHERE 员工代码 = :c"),
                 {{QStringLiteral("c"), employeeCode.trimmed()}});
    return v.isNull() ? 0 : v.toInt();
}

void TDModCore::PrintSlip(const QString &text)
{
    print::printTextSlip(text);
}

QString TDModCore::GetLocalMacAddress()
{
    // The first real network adapter's address, as twelve hexadecimal digits.
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        if (i.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
        const QString hw = i.hardwareAddress().remove(QLatin1Char(':')).toUpper();
        if (hw.size() == 12 && hw != QLatin1String("000000000000")) return hw;
    }
    return QString();
}

} // namespace ktv::shared
