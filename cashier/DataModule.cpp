/*
 * Builds the shared datasets and stored procedures of the cashier program and takes it through
 * start-up. The constructor makes the objects under fixed names and publishes the first module
 * through the global DMod pointer, without touching the database. DataModuleCreate then runs the
 * start-up steps in a fixed order: local settings, connection, logon, log entry, system options,
 * and the machine's MAC address. A step that fails or is cancelled ends the sequence with an exit
 * code, so the later members keep their defaults.
 */
#include "cashier/DataModule.h"
#include "platform/Clock.h"
#include "shared/FormLogon.h"
#include "platform/IniFile.h"
#include <QLocale>

namespace ktv::cashier {
using namespace ktv::shared;

TDMod *DMod = nullptr;

// Passes this module as the first argument and the given name as the object's own, so a dataset
// can be told apart by the same name as the member that points to it. The names are plain ASCII,
// which is why fromLatin1 is enough here.
Dataset *TDMod::query(const char *name) { return new Dataset(this, QString::fromLatin1(name)); }

// Takes two names: `name` is the object's, matching the member, and `procName` is the procedure on
// the server. They can differ completely, as ADOStoredProcRoomPrice does, so renaming a member
// must leave the second one alone.
StoredProc *TDMod::proc(const char *name, const char *procName)
{
    // The connection handed over is a default-built, invalid QSqlDatabase, because this runs in
    // the constructor, before DataModuleCreate has connected.
    return new StoredProc(QSqlDatabase(), QString::fromLatin1(procName), this, QString::fromLatin1(name));
}

TDMod::TDMod(QObject *parent) : TDModCore(parent)
{
    setObjectName(QStringLiteral("DMod"));
    // The first data module of the process is the program's; a second one
    // (another station in a test) leaves it alone.
    if (!DMod) DMod = this;
    // The header leaves these pointers without an initial value, so every dataset and procedure
    // declared there has to be assigned in this constructor. One that is added to the header but
    // not here would hold an indeterminate address.
    ADOQueryMenuType = query("ADOQueryMenuType");
    ADOQueryMenu = query("ADOQueryMenu");
    ADOQueryConsume = query("ADOQueryConsume");
    ADOQueryAccountUnit = query("ADOQueryAccountUnit");
    ADOQueryPayType = query("ADOQueryPayType");
    ADOQueryMemberInfo = query("ADOQueryMemberInfo");
    ADOQueryMemberCard = query("ADOQueryMemberCard");
    ADOQueryMC_PlusMoneyHIS = query("ADOQueryMC_PlusMoneyHIS");
    ADOQueryMC_ConsumeHIS = query("ADOQueryMC_ConsumeHIS");
    ADOQueryMC_SellDetail = query("ADOQueryMC_SellDetail");
    ADOQueryMC_MenuLib = query("ADOQueryMC_MenuLib");
    ADOQueryMC_PosGetMenuHIS = query("ADOQueryMC_PosGetMenuHIS");
    ADOQueryCancelOrderMenu = query("ADOQueryCancelOrderMenu");
    ADOQueryRoomProperties = query("ADOQueryRoomProperties");
    ADOQueryV_InstandPayConsume = query("ADOQueryV_InstandPayConsume");
    ADOQueryPrintConsumeDetail = query("ADOQueryPrintConsumeDetail");
    ADOQueryPrintConsume_LargessDetail = query("ADOQueryPrintConsume_LargessDetail");
    ADOQueryPrintConsume_CancelDetail = query("ADOQueryPrintConsume_CancelDetail");
    ADOQueryRoomDayReport = query("ADOQueryRoomDayReport");
    ADOQueryTotalConsume = query("ADOQueryTotalConsume");

    ADOStoredProcOpenRoom = proc("ADOStoredProcOpenRoom", "usp_OpenRoom");
    ADOStoredProcSecondOpenRoom = proc("ADOStoredProcSecondOpenRoom", "usp_SecondOpenRoom");
    ADOStoredProcCheckConsumeIsOutLimit = proc("ADOStoredProcCheckConsumeIsOutLimit", "Usp_CheckConsumeIsOutLimit");
    ADOStoredProcAccountTotal = proc("ADOStoredProcAccountTotal", "usp_AccountTotal");
    ADOStoredProcOrderDish = proc("ADOStoredProcOrderDish", "usp_OrderDish");
    ADOStoredProcCommitOrderDish = proc("ADOStoredProcCommitOrderDish", "usp_CommitOrderDish");
    ADOStoredProcCommitAccountUnit = proc("ADOStoredProcCommitAccountUnit", "usp_CommitAccountUnit");
    ADOStoredProcModificationMenu = proc("ADOStoredProcModificationMenu", "usp_ModificationMenu");
    ADOStoredProcCancelMenu = proc("ADOStoredProcCancelMenu", "usp_CancelMenu");
    ADOStoredProcMenuSendBack = proc("ADOStoredProcMenuSendBack", "usp_MenuSendBack");
    ADOStoredProcRoomPrice = proc("ADOStoredProcRoomPrice", "harnix_000118");
    ADOStoredProc1MaxBackMenu = proc("ADOStoredProc1MaxBackMenu", "travok_getbackmenunum");
    ADOStoredProcMemberCardSellDetail = proc("ADOStoredProcMemberCardSellDetail", "usp_MemberCardSellDetail");
    ADOStoredProcMCPlusMoney = proc("ADOStoredProcMCPlusMoney", "usp_MC_PlusMoney");
    ADOStoredProcMC_GetMenuFromLib = proc("ADOStoredProcMC_GetMenuFromLib", "usp_MC_GetMenuFromLib");
    ADOStoredProcMC_CancelGetMenu = proc("ADOStoredProcMC_CancelGetMenu", "usp_MC_CancelGetMenu");
    ADOStoredProcMC_CommitGetMenu = proc("ADOStoredProcMC_CommitGetMenu", "usp_MC_CommitGetMenu");
    ADOStoredProcCreateInstantPayAccountUnit =
        proc("ADOStoredProcCreateInstantPayAccountUnit", "usp_CreateInstantPayAccountUnit");
    ADOStoredProcGetInstantPayMoney = proc("ADOStoredProcGetInstantPayMoney", "Harnix_000010");

    // These three datasets are given their table and key columns besides a statement, as edits
    // made in them are written back to that table. The statements have no condition; a window sets
    // its own before it reads, as the bill window does to fetch one bill by its number.
    ADOQueryConsume->setSql(QStringLiteral("SELECT * FROM T_消费明细库"));
    ADOQueryConsume->setUpdateTable(QStringLiteral("T_消费明细库"), {QStringLiteral("ID")});
    ADOQueryConsume->beforePost = &TDModCore::ADOQueryConsumeBeforePost;
    ADOQueryAccountUnit->setSql(QStringLiteral("SELECT * FROM T_帐单库"));
    ADOQueryAccountUnit->setUpdateTable(QStringLiteral("T_帐单库"), {QStringLiteral("帐单号")});
    ADOQueryPayType->setSql(QStringLiteral("SELECT * FROM T_帐单付款方式明细"));
    ADOQueryPayType->setUpdateTable(QStringLiteral("T_帐单付款方式明细"), {QStringLiteral("ID")});
    // The handler is a member of this module and needs its connection and its bill dataset, hence
    // the captured `this`. It is attached for the whole row and picks out the currency column
    // itself.
    ADOQueryPayType->onFieldChange = [this](Dataset &ds, const QString &field) { DataSourcePayTypeDataChange(ds, field); };
}

TDMod::~TDMod()
{
    // Clears the global only when it points at this object. Destroying a second module therefore
    // leaves the first one published, while destroying the first keeps DMod from dangling.
    if (DMod == this) DMod = nullptr;
}

// Reads three files from the settings folder, each value with its own fallback. Nothing here needs
// the database, so it can run before the connection is opened. Apart from the server name, the
// fallbacks repeat the header's initial values, and the two should be changed together.
void TDMod::ReadSettings()
{
    const IniFile srv(etcPath(QStringLiteral("DBConnSrv.ini")));
    SQLServerName = srv.readString(QStringLiteral("SQLServerCfg"), QStringLiteral("SQLServerName"), QStringLiteral("SQL"));

    const QString s = QStringLiteral("LocalRunCfg");
    const IniFile local(etcPath(QStringLiteral("Balance_Local.config")));
    UseCancelMenu = local.readBool(s, QStringLiteral("UseCancelMenu"), false);
    // Read as a number, unlike the neighbouring switches: 0 is off and any other value, 1 or 2
    // alike, is on.
    UseTimerRefresh = local.readInteger(s, QStringLiteral("UseTimerRefresh"), 0) != 0;
    TimerRefreshInterval = local.readInteger(s, QStringLiteral("TimerRefreshInterval"), 60000);
    UseViewPlace = local.readBool(s, QStringLiteral("UseViewPlace"), false);
    ViewPlace = local.readString(s, QStringLiteral("ViewPlace"), QString());
    InstantRoomOrderMode = local.readInteger(s, QStringLiteral("InstantRoomOrderMode"), 0);

    const IniFile device(etcPath(QStringLiteral("Device.config")));
    UseICCardDrv = device.readBool(s, QStringLiteral("UseICCardDrv"), false);
    CardType = device.readInteger(s, QStringLiteral("CardType"), 0);
    ICDrvPort = device.readInteger(s, QStringLiteral("ICDrvPort"), 0);
    ICDrvBaud = device.readInteger(s, QStringLiteral("ICDrvBaud"), 9600);
    UseSCCardDrv = device.readBool(s, QStringLiteral("UseSCCardDrv"), false);
    SCDrvPort = device.readInteger(s, QStringLiteral("SCDrvPort"), 0);
}

// The order matters: the logon window comes after the connection, and the log entry after the
// logon. An empty result means the program may go on.
std::optional<int> TDMod::DataModuleCreate()
{
    ReadSettings();

    // The condition tests whether there is an exit code, not what it is. An optional holding 0 is
    // still true here, so a failed connection with code 0 does end the start-up.
    if (const std::optional<int> rc = ConnectOrAskServer()) return rc;

    {
        // The inner block destroys the logon window before the remaining steps run. Only mrCancel
        // stops the program; any other modal result counts as logged on.
        TfrmLogon logon(nullptr, 0, this);
        if (dlg::showModal(&logon) == mrCancel) return -1;
    }

    // Reached only when the logon was not cancelled, so a cancelled one writes no login entry
    // here.
    WriteOperateLog(QStringLiteral("收银登陆"), QStringLiteral("登陆时间：") + DateTimeText(Clock::now()));
    LoadSysOptions(SysOpt);
    LocalMacAddr = GetLocalMacAddress();
    return std::nullopt;
}

} // namespace ktv::cashier
