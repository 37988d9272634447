/*
 * Holds the database connection of a program and the helpers built on it. The constructor picks a
 * connection name, ConnectDatabase has an external library open a Qt connection under that name,
 * and attachConnection hands it to the datasets and stored procedures the module owns. Queries,
 * the operation log and order numbers then go through that connection, so connecting comes first.
 * The destructor takes the handles back before the connection is removed.
 */
#include "shared/DModCore.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/Gb2312.h"
#include "platform/Library.h"
#include "database/Schema.h"
#include "database/procs/CoreProcs.h"
#include "database/procs/Procs.h"
#include "platform/ConnectionSettings.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Log.h"
#include "shared/FormInput.h"
#include <QLocale>

namespace ktv::shared {

namespace {
TDModCore *g_dmod = nullptr;
// Never counted down, so each module in the process gets a connection name of its own:
// ADOConnection1, then ADOConnection2.
int g_connections = 0;

// Both ends are inclusive, and a code is the first byte times 256 plus the second.
struct InitialRange { int first, last; char initial; };
// First-level GB2312 characters are ordered by pinyin; these ranges give
// the initial. I, U and V have none; the gaps after S and X are deliberate.
constexpr InitialRange kInitials[] = {
    {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'},
    {0xB6EA, 0xB7A1, 'E'}, {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'},
    {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0AB, 'K'}, {0xC0AC, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'},
    {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'}, {0xC6DA, 0xC8BA, 'Q'},
    {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF0, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
    {0xCEF4, 0xD188, 'X'}, {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7F9, 'Z'},
};
} // namespace

TDModCore *coreDMod() { return g_dmod; }
void setCoreDMod(TDModCore *dm) { g_dmod = dm; }

QChar pinyinInitialOfCode(int code)
{
    // 0xB0A1 falls in the first range and gives A; 0xCBF5 lies in the gap between S and T and
    // gives a space.
    for (const InitialRange &r : kInitials)
        if (code >= r.first && code <= r.last) return QLatin1Char(r.initial);
    return QLatin1Char(' ');
}

TDModCore::TDModCore(QObject *parent) : QObject(parent)
{
    m_connName = QStringLiteral("ADOConnection%1").arg(++g_connections);
    ADOQuery = new Dataset(this, QStringLiteral("ADOQuery"));
    ADOQueryTemp = new Dataset(this, QStringLiteral("ADOQueryTemp"));
    ADOStoredProcCreateSysOperateLog =
        new StoredProc(QSqlDatabase(), QStringLiteral("usp_CreateSysOperateLog"), this,
                       QStringLiteral("ADOStoredProcCreateSysOperateLog"));
    // The first module created becomes the shared one; a later one replaces it only through
    // setCoreDMod.
    if (!g_dmod) g_dmod = this;
}

TDModCore::~TDModCore()
{
    if (g_dmod == this) g_dmod = nullptr;
    // Qt wants no handle on a connection left when it is removed. The child objects are destroyed
    // only after this body, so theirs are cleared here too.
    ADOConnection = QSqlDatabase();
    for (Dataset *d : findChildren<Dataset *>()) d->setDatabase(QSqlDatabase());
    for (StoredProc *p : findChildren<StoredProc *>()) p->setDatabase(QSqlDatabase());
    if (QSqlDatabase::contains(m_connName)) QSqlDatabase::removeDatabase(m_connName);
}

void TDModCore::attachConnection(const QString &connectionName)
{
    // The false keeps Qt from opening the connection here; this only fetches the handle. The loops
    // reach the children that exist now, not those created later.
    ADOConnection = QSqlDatabase::database(connectionName, false);
    for (Dataset *d : findChildren<Dataset *>()) d->setDatabase(ADOConnection);
    for (StoredProc *p : findChildren<StoredProc *>()) p->setDatabase(ADOConnection);
}

bool TDModCore::ConnectDatabase()
{
    // Checked before the library is called, so unusable settings never lead to a connection
    // attempt.
    const QString refusal = ConnectionSettings::read().refusal;
    if (!refusal.isEmpty()) {
        m_settingsRefused = true;
        writeLog(QStringLiteral("connection %1 not opened: %2").arg(m_connName, refusal));
        dlg::showMessage(nullptr, refusal, QStringLiteral("数据库连接失败"), MsgIcon::Error);
        return false;
    }
    using AgentFn = bool (*)(const char *, int);
    bool ok = false;
    const QByteArray name = m_connName.toUtf8();
    // `ok` stays false unless the library function is actually called and reports success.
    callLibrary<AgentFn>(QStringLiteral("Ambrel"), "ConnectionToSQLServer",
                         [&](AgentFn fn) { ok = fn(name.constData(), 0); });
    if (ok) attachConnection(m_connName);
    // The library's word is not enough: the connection under this name must also be open on the Qt
    // side.
    if (!ok || !ADOConnection.isOpen()) return false;
    const QString mismatch = schema::versionMismatch(ADOConnection);
    if (mismatch.isEmpty()) return true;
    m_versionRefused = true;
    ADOConnection.close();
    dlg::showMessage(nullptr, mismatch, QStringLiteral("数据库版本与程序版本不一致"), MsgIcon::Error);
    return false;
}

void TDModCore::ShowConnectionFailed()
{
    dlg::showMessage(nullptr,
                     QStringLiteral("数据库连接失败，请确认数据库服务器的IP地址或机器名是否正确；"
                                    "或者本机有访问数据库服务器的权限？？？"),
                     QStringLiteral("数据库连接失败"), MsgIcon::Error);
}

std::optional<int> TDModCore::ConnectOrAskServer()
{
    if (ConnectDatabase()) return std::nullopt;
    // Another server name would not cure a refusal, and its message has been shown already, so
    // there is no prompt.
    if (SettingsRefused() || SchemaVersionRefused()) return 1;
    ShowConnectionFailed();
    TfrmInput box;
    box.setWindowTitle(QStringLiteral("请输入数据库服务器IP地址或机器名"));
    box.Label->setText(QStringLiteral("数据库服务器IP地址或机器名:"));
    box.setTextMode();
    // The host the connection was tried on; the answer is used at the next
    // start, also where etc/Ambrel.ini names the host itself.
    IniFile server(etcPath(QStringLiteral("DBConnSrv.ini")));
    const ConnectionSettings settings = ConnectionSettings::read();
    box.Edit->setEditText(settings.postgres ? settings.host
                                            : server.readString(QStringLiteral("SQLServerCfg"), QStringLiteral("SQLServerName"),
                                                                QStringLiteral("SQL")));
    if (dlg::showModal(&box) == mrOk) {
        server.writeString(QStringLiteral("SQLServerCfg"), QStringLiteral("SQLServerName"), box.text());
        IniFile agent(etcPath(QStringLiteral("Ambrel.ini")));
        // The host is replaced where the key exists already; it is not added to a file that lacks
        // it.
        if (agent.hasKey(QStringLiteral("Connection"), QStringLiteral("Host")))
            agent.writeString(QStringLiteral("Connection"), QStringLiteral("Host"), box.text());
    }
    return 1;
}

int TDModCore::RunQuery(Dataset *query, const QString &sql, const QVariantMap &params, bool open)
{
    // Closed first because the dataset is reused with new SQL. The values are bound after the SQL
    // is set, under names without the colon: "b" fills :b.
    query->close();
    query->setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) query->bind(it.key(), it.value());
    query->setPrepared(true);
    return open ? query->open() : query->execSql();
}


QChar TDModCore::GetPinyinInitial(const QString &character)
{
    if (character.trimmed().isEmpty()) return QLatin1Char(' ');
    const QByteArray b = toGb(character);
    if (b.size() != 2) return QLatin1Char(' ');
    // The casts matter where char is signed: byte 0xB0 would count as -80. With them, 0xB0 and
    // 0xA1 give 176 * 256 + 161 = 0xB0A1, the initial A.
    return pinyinInitialOfCode(static_cast<unsigned char>(b[0]) * 256 + static_cast<unsigned char>(b[1]));
}

// Each character of the trimmed text gives exactly one in the result, so "啊A1" becomes "AA1".
// Characters without an initial become a space and are not dropped.
QString TDModCore::GetPinyinInitials(const QString &text)
{
    const QString t = text.trimmed();
    QString out;
    out.reserve(t.size());
    for (int i = 0; i < t.size(); ++i) {
        QString ch = t.mid(i, 1);
        // A surrogate pair is one character; i++ steps over its second half, so it gives one
        // output character, not two.
        if (t[i].isHighSurrogate() && i + 1 < t.size()) ch = t.mid(i++, 2);
        if (ch.size() == 1 && ch[0].unicode() < 0x80) {
            out += ch;                      // a plain byte: copied unchanged
            continue;
        }
        const QByteArray b = toGb(ch);
        const bool doubleByte = b.size() == 2 && (b[0] & 0x80) && (b[1] & 0x80);
        out += doubleByte ? GetPinyinInitial(ch) : QLatin1Char(' ');
    }
    return out;
}

QDate TDModCore::GetBusinessDate(const QDateTime &stamp)
{
    return Clock::businessDate(stamp);
}

QString TDModCore::DateTimeText(const QDateTime &stamp)
{
    const QString date = QLocale().toString(stamp.date(), QLocale::ShortFormat);
    // Compared to the millisecond: half a second past midnight still prints 00:00:00.
    if (stamp.time() == QTime(0, 0)) return date;
    return date + QLatin1Char(' ') + stamp.time().toString(QStringLiteral("HH:mm:ss"));
}

void TDModCore::WriteOperateLog(const QString &operType, const QString &operDesc)
{
    // The entry carries the user held in the module at this moment, so UserName and UserID must be
    // set before anything is logged.
    procs::CreateSysOperateLog{.userName = UserName, .userId = UserID, .operType = operType, .operDesc = operDesc}
        .call(ADOConnection);
}

qint64 TDModCore::GetNextOrderNo()
{
    return procs::nextOrderNo(ADOConnection);
}

} // namespace ktv::shared
