#pragma once
// The routines every program's data module shares: the connection, the SQL
// helper, pinyin initials, the business date, the operation log and the
// order-number counter. Each program's TDMod derives from it.
#include "platform/Dataset.h"
#include "shared/RoomTypes.h"
#include "platform/StoredProc.h"
#include <QDate>
#include <functional>
#include <optional>
#include <QObject>
#include <QSqlDatabase>

class QWidget;

namespace ktv::shared {

class TDModCore : public QObject {
    Q_OBJECT
public:
    explicit TDModCore(QObject *parent = nullptr);
    ~TDModCore() override;

    // The program's connection ("ADOConnection"), opened by the agent.
    QSqlDatabase ADOConnection;
    QString connectionName() const { return m_connName; }
    // Loads the connection agent and asks it to open ADOConnection.
    // Connection settings that cannot be used are refused first: the
    // operator is told which and why, false is returned and
    // SettingsRefused() is true. A database of another schema version is
    // refused: the operator is told both versions, the connection is closed
    // untouched, false is returned and SchemaVersionRefused() is true.
    bool ConnectDatabase();
    bool SchemaVersionRefused() const { return m_versionRefused; }
    bool SettingsRefused() const { return m_settingsRefused; }
    // After a failed ConnectDatabase: the operator has been told why.
    bool ConnectionRefusalShown() const { return m_versionRefused || m_settingsRefused; }
    // The connection step of the programs that ask for the server when it
    // fails: ConnectDatabase, and on failure (but for a refusal already
    // shown) the message, the server-name prompt and the name typed stored
    // in etc/DBConnSrv.ini. None when connected; otherwise the program ends
    // with exit code 1.
    std::optional<int> ConnectOrAskServer();
    // The message of a failed connection ("数据库连接失败…").
    static void ShowConnectionFailed();
    // Uses an already open connection (tests, tools).
    void attachConnection(const QString &connectionName);

    Dataset *ADOQuery = nullptr;
    Dataset *ADOQueryTemp = nullptr;
    StoredProc *ADOStoredProcCreateSysOperateLog = nullptr;

    QString UserName;
    QString UserID;

    // Replaces the query's SQL, binds the values and opens it (record count)
    // or executes it (rows affected). Database errors are thrown.
    int RunQuery(Dataset *query, const QString &sql, const QVariantMap &params, bool open);
    int RunQuery(Dataset *query, const QString &sql, bool open) { return RunQuery(query, sql, QVariantMap(), open); }

    static QChar GetPinyinInitial(const QString &character);
    static QString GetPinyinInitials(const QString &text);
    static QDate GetBusinessDate(const QDateTime &stamp);
    // The system's date-and-time text: the short date and the time, the
    // date alone at midnight.
    static QString DateTimeText(const QDateTime &stamp);

    void WriteOperateLog(const QString &operType, const QString &operDesc);
    qint64 GetNextOrderNo();

    // ---- rooms
    // The room last read by GetRoomState (and the room board's selection).
    QString CurRoomName, CurRoomCode, CurAccountNo;
    bool CurIsInstantPay = false;
    RoomState CurRoomState = RoomState::Free;

    RoomState GetRoomState(const QString &roomCode);
    // The program's room-state table (shared/RoomRules.h); the core's is
    // empty: a program that changes no room state refuses every change.
    virtual const RoomRules &roomRules() const;
    // The guarded state change: to newState only from the states the
    // table's set-state row allows, in one statement. Rows changed (1 done,
    // 0 refused or no such room); a refusal is silent.
    int SetRoomState(const QString &roomCode, RoomState newState);
    // Set free: offered (or, with !offered, accepted) by the table in state
    // s, or a room in 申请买单 with nothing due (billRequestedWithNothingDue).
    bool MaySetRoomFree(const QString &roomCode, RoomState s, bool offered);
    // The guarded set-free of MaySetRoomFree's accepted states; rows changed.
    int SetRoomFreeGuarded(const QString &roomCode);
    bool CanSecondOpenRoom();
    // Asks the number of guests in a box titled `caption` and opens the room
    // on a new bill (usp_OpenRoom, or usp_SecondOpenRoom with `second`). A
    // refusal (another station was quicker, the room is gone) is told and
    // gives 0; an opening, or a count the operator cancelled, gives 1. The
    // box and the message take `owner`'s look (the lobby's touch sizes).
    // `*opened` (when given) says whether this call opened the room.
    int AskGuestsAndOpenRoom(const QString &roomCode, const QString &roomName, bool second = false,
                             const QString &caption = QStringLiteral("输入"), QWidget *owner = nullptr,
                             bool *opened = nullptr);
    // Asks whether to open the current room, then AskGuestsAndOpenRoom;
    // with `announce`, "0x011" goes out afterwards, also when no count was
    // given. 0 when the operator said No or the opening was refused.
    int ConfirmAndOpenRoom(const QString &roomCode, bool second, const QString &caption, bool announce,
                           bool *opened = nullptr);
    QString GetRoomStateDesc(RoomState state);
    int GetRoomStateColor(RoomState state);    // red + green*256 + blue*65536
    int GetRoomInfo(const QString &roomCode, TRoomInfo &info);
    // Before an order line of the program's ADOQueryConsume is posted: its
    // amount is its count times its price.
    static void ADOQueryConsumeBeforePost(Dataset &ds);
    // True (after telling the operator) when the order would pass the room's ceiling.
    bool CheckConsumeLimit(const QString &accountNo, const QString &dishCode, int quantity);

    // ---- system options, lists and slips
    TSysOptInfo SysOpt;
    int LoadSysOptions(TSysOptInfo &opt);
    QString GetRoomAreaList();
    QString GetRoomTypeList();
    QString GetPayTypeList(const QString &payTypeName, bool withCode);
    QString GetCurrencyList();
    QString GetCommissionManList(bool withCode);
    QString GetMemberCardClassList();
    QString GetPrivilegedManList(int kind, bool withCode);
    QString GetMenuTypeList(bool withCode);
    QString GetChargeCustomerList(bool withCode);
    // The privileged person's lowest discount rate, by code where known.
    int GetLowestAgioRate(const QString &employeeName, const QString &employeeCode = QString());
    void PrintSlip(const QString &text);
    QString GetLocalMacAddress();

    // ---- station messages: sent through the main window when it has the
    // network-message library loaded; nothing happens otherwise.
    std::function<void(const QString &)> stationMessageSink;
    void SendSysDDEMsg(const QString &code) { if (stationMessageSink) stationMessageSink(code); }

    // Title of this program's message boxes.
    QString MessageTitle = QStringLiteral("Travok娱乐管理");

protected:
    QString m_connName;
    bool m_versionRefused = false;
    bool m_settingsRefused = false;
};

// The program's data module, for shared units that reach the database
// through it (set by each program's TDMod).
TDModCore *coreDMod();
void setCoreDMod(TDModCore *dm);

// A stored colour "#RRGGBB" as red + green*256 + blue*65536; throws DbError
// for a text that is no such colour.
int colourValue(const QString &hashText);

// Pinyin initial of a GB2312 two-byte code, or ' ' outside the table.
QChar pinyinInitialOfCode(int code);

} // namespace ktv::shared
