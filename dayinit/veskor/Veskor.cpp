// Veskor: the data provider that the framework's TDataEntry forwards to.
// It runs SQL on a connection of its own, opened through the connection
// agent beside it when first needed and closed when the library is
// released. Every value is a bound parameter ("?" in order, given as a JSON
// array); datasets and texts it returns are released with FreeText.
#include "platform/Db.h"
#include "platform/LibraryConnection.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cstring>
#include <memory>

// C linkage keeps the names unmangled for lookup by dlsym, and default visibility keeps them
// exported when the build hides other symbols.
#define VESKOR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One connection serves the whole library, so a transaction begun by StartTrans covers the
// statements of the calls that follow.
std::unique_ptr<ktv::LibraryConnection> g_connection;
// Changed by each successful statement that goes through run, not by inserts alone, so the
// identity has to be fetched right after its insert. InsDataSet leaves it as it was.
QVariant g_lastId;

// The LibraryConnection is made on the first call and kept even when it did not open; later calls
// ask the same object again. While it is not open the result is an invalid QSqlDatabase.
QSqlDatabase db()
{
    if (!g_connection) g_connection = std::make_unique<ktv::LibraryConnection>(QStringLiteral("Veskor"));
    return g_connection->isOpen() ? g_connection->database() : QSqlDatabase();
}

// Copies the bytes into memory from malloc, because the receiver gives them back through FreeText,
// which calls free. The extra byte takes the terminating zero that QByteArray keeps behind its
// data.
char *text(const QByteArray &bytes)
{
    char *t = static_cast<char *>(malloc(size_t(bytes.size()) + 1));
    memcpy(t, bytes.constData(), size_t(bytes.size()) + 1);
    return t;
}

// A null pointer, text that does not parse and JSON that is not an array all give an empty list.
QVariantList values(const char *json)
{
    const QJsonDocument d = QJsonDocument::fromJson(QByteArray(json ? json : "[]"));
    return d.isArray() ? d.array().toVariantList() : QVariantList();
}

// Runs the statement with its values; false when it fails.
bool run(QSqlQuery &q, const char *sql, const char *json)
{
    if (!q.prepare(QString::fromUtf8(sql))) return false;
    // Values are bound by position: with [7,"A"] the first "?" gets 7 and the second "A".
    for (const QVariant &v : values(json)) q.addBindValue(v);
    if (!q.exec()) return false;
    // Reached only after success, so a failed statement leaves the earlier identity in place.
    g_lastId = q.lastInsertId();
    return true;
}

QByteArray compact(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

} // namespace

VESKOR_EXPORT void FreeText(char *t) { free(t); }

VESKOR_EXPORT int ExecSQL(const char *sql)
{
    QSqlQuery q(db());
    // -1 stands for a failed statement, but Qt also gives -1 when the driver cannot tell the
    // count.
    return run(q, sql, nullptr) ? q.numRowsAffected() : -1;
}

VESKOR_EXPORT int ExecSQLValues(const char *sql, const char *valuesJson)
{
    QSqlQuery q(db());
    return run(q, sql, valuesJson) ? q.numRowsAffected() : -1;
}

// Returns the result as one JSON text, the column names once and each row as an array in the same
// order: {"fields":["ID","Name"],"rows":[[1,"A"]]}. A failed statement gives null, while a query
// that finds nothing still gives the fields with an empty rows array.
VESKOR_EXPORT char *GetDataSet(const char *sql, const char *valuesJson)
{
    QSqlQuery q(db());
    // Has to be set before the statement runs. The rows are read once from front to back, so the
    // driver need not keep them for going back.
    q.setForwardOnly(true);
    if (!run(q, sql, valuesJson)) return nullptr;
    QJsonArray fields, rows;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) fields << r.fieldName(i);
    while (q.next()) {
        QJsonArray row;
        for (int i = 0; i < r.count(); ++i) row << QJsonValue::fromVariant(q.value(i));
        rows << row;
    }
    return text(compact({{QStringLiteral("fields"), fields}, {QStringLiteral("rows"), rows}}));
}

// Inserts the dataset's rows into a table of the database; the table and
// its columns must exist (they are checked, not taken on trust).
VESKOR_EXPORT int InsDataSet(const char *table, const char *dataJson)
{
    QSqlDatabase d = db();
    if (!d.isOpen()) return -1;
    const QStringList tables = d.tables();
    // An identifier cannot be a bound parameter, so the name is looked up among the real tables,
    // ignoring case, and the database's own spelling goes into the SQL.
    const auto known = std::find_if(tables.cbegin(), tables.cend(), [&](const QString &t) {
        return t.compare(QString::fromUtf8(table), Qt::CaseInsensitive) == 0;
    });
    if (known == tables.cend()) return -1;
    const QString name = *known;
    const QJsonObject data = QJsonDocument::fromJson(QByteArray(dataJson)).object();
    const QSqlRecord columns = d.record(name);
    QStringList fields, marks;
    for (const QJsonValue &f : data.value(QStringLiteral("fields")).toArray()) {
        // One unknown column refuses the whole dataset before anything is written. Fields A and B
        // end up as "(A,B) VALUES (?,?)".
        if (columns.indexOf(f.toString()) < 0) return -1;
        fields << f.toString();
        marks << QStringLiteral("?");
    }
    if (fields.isEmpty()) return -1;
    int n = 0;
    try {
        ktv::runInTransaction(d, [&] {
            // Reset inside the body, so the count covers a single run of it.
            n = 0;
            QSqlQuery q(d);
            if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(name, fields.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
                ktv::throwSqlError(q.lastError());
            for (const QJsonValue &row : data.value(QStringLiteral("rows")).toArray()) {
                // The statement is prepared once; after each exec the binding starts again at the
                // first mark.
                for (const QJsonValue &v : row.toArray()) q.addBindValue(v.toVariant());
                // An error leaves the body as an exception, so n is returned only when every row
                // went in.
                if (!q.exec()) ktv::throwSqlError(q.lastError());
                ++n;
            }
        });
    } catch (const ktv::DbError &) {
        return -1;
    }
    return n;
}

// Writes the field names first and then one Row element per row. A null cell becomes an empty
// Value with null="1", which keeps it apart from an empty string. Other values are written as
// text, so the number 5 comes back from XMLToDataSet as the string "5".
VESKOR_EXPORT char *DataSetToXML(const char *dataJson)
{
    const QJsonObject data = QJsonDocument::fromJson(QByteArray(dataJson)).object();
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(QStringLiteral("DataSet"));
    w.writeStartElement(QStringLiteral("Fields"));
    for (const QJsonValue &f : data.value(QStringLiteral("fields")).toArray()) w.writeTextElement(QStringLiteral("Field"), f.toString());
    w.writeEndElement();
    for (const QJsonValue &row : data.value(QStringLiteral("rows")).toArray()) {
        w.writeStartElement(QStringLiteral("Row"));
        for (const QJsonValue &v : row.toArray()) {
            w.writeStartElement(QStringLiteral("Value"));
            if (v.isNull()) w.writeAttribute(QStringLiteral("null"), QStringLiteral("1"));
            else w.writeCharacters(v.toVariant().toString());
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    return text(out);
}

VESKOR_EXPORT char *XMLToDataSet(const char *xml)
{
    QXmlStreamReader r(QByteArray(xml ? xml : ""));
    QJsonArray fields, rows, row;
    // A Row start clears row, each Value appends to it and the Row end stores it, so the order of
    // cells and rows is kept.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("Field")) fields << r.readElementText();
        else if (r.isStartElement() && r.name() == QLatin1String("Row")) row = QJsonArray();
        else if (r.isStartElement() && r.name() == QLatin1String("Value")) {
            // The attributes belong to the start tag and must be read before readElementText moves
            // the reader on.
            const bool null = r.attributes().value(QStringLiteral("null")) == QLatin1String("1");
            const QString v = r.readElementText();
            row << (null ? QJsonValue() : QJsonValue(v));
        } else if (r.isEndElement() && r.name() == QLatin1String("Row")) rows << row;
    }
    // An XML error discards the fields and rows gathered so far.
    if (r.hasError()) return nullptr;
    return text(compact({{QStringLiteral("fields"), fields}, {QStringLiteral("rows"), rows}}));
}

VESKOR_EXPORT char *GetLastInsertIdentity()
{
    // The id is wrapped in an array to get its JSON form, and the brackets are then cut off: [42]
    // becomes 42. Before any statement has run the text is null.
    return text(QJsonDocument(QJsonArray{QJsonValue::fromVariant(g_lastId)}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
}

VESKOR_EXPORT int StartTrans() { return db().transaction() ? 1 : 0; }
VESKOR_EXPORT int CommitTrans() { return db().commit() ? 1 : 0; }
VESKOR_EXPORT int RollbackTrans() { return db().rollback() ? 1 : 0; }
VESKOR_EXPORT int TestConnection() { return db().isOpen() ? 1 : 0; }

VESKOR_EXPORT const char *ExportADOC()
{
    // Static, so the returned pointer outlives the call. The text belongs to the library, must not
    // go to FreeText, and is replaced by the next call.
    static QByteArray name;
    if (!db().isOpen()) return nullptr;
    name = g_connection->name().toUtf8();
    return name.constData();
}
