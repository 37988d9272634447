/*
 * Sets up the datasets and stored procedures of the lobby terminal, connects, and decides who may
 * work there and on which rooms. The constructor only prepares them; DataModuleCreate must run
 * next, since it reads the card settings and makes the connection the other methods use. An
 * operator is then found by LogOn or FindCardOperator, which both try managers before clerks.
 * LogOn keeps the operator in the module's fields, while FindCardOperator just returns one.
 */
#include "lobby/DataModule.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "shared/Operators.h"
#include "shared/RoomRules.h"
#include "shared/cards/CardRoutines.h"

namespace ktv::lobby {

// Null until the first module is built and again once that one is destroyed; the logon form falls
// back on it when it is given no module.
TDMod *DMod = nullptr;

namespace {
// Each kind of operator has its own table and its own right; the table and the right must be
// passed together.
const QString kManagers = QStringLiteral("T_高级经营权限人");
const QString kClerks = QStringLiteral("T_点单员");
// The right that lets each kind work at the terminal.
const QString kManagerRight = QStringLiteral("启用允许赠送");
const QString kClerkRight = QStringLiteral("启用大堂点菜");
} // namespace

Dataset *TDMod::query(const char *name) { return new Dataset(this, QString::fromLatin1(name)); }

StoredProc *TDMod::proc(const char *name, const char *procName)
{
    // The constructor runs ahead of DataModuleCreate, which connects, so the database handle given
    // here is an empty one.
    return new StoredProc(QSqlDatabase(), QString::fromLatin1(procName), this, QString::fromLatin1(name));
}

TDMod::TDMod(QObject *parent) : TDModCore(parent)
{
    setObjectName(QStringLiteral("DMod"));
    // The first data module of the process is the program's; another one (a
    // second terminal in a test) leaves it alone.
    if (!DMod) DMod = this;
    ADOQueryMenu = query("ADOQueryMenu");
    ADOQueryConsume = query("ADOQueryConsume");
    ADOQueryUser = query("ADOQueryUser");
    ADOQueryMC_MenuLib = query("ADOQueryMC_MenuLib");
    ADOQueryTemp->setSql(QStringLiteral("SELECT * FROM T_菜类库 ORDER BY 菜类代码"));
    ADOQueryMenu->setSql(QStringLiteral("SELECT * FROM T_菜品库 ORDER BY 菜品代码"));
    ADOQueryMC_MenuLib->setSql(QStringLiteral("SELECT * FROM T_会员卡存酒库"));
    ADOQueryConsume->setSql(QStringLiteral("SELECT * FROM T_消费明细库"));
    // Names the table and the key column that edits of this dataset are written back by.
    ADOQueryConsume->setUpdateTable(QStringLiteral("T_消费明细库"), {QStringLiteral("ID")});
    ADOQueryConsume->beforePost = &TDModCore::ADOQueryConsumeBeforePost;

    ADOStoredProcRefreshRoomState = proc("ADOStoredProcRefreshRoomState", "usp_RefreshRoomState");
    ADOStoredProcModificationMenu = proc("ADOStoredProcModificationMenu", "usp_ModificationMenu");
    ADOStoredProcAccountTotal = proc("ADOStoredProcAccountTotal", "usp_AccountTotal");
    ADOStoredProcCommitOrderDish = proc("ADOStoredProcCommitOrderDish", "usp_CommitOrderDish");
    ADOStoredProcOrderDish = proc("ADOStoredProcOrderDish", "usp_OrderDish");
    ADOStoredProcMC_GetMenuFromLib = proc("ADOStoredProcMC_GetMenuFromLib", "usp_MC_GetMenuFromLib");
    ADOStoredProcMC_CancelGetMenu = proc("ADOStoredProcMC_CancelGetMenu", "usp_MC_CancelGetMenu");
    ADOStoredProcMC_CommitGetMenu = proc("ADOStoredProcMC_CommitGetMenu", "usp_MC_CommitGetMenu");
    ADOStoredProcCancelMenu = proc("ADOStoredProcCancelMenu", "usp_CancelMenu");
    ADOStoredProcCheckConsumeIsOutLimit = proc("ADOStoredProcCheckConsumeIsOutLimit", "Usp_CheckConsumeIsOutLimit");
    ADOStoredProcOpenRoom = proc("ADOStoredProcOpenRoom", "usp_OpenRoom");
    ADOStoredProcRoomPrice = proc("ADOStoredProcRoomPrice", "harnix_000118");
}

TDMod::~TDMod()
{
    // Only the module that DMod points to clears it, so destroying a second one leaves the first
    // in use.
    if (DMod == this) DMod = nullptr;
}

void TDMod::ReadSettings()
{
    const CardReaderSettings reader = CardReaderSettings::load();
    UseICCardDrv = reader.UseICCardDrv;
    CardType = reader.CardType;
    ICDrvPort = reader.ICDrvPort;
    ICDrvBaud = reader.ICDrvBaud;
}

std::optional<int> TDMod::DataModuleCreate()
{
    try {
        // The settings come first, so they are filled in even when the connection ends the
        // start-up.
        ReadSettings();
        if (const std::optional<int> rc = ConnectOrAskServer()) return rc;
        return std::nullopt;
    } catch (...) {
        // Catches everything, a failure in reading the settings included, so no exception leaves
        // this method; the caller just gets an exit code.
        dlg::showMessage(nullptr, QStringLiteral("SQL SERVER 数据库初始化失败！请于系统管理员联系！"), MessageTitle,
                         MsgIcon::Error);
        return 0;
    }
}

const RoomRules &TDMod::roomRules() const { return lobbyRoomRules(); }

bool TDMod::CheckRoomCanOperate(const QString &roomCode)
{
    // Which states allow work is decided by the lobby's rules and not by a comparison here.
    if (roomRules().accepts(RoomOp::Work, GetRoomState(roomCode))) return true;
    dlg::showMessage(nullptr, QStringLiteral("此房台没有【开台】，不能进行操作！"), MessageTitle, MsgIcon::Information);
    return false;
}

QString TDMod::GetRoomAreaCode(const QString &areaDesc)
{
    // Should several areas share a description, the order makes the lowest code the one returned.
    RunQuery(ADOQuery, QStringLiteral("SELECT 房台区域代码 FROM T_房台区域 WHERE 房台区域描述 = :d ORDER BY 房台区域代码"),
             {{QStringLiteral("d"), areaDesc}}, true);
    if (ADOQuery->isEmpty()) return QString();
    ADOQuery->first();
    return ADOQuery->field(QStringLiteral("房台区域代码")).asTrimmed();
}

int TDMod::OpenRoom(const QString &roomCode, QWidget *owner)
{
    TRoomInfo info;
    GetRoomInfo(roomCode, info);
    // The outcome is not passed on, so a caller that must know whether the room was opened has to
    // read its state again.
    AskGuestsAndOpenRoom(roomCode, info.RoomName, false, QStringLiteral("输入"), owner);
    return 1;
}

void TDMod::RunAccountTotal(const QString &accountNo, const QString &roomCode)
{
    if (!ProcRegistry::find(ADOStoredProcAccountTotal->procName())) return;
    // The component is reused for every bill, so the parameters of the last call are cleared
    // first.
    ADOStoredProcAccountTotal->clearParams();
    ADOStoredProcAccountTotal->setParam(QStringLiteral("@AccountNo"), accountNo);
    ADOStoredProcAccountTotal->setParam(QStringLiteral("@RoomID"), roomCode);
    ADOStoredProcAccountTotal->execProc();
}

std::optional<TCardOperator> TDMod::FindCardOperator(const QString &cardNo, quint32 cardSerial)
{
    // A person is a manager or a clerk, never both; a manager is looked for first.
    if (const QString name = CardHolderName(ADOConnection, ickManager, cardNo, cardSerial, kManagerRight); !name.isEmpty())
        return TCardOperator{okManager, name};
    // An empty name means that no enabled holder fits, and the search goes on or ends with
    // nothing.
    if (const QString name = CardHolderName(ADOConnection, ickStaff, cardNo, cardSerial, kClerkRight); !name.isEmpty())
        return TCardOperator{okOrderClerk, name};
    return std::nullopt;
}

bool TDMod::LogOn(const QString &code, const QString &password)
{
    QString name;
    TOperatorKind kind = okManager;
    bool canOpen = false;
    // A failed manager check is not final: the same code and password are then tried as a clerk's.
    // With a code in both tables, the password decides, and the manager wins if both fit.
    if (!checkOperatorPassword(ADOConnection, kManagers, code, password, &name, kManagerRight)) {
        if (!checkOperatorPassword(ADOConnection, kClerks, code, password, &name, kClerkRight)) return false;
        kind = okOrderClerk;
        // Asked only once the password has been accepted; a value other than 1 leaves opening
        // rooms forbidden.
        canOpen = scalar(ADOConnection, QStringLiteral("SELECT 启用开台 FROM T_点单员 WHERE 员工代码 = :c"),
                         {{QStringLiteral("c"), code.trimmed()}}).toInt() == 1;
    }
    // Set together after the last query, so a refused logon, or a query that throws, keeps the
    // previous operator whole.
    UserID = code.trimmed();
    UserName = name;
    OperatorKind = kind;
    CanOpenRoom = canOpen;
    return true;
}

} // namespace ktv::lobby
