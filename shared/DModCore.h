#pragma once
// The routines every program's data module shares: the connection, the SQL
// helper, pinyin initials, the business date, the operation log and the
// order-number counter. Each program's TDMod derives from it.
#include "Dataset.h"
#include "StoredProc.h"
#include <QDate>
#include <QObject>
#include <QSqlDatabase>

namespace ktv {

class TDModCore : public QObject {
    Q_OBJECT
public:
    explicit TDModCore(QObject *parent = nullptr);
    ~TDModCore() override;

    // The program's connection ("ADOConnection"), opened by the agent.
    QSqlDatabase ADOConnection;
    QString connectionName() const { return m_connName; }
    // Loads the connection agent and asks it to open ADOConnection.
    bool ConnectDatabase();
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
    int RunQuery(Dataset *query, const QString &sql, const QVariantList &params, bool open);
    int RunQuery(Dataset *query, const QString &sql, bool open) { return RunQuery(query, sql, QVariantMap(), open); }

    static QChar GetPinyinInitial(const QString &character);
    static QString GetPinyinInitials(const QString &text);
    static QDate GetBusinessDate(const QDateTime &stamp);

    void WriteOperateLog(const QString &operType, const QString &operDesc);
    qint64 GetNextOrderNo();

protected:
    QString m_connName;
};

// The program's data module, for shared units that reach the database
// through it (set by each program's TDMod).
TDModCore *coreDMod();
void setCoreDMod(TDModCore *dm);

// Pinyin initial of a GB2312 two-byte code, or ' ' outside the table.
QChar pinyinInitialOfCode(int code);

} // namespace ktv
