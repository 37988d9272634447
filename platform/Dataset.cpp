#include "platform/Dataset.h"
#include "platform/CompareAndSet.h"
#include "platform/Db.h"
#include "platform/InputRules.h"
#include "platform/Log.h"
#include "platform/Statements.h"
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <cmath>
#include <list>
#include <unordered_map>
#include <utility>
#include <cstdio>

namespace ktv {

namespace {
bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString ident(const QString &name)
{
    // Names are written unquoted; only the few with '/' need quotes.
    if (name.contains(QLatin1Char('/')))
        return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    return name;
}

// A text value is never NULL: an empty QString binds as ''. Pass an
// invalid QVariant for NULL.
QVariant bindable(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString && v.toString().isNull()) return QVariant(QString::fromLatin1(""));
    return v;
}

void bindAll(QSqlQuery &q, const QVariantMap &named, const QVariantList &positional)
{
    // Names are given with or without their ':'.
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        q.bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key(), bindable(it.value()));
    for (const QVariant &v : positional)
        q.addBindValue(bindable(v));
}

// Prepared statements are kept per connection (its driver) and reused, so
// a statement is prepared once per connection instead of once per call.
// When the cache is full the least recently used idle statement goes; a
// statement whose result is still being read is never dropped, and a text
// asked for again while its statement is being read runs on a statement of
// its own.
class StatementCache : public QObject {
public:
    static StatementCache &of(const QSqlDatabase &db)
    {
        // Never destroyed: a driver may outlive the program's statics.
        static auto *caches = new QHash<const QSqlDriver *, StatementCache *>;
        QSqlDriver *drv = db.driver();
        StatementCache *&c = (*caches)[drv];
        if (!c) {
            c = new StatementCache;
            QObject::connect(drv, &QObject::destroyed, c, [drv] {
                delete caches->take(drv);
            });
        }
        return *c;
    }

    // The cached statement for key, marked as the most recently used.
    QSqlQuery *find(const QString &key)
    {
        auto it = m_entries.find(key);
        if (it == m_entries.end()) return nullptr;
        m_order.splice(m_order.begin(), m_order, it->second.use);
        return &it->second.query;
    }

    QSqlQuery *insert(const QString &key, const QSqlQuery &q)
    {
        remove(key);
        m_order.push_front(key);
        auto &e = m_entries[key];
        e.query = q;
        e.use = m_order.begin();
        evict();
        return &e.query;
    }

    void remove(const QString &key)
    {
        auto it = m_entries.find(key);
        if (it == m_entries.end()) return;
        m_order.erase(it->second.use);
        m_entries.erase(it);
    }

    void clear()
    {
        m_entries.clear();
        m_order.clear();
    }

    void setCapacity(int n)
    {
        m_capacity = qMax(1, n);
        evict();
    }

    QStringList keys() const { return QStringList(m_order.cbegin(), m_order.cend()); }

private:
    struct Entry {
        QSqlQuery query;
        std::list<QString>::iterator use;
    };

    void evict()
    {
        auto it = m_order.end();
        while (int(m_entries.size()) > m_capacity && it != m_order.begin()) {
            --it;
            auto e = m_entries.find(*it);
            if (e->second.query.isActive()) continue;   // its rows are being read
            m_entries.erase(e);
            it = m_order.erase(it);
        }
    }

    std::unordered_map<QString, Entry> m_entries;
    std::list<QString> m_order;   // most recently used first
    int m_capacity = 500;
};

// Statements the server can prepare; others (DDL, transaction control,
// settings, ANALYZE) run directly.
bool preparable(const QString &sql)
{
    qsizetype i = 0;
    while (i < sql.size() && sql.at(i).isSpace()) ++i;
    qsizetype end = i;
    while (end < sql.size() && sql.at(end).isLetter()) ++end;
    if (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('_'))) return false;
    const QStringView word = QStringView(sql).mid(i, end - i);
    for (const char *w : {"SELECT", "WITH", "INSERT", "UPDATE", "DELETE", "VALUES"})
        if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A statement stays prepared after a failure of the data it ran on: a
// constraint, a serialization failure, a refusal, a transaction already
// failed. After any other failure it is dropped and prepared afresh next
// time; dropping it also reads the rest of what the server sent, so a
// connection the server ended shows as lost.
bool keepsStatement(const QSqlDatabase &db, const QSqlError &err)
{
    if (!isPostgres(db)) return true;
    const QString code = err.nativeErrorCode();
    for (const char *cls : {"22", "23", "40", "P0"})
        if (code.startsWith(QLatin1String(cls))) return true;
    return code == QLatin1String("25P02");
}

// The server ended the session (shut down, terminated it, the network
// dropped): the failure says so, or the driver has closed the connection.
bool sessionEnded(const QSqlDatabase &db, const QSqlError &err)
{
    if (!isPostgres(db)) return false;
    const QString code = err.nativeErrorCode();
    return connectionLost(db) || code.startsWith(QLatin1String("57P")) || code.startsWith(QLatin1String("08"));
}

// While the statements of a session the server ended are let go: the
// server forgot them with the session, so the driver's complaint that it
// cannot free them there says nothing. Every other message passes.
class DeadSessionRelease {
public:
    DeadSessionRelease() { s_previous = qInstallMessageHandler(&filter); }
    ~DeadSessionRelease() { qInstallMessageHandler(s_previous); }
    DeadSessionRelease(const DeadSessionRelease &) = delete;
    DeadSessionRelease &operator=(const DeadSessionRelease &) = delete;

private:
    static void filter(QtMsgType t, const QMessageLogContext &c, const QString &m)
    {
        if (m.startsWith(QLatin1String("Unable to free statement"))) return;
        if (s_previous) s_previous(t, c, m);
        else fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(t, c, m)));
    }
    static inline QtMessageHandler s_previous = nullptr;
};

QSqlQuery newQuery(const QSqlDatabase &db, QSql::NumericalPrecisionPolicy precision)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(precision);
    return q;
}

QSqlQuery runOnce(const QSqlDatabase &db, const QString &sql, const QVariantMap &named,
                  const QVariantList &positional, QSql::NumericalPrecisionPolicy precision)
{
    // A connection that is not open (none configured) keeps nothing.
    if (!preparable(sql) || !db.isOpen()) {
        QSqlQuery q = newQuery(db, precision);
        if (!named.isEmpty() || !positional.isEmpty()) {
            if (!q.prepare(sql)) throwSqlError(q.lastError(), sql);
            bindAll(q, named, positional);
            if (!q.exec()) throwSqlError(q.lastError(), sql);
        } else if (!q.exec(sql)) {
            throwSqlError(q.lastError(), sql);
        }
        return q;
    }
    StatementCache &cache = StatementCache::of(db);
    // A statement is prepared once for each way of reading its numbers.
    const QString key = precision == QSql::HighPrecision ? sql : QString::number(int(precision)) + QLatin1Char('|') + sql;
    const QSqlQuery *cached = cache.find(key);
    const bool shared = cached && !cached->isActive();
    QSqlQuery q = shared ? *cached : newQuery(db, precision);
    if (!shared) {
        if (!q.prepare(sql))
            throwSqlError(q.lastError(), sql);
        if (!cached) cache.insert(key, q);
    }
    bindAll(q, named, positional);
    if (q.exec()) return q;
    const QSqlError err = q.lastError();
    if (keepsStatement(db, err)) throwSqlError(err, sql);
    if (sessionEnded(db, err)) {
        // Every statement prepared on the session went with it: they are let
        // go here, quietly, not one by one as they fall out of scope.
        {
            DeadSessionRelease quiet;
            const QSqlQuery gone = std::move(q);
        }
        forgetPreparedStatements(db);
        throwSqlError(err, sql);
    }
    if (!cached || shared) cache.remove(key);
    // PostgreSQL refuses a plan whose result columns changed since it was
    // prepared (a table altered meanwhile): outside a transaction it is
    // prepared again at once.
    if (err.nativeErrorCode() == QLatin1String("0A000") && !inTransaction(db)) {
        QSqlQuery again = newQuery(db, precision);
        if (again.prepare(sql)) {
            bindAll(again, named, positional);
            if (again.exec()) {
                cache.insert(key, again);
                return again;
            }
        }
    }
    throwSqlError(err, sql);
}

// "column holds the value read into :p". SQLite hands its REAL values over
// as the text it makes of them, so the column is compared as that text.
QString sameValue(const QSqlDatabase &db, const QString &column, const QString &p)
{
    if (isPostgres(db)) return column + QLatin1String(" = ") + p;
    return QStringLiteral("CAST(%1 AS TEXT) = CAST(%2 AS TEXT)").arg(column, p);
}

bool isRead(const QString &sql)
{
    const QString head = sql.trimmed().left(6).toUpper();
    return head == QLatin1String("SELECT") || head.startsWith(QLatin1String("WITH"));
}

// A dropped connection is opened again before the statement. A read that
// finds the connection gone is read again; inside a transaction the
// transaction's own retry decides, and a write outside one is not repeated
// (it may have been applied): the operator is told.
QSqlQuery runQuery(const QSqlDatabase &db, const QString &sql, const QVariantMap &named,
                   const QVariantList &positional, QSql::NumericalPrecisionPolicy precision = QSql::HighPrecision)
{
    statementHook(sql);
    QSqlDatabase conn = db;
    const bool outside = !inTransaction(conn);
    if (outside) reopenIfLost(conn);
    try {
        return runOnce(conn, sql, named, positional, precision);
    } catch (const DbError &e) {
        if (!connectionLost(conn)) throw;
        writeLog(QStringLiteral("connection lost: ") + e.detail());
        if (!outside || !isRead(sql)) throwConnectionLost(e);
        reopenIfLost(conn);
        return runOnce(conn, sql, named, positional, precision);
    }
}
} // namespace

void forgetPreparedStatements(const QSqlDatabase &db)
{
    if (!db.driver()) return;
    DeadSessionRelease quiet;
    StatementCache::of(db).clear();
}

// ---- Field

QVariant Field::value() const { return m_ds->currentValue(m_index); }
bool Field::isNull() const { const QVariant v = value(); return !v.isValid() || v.isNull(); }
QString Field::asString() const { return isNull() ? QString() : value().toString(); }
QString Field::name() const { return m_ds->m_fields.value(m_index); }

qint64 Field::asInt64() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return 0;
    bool ok = false;
    const qint64 i = v.toLongLong(&ok);
    if (ok) return i;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? qint64(d) : 0;
}

int Field::asInt() const { return int(asInt64()); }

double Field::asDouble() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : v.toString().trimmed().toDouble();
}

bool Field::asBool() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    return asDouble() != 0.0;
}

Money Field::asMoney() const { return Money::fromVariant(value()); }

// ---- Dataset

Dataset::Dataset(QObject *parent, const QString &objectName) : QObject(parent)
{
    setObjectName(objectName);
}

Dataset::Dataset(const QSqlDatabase &db, QObject *parent, const QString &objectName)
    : QObject(parent), m_db(db)
{
    setObjectName(objectName);
}

void Dataset::setSql(const QString &sql)
{
    close();
    m_sql = sql;
    clearParams();
}

void Dataset::bind(const QString &name, const QVariant &value)
{
    m_named.insert(name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name, value);
}

void Dataset::bindValues(const QVariantList &values) { m_positional = values; }

void Dataset::clearParams()
{
    m_named.clear();
    m_positional.clear();
}

int Dataset::open()
{
    close();
    QSqlQuery q = runQuery(m_db, m_sql, m_named, m_positional,
                           m_binaryNumbers ? QSql::LowPrecisionDouble : QSql::HighPrecision);
    const QSqlRecord rec = q.record();
    m_fields.clear();
    for (int i = 0; i < rec.count(); ++i)
        m_fields << rec.fieldName(i);
    const int n = int(m_fields.size());
    // The rows of the last open are filled again in place.
    QVector<QVector<QVariant>> spare = std::move(m_spare);
    m_spare.clear();
    m_rows.reserve(spare.size());
    while (q.next()) {
        const qsizetype k = m_rows.size();
        QVector<QVariant> row = k < spare.size() && spare[k].size() == n ? std::move(spare[k]) : QVector<QVariant>(n);
        for (int i = 0; i < n; ++i)
            row[i] = q.value(i);
        m_rows.push_back(std::move(row));
    }
    q.finish();
    startBrowsing();
    return recordCount();
}

void Dataset::startBrowsing()
{
    m_state = Browse;
    m_row = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    if (afterOpen) afterOpen(*this);
    emit opened();
    fire();
}

int Dataset::execSql()
{
    close();
    QSqlQuery q = runQuery(m_db, m_sql, m_named, m_positional);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

void Dataset::close()
{
    const bool was = m_state != Inactive;
    m_state = Inactive;
    // Their storage waits for the next open.
    if (!m_rows.isEmpty()) m_spare = std::move(m_rows);
    m_rows.clear();
    m_fields.clear();
    m_row = -1;
    m_eof = m_bof = true;
    m_editBuffer.clear();
    m_postUnsettled = false;
    m_insertKey.clear();
    if (was) emit closed();
}

void Dataset::setData(const QStringList &fields, const QVector<QVector<QVariant>> &rows)
{
    close();
    m_fields = fields;
    m_rows = rows;
    startBrowsing();
}

int Dataset::requery()
{
    const int keep = recNo();
    disableControls();
    open();
    if (keep >= 1 && keep <= recordCount()) m_row = keep - 1;
    enableControls();
    return recordCount();
}

int Dataset::refresh()
{
    if (!isActive()) return open();
    if (isModified()) return recordCount();
    return requery();
}

void Dataset::fire()
{
    if (m_controlsDisabled) return;
    if (afterScroll) afterScroll(*this);
    emit scrolled();
}

void Dataset::enableControls()
{
    if (m_controlsDisabled > 0 && --m_controlsDisabled == 0)
        fire();
}

void Dataset::setSaveHook(QObject *owner, std::function<bool(Dataset &)> save)
{
    removeSaveHook(owner);
    m_saveHooks.push_back({owner, std::move(save)});
}

void Dataset::removeSaveHook(QObject *owner)
{
    m_saveHooks.removeIf([owner](const SaveHook &h) { return h.owner.isNull() || h.owner == owner; });
}

bool Dataset::save()
{
    if (!isModified()) return true;
    for (auto it = m_saveHooks.crbegin(); it != m_saveHooks.crend(); ++it)
        if (!it->owner.isNull()) return it->save(*this) && !isModified();
    post();
    return true;
}

void Dataset::addDetail(Dataset *detail)
{
    if (!m_details.contains(detail)) m_details.push_back(detail);
}

void Dataset::removeDetail(Dataset *detail) { m_details.removeAll(detail); }

void Dataset::saveBeforeMove()
{
    if (!save()) throw PostRefused();
    for (const QPointer<Dataset> &d : std::as_const(m_details))
        if (d && !d->save()) throw PostRefused();
}

void Dataset::setRow(int row)
{
    saveBeforeMove();
    m_row = row;
    fire();
}

void Dataset::first()
{
    m_bof = true;
    m_eof = m_rows.isEmpty();
    if (!m_rows.isEmpty()) setRow(0);
}

void Dataset::last()
{
    m_eof = true;
    m_bof = m_rows.isEmpty();
    if (!m_rows.isEmpty()) setRow(int(m_rows.size()) - 1);
}

void Dataset::next()
{
    if (m_row + 1 < m_rows.size()) {
        m_bof = false;
        setRow(m_row + 1);
    } else {
        saveBeforeMove();
        m_eof = true;
    }
}

void Dataset::prior()
{
    if (m_row > 0) {
        m_eof = false;
        setRow(m_row - 1);
    } else {
        m_bof = true;
    }
}

void Dataset::setRecNo(int recNo)
{
    if (recNo < 1 || recNo > m_rows.size()) return;
    m_eof = m_bof = false;
    setRow(recNo - 1);
}

bool Dataset::locate(const QString &fieldName, const QVariant &value, bool caseInsensitive)
{
    const int c = fieldIndex(fieldName);
    if (c < 0) return false;
    const QString want = value.toString().trimmed();
    for (int r = 0; r < m_rows.size(); ++r) {
        const QString have = m_rows[r][c].toString().trimmed();
        if (have.compare(want, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0) {
            m_eof = m_bof = false;
            setRow(r);
            return true;
        }
    }
    return false;
}

int Dataset::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (sameName(m_fields[i], name)) return i;
    return -1;
}

Field Dataset::field(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("%1: 字段 '%2' 不存在").arg(objectName(), name));
    return Field(this, i);
}

QVariant Dataset::currentValue(int index) const
{
    if ((m_state == Edit || m_state == Insert) && index < m_editBuffer.size())
        return m_editBuffer[index];
    if (m_row < 0 || m_row >= m_rows.size() || index < 0 || index >= m_fields.size())
        return QVariant();
    return m_rows[m_row][index];
}

QVariant Dataset::valueAt(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size()) return QVariant();
    return m_rows[row][column];
}

QVariant Dataset::valueAt(int row, const QString &name) const { return valueAt(row, fieldIndex(name)); }

void Dataset::setUpdateTable(const QString &table, const QStringList &keyFields)
{
    m_table = table;
    m_keys = keyFields;
}

void Dataset::setFieldRule(const QString &field, const FieldRule &rule) { m_fieldRules.insert(field.toLower(), rule); }

void Dataset::edit()
{
    if (m_state == Edit || m_state == Insert) return;
    if (m_row < 0) throw DbError(QStringLiteral("%1: 没有可编辑的记录").arg(objectName()));
    m_editBuffer = m_rows[m_row];
    m_editChanged = QVector<bool>(m_fields.size(), false);
    m_state = Edit;
    emit stateChanged();
}

void Dataset::append()
{
    saveBeforeMove();
    if (m_state == Inactive) throw DbError(QStringLiteral("%1: 数据集未打开").arg(objectName()));
    m_editBuffer = QVector<QVariant>(m_fields.size());
    m_editChanged = QVector<bool>(m_fields.size(), false);
    m_rowBeforeInsert = m_row;
    m_insertKey.clear();
    m_state = Insert;
    if (onNewRecord) onNewRecord(*this);
    emit stateChanged();
}

void Dataset::setValue(const QString &name, const QVariant &value)
{
    const int i = fieldIndex(name);
    if (i < 0) throw DbError(QStringLiteral("%1: 字段 '%2' 不存在").arg(objectName(), name));
    QVariant typed;
    QString refusal;
    if (!checkFieldInput(*this, m_fields[i], value, &typed, &refusal)) throw InputRefused(refusal);
    if (m_state != Edit && m_state != Insert) edit();
    // Text is kept as the typed value it stands for; a value the program
    // set as a number or flag stays as it was read or made.
    const bool textual = value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
    m_editBuffer[i] = textual ? typed : value;
    m_editChanged[i] = true;
    if (onFieldChange) onFieldChange(*this, m_fields[i]);
    emit fieldChanged(m_fields[i]);
}

void Dataset::post()
{
    if (m_state != Edit && m_state != Insert) return;
    if (m_postUnsettled) {
        // What the lost COMMIT did is looked up before anything is written again.
        settleUnknownPost();
        if (!isModified()) return;
    }
    const bool keyed = insertKeyGenerated();
    if (keyed && m_insertKey.isEmpty()) m_insertKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVector<QVariant> row;
    try {
        runInTransaction(m_db, [&] {
            row = writePending();
            const int k = keyed ? fieldIndex(m_keys.first()) : -1;
            bool numeric = false;
            const qint64 id = k >= 0 ? row.value(k).toLongLong(&numeric) : 0;
            if (numeric) recordOperation(m_db, m_insertKey, QStringLiteral("记录新增"), m_table, id);
        });
    } catch (const StaleRecord &e) {
        bool gone = false;
        QStringList replaced;
        try {
            replaced = readRowAgain(&gone);
        } catch (const DbError &) {
            // Unreadable now: the next save or move reads it.
        }
        QString message = StaleRecordText;
        if (gone) message += QStringLiteral("\n此记录已被其他站点删除。");
        else if (!replaced.isEmpty()) message += QStringLiteral("\n其他站点修改了：%1。").arg(replaced.join(QStringLiteral("、")));
        throw StaleRecord(message, e.detail(), replaced);
    } catch (const DbError &e) {
        if (!e.isOutcomeUnknown()) throw;
        m_postUnsettled = true;
        try {
            settleUnknownPost();
        } catch (const DbError &) {
            // The server is still away: the next post looks first.
        }
        throw;
    }
    acceptWritten(row);
}

bool Dataset::insertKeyGenerated() const
{
    if (m_state != Insert || m_keys.size() != 1) return false;
    const int k = fieldIndex(m_keys.first());
    if (k < 0) return false;
    const QVariant &v = m_editBuffer.value(k);
    return !m_editChanged.value(k) || !v.isValid() || v.isNull();
}

void Dataset::settleUnknownPost()
{
    if (!isModified() || m_table.isEmpty()) {
        m_postUnsettled = false;
        return;
    }
    QVariantMap params;
    QStringList where;
    if (insertKeyGenerated()) {
        qint64 id = 0;
        if (!operationApplied(m_db, m_insertKey, &id)) {
            m_postUnsettled = false;   // not written: the insert stays pending, with its key
            return;
        }
        params.insert(QStringLiteral(":k0"), id);
        where << ident(m_keys.first()) + QLatin1String(" = :k0");
    } else {
        // The row as this post would have left it: its key, and each
        // written column holding the value written.
        keyCondition(m_editBuffer, params, where);
        for (int i = 0; i < m_fields.size(); ++i) {
            if (!m_editChanged[i]) continue;
            const QVariant &v = m_editBuffer[i];
            if (!v.isValid() || v.isNull()) {
                where << ident(m_fields[i]) + QLatin1String(" IS NULL");
                continue;
            }
            const QString p = QStringLiteral(":v%1").arg(i);
            params.insert(p, v);
            where << ident(m_fields[i]) + QLatin1String(" = ") + p;
        }
    }
    QVector<QVariant> row = m_editBuffer;
    const bool written = readStored(params, where, row);
    m_postUnsettled = false;
    if (written) acceptWritten(row);   // else not applied: the edits stay pending
}

void Dataset::keyCondition(const QVector<QVariant> &row, QVariantMap &params, QStringList &where) const
{
    for (int k = 0; k < m_keys.size(); ++k) {
        const QString p = QStringLiteral(":k%1").arg(k);
        params.insert(p, row.value(fieldIndex(m_keys[k])));
        where << ident(m_keys[k]) + QLatin1String(" = ") + p;
    }
}

bool Dataset::readStored(const QVariantMap &params, const QStringList &where, QVector<QVariant> &row) const
{
    Dataset stored(m_db);
    stored.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(m_table, where.join(QLatin1String(" AND "))));
    for (auto it = params.cbegin(); it != params.cend(); ++it) stored.bind(it.key(), it.value());
    if (stored.open() == 0) return false;
    for (int i = 0; i < m_fields.size(); ++i) {
        const int j = stored.fieldIndex(m_fields[i]);
        if (j >= 0) row[i] = stored.valueAt(0, j);
    }
    return true;
}

QStringList Dataset::readRowAgain(bool *gone)
{
    if (gone) *gone = false;
    if (m_state == Insert || m_row < 0 || m_row >= m_rows.size() || m_table.isEmpty()) return {};
    QVariantMap params;
    QStringList where;
    keyCondition(m_rows[m_row], params, where);
    const QVector<QVariant> read = m_rows[m_row];
    QVector<QVariant> row = read;
    if (!readStored(params, where, row)) {
        if (gone) *gone = true;
        const bool editing = m_state == Edit;
        m_state = Browse;
        m_editBuffer.clear();
        const int removed = m_row;
        m_rows.removeAt(m_row);
        emit rowRemoved(removed);
        if (m_row >= m_rows.size()) m_row = int(m_rows.size()) - 1;
        m_eof = m_rows.isEmpty();
        if (editing) emit stateChanged();
        fire();
        return {};
    }
    QStringList replaced;
    if (m_state == Edit) {
        bool pending = false;
        for (int i = 0; i < m_fields.size(); ++i) {
            if (!m_editChanged[i]) {
                m_editBuffer[i] = row[i];
            } else if (!sameStoredValue(row[i], read[i])) {
                replaced << m_fields[i];
                m_editBuffer[i] = row[i];
                m_editChanged[i] = false;
            } else {
                pending = true;
            }
        }
        if (!pending) {
            m_state = Browse;
            m_editBuffer.clear();
        }
    }
    m_rows[m_row] = row;
    emit rowChanged(m_row);
    emit stateChanged();
    return replaced;
}

QVector<QVariant> Dataset::writePending()
{
    if (m_state != Edit && m_state != Insert) throw DbError(QStringLiteral("%1: 没有待保存的记录").arg(objectName()));
    if (m_table.isEmpty()) throw DbError(QStringLiteral("%1: 数据集不可更新").arg(objectName()));
    if (beforePost) beforePost(*this);
    // A new row has every value its editor requires.
    if (m_state == Insert && !m_fieldRules.isEmpty())
        for (int i = 0; i < m_fields.size(); ++i) {
            QVariant typed;
            QString refusal;
            if (fieldRule(m_fields[i]).required && !checkFieldInput(*this, m_fields[i], m_editBuffer[i], &typed, &refusal))
                throw InputRefused(refusal);
        }
    QVariantMap params;
    QStringList cols, vals, sets, where;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!m_editChanged[i]) continue;
        const QString p = QStringLiteral(":v%1").arg(i);
        params.insert(p, m_editBuffer[i]);
        cols << ident(m_fields[i]);
        vals << p;
        sets << ident(m_fields[i]) + QLatin1String(" = ") + p;
    }
    if (m_state == Edit && sets.isEmpty()) return m_editBuffer;
    QString sql;
    if (m_state == Edit) {
        keyCondition(m_rows[m_row], params, where);
        // Each written column still holds what was read.
        for (int i = 0; i < m_fields.size(); ++i) {
            if (!m_editChanged[i]) continue;
            const QVariant &old = m_rows[m_row][i];
            if (!old.isValid() || old.isNull()) {
                where << ident(m_fields[i]) + QLatin1String(" IS NULL");
                continue;
            }
            const QString p = QStringLiteral(":o%1").arg(i);
            params.insert(p, old);
            where << sameValue(m_db, ident(m_fields[i]), p);
        }
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING *")
                  .arg(m_table, sets.join(QLatin1String(", ")), where.join(QLatin1String(" AND ")));
    } else {
        sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING *").arg(m_table)
                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING *")
                                   .arg(m_table, cols.join(QLatin1String(", ")), vals.join(QLatin1String(", ")));
    }
    QSqlQuery q = runQuery(m_db, sql, params, {});
    QVector<QVariant> row = m_editBuffer;
    const bool written = q.next();
    if (written) {
        // The row as the database holds it now, other stations' columns included.
        const QSqlRecord rec = q.record();
        for (int c = 0; c < rec.count(); ++c) {
            const int i = fieldIndex(rec.fieldName(c));
            if (i >= 0) row[i] = q.value(c);
        }
    }
    q.finish();
    if (!written && m_state == Edit)
        throw StaleRecord(StaleRecordText, QStringLiteral("%1: %2 %3").arg(objectName(), StaleRecordText, sql), {});
    return row;
}

void Dataset::acceptWritten(const QVector<QVariant> &row)
{
    if (m_state != Edit && m_state != Insert) return;
    const bool changed = m_editChanged.contains(true);
    m_postUnsettled = false;
    m_insertKey.clear();
    if (m_state == Edit) {
        m_rows[m_row] = row;
        m_state = Browse;
        m_editBuffer.clear();
        emit rowChanged(m_row);
        emit stateChanged();
        if (changed) emit posted(false);
    } else {
        m_rows.push_back(row);
        m_row = int(m_rows.size()) - 1;
        m_state = Browse;
        m_editBuffer.clear();
        m_eof = false;
        emit rowInserted(m_row);
        emit stateChanged();
        emit posted(true);
        fire();
    }
}

void Dataset::cancel()
{
    if (m_state == Insert) m_row = m_rowBeforeInsert;
    m_postUnsettled = false;
    m_insertKey.clear();
    if (m_state == Edit || m_state == Insert) {
        m_state = Browse;
        m_editBuffer.clear();
        emit stateChanged();
        fire();
    }
}

void Dataset::deleteRecord()
{
    if (m_state == Insert) { cancel(); return; }
    if (m_row < 0) return;
    if (m_table.isEmpty()) throw DbError(QStringLiteral("%1: 数据集不可更新").arg(objectName()));
    m_state = Browse;
    QVariantMap params;
    QStringList where;
    keyCondition(m_rows[m_row], params, where);
    try {
        runInTransaction(m_db, [&] {
            runQuery(m_db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, where.join(QLatin1String(" AND "))),
                     params, {}).finish();
        });
    } catch (const DbError &e) {
        if (!e.isOutcomeUnknown()) throw;
        try {
            readRowAgain();   // a row that is gone leaves the buffer
        } catch (const DbError &) {
        }
        throw;
    }
    const int removed = m_row;
    m_rows.removeAt(m_row);
    emit rowRemoved(removed);
    if (m_row >= m_rows.size()) m_row = int(m_rows.size()) - 1;
    m_eof = m_rows.isEmpty();
    fire();
}

int execSql(const QSqlDatabase &db, const QString &sql, const QVariantMap &params)
{
    QSqlQuery q = runQuery(db, sql, params, {});
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantMap &params)
{
    QSqlQuery q = runQuery(db, sql, params, {});
    QVariant v;
    if (q.next()) v = q.value(0);
    q.finish();
    return v;
}

void forEachRow(const QSqlDatabase &db, const QString &sql, const QVariantMap &params,
                const std::function<void(const QSqlQuery &)> &fn)
{
    QSqlQuery q = runQuery(db, sql, params, {});
    // The statement is free for the next caller however fn leaves.
    struct Finish {
        QSqlQuery &q;
        ~Finish() { q.finish(); }
    } finish{q};
    while (q.next()) fn(q);
}

void setStatementCacheCapacity(const QSqlDatabase &db, int statements)
{
    StatementCache::of(db).setCapacity(statements);
}

QStringList cachedStatements(const QSqlDatabase &db)
{
    return StatementCache::of(db).keys();
}

} // namespace ktv
