/*
 * Forwards each database call to an export of the provider library, found by name at the time of
 * the call. Arguments go out as UTF-8 text, with values and datasets as compact JSON; returned
 * text is copied, released and parsed. No state is kept on this side: an open transaction lives in
 * the library, and the ITransaction object only forwards its end.
 */
#include "dayinit/framework/uDataEntry.h"
#include "dayinit/framework/uSystemFunc.h"
#include <QJsonArray>
#include <QJsonDocument>

namespace ktv::dayinit {

namespace {
using TextFree = void (*)(char *);

// The cast is unchecked, so the function type given by the caller must match the export exactly.
// The result is null when the lookup fails, and callers test it before use.
template <typename Fn> Fn proc(const char *name)
{
    return reinterpret_cast<Fn>(TSystemFunc::Instance()->GetLibProcAddress(TDataEntry::GetDLLName(), name));
}

QByteArray json(const QVariantList &values) { return QJsonDocument(QJsonArray::fromVariantList(values)).toJson(QJsonDocument::Compact); }
QByteArray json(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// The text a library export returned, released through its FreeText.
std::optional<QByteArray> take(char *text)
{
    if (!text) return std::nullopt;
    // A deep copy, made before FreeText ends the life of the library's buffer.
    QByteArray copy(text);
    if (const auto release = proc<TextFree>("FreeText")) release(text);
    return copy;
}

// Gives nothing for a null text, for text that does not parse, and for JSON that is not an object,
// such as an array.
std::optional<TDataSet> dataSet(char *text)
{
    const std::optional<QByteArray> t = take(text);
    if (!t) return std::nullopt;
    const QJsonDocument d = QJsonDocument::fromJson(*t);
    if (!d.isObject()) return std::nullopt;
    return d.object();
}

// Has no destructor of its own: dropping the object ends nothing, so the holder must call Commit
// or Rollback.
class LibraryTransaction : public ITransaction {
public:
    bool Commit() override { return end("CommitTrans"); }
    bool Rollback() override { return end("RollbackTrans"); }
private:
    static bool end(const char *name)
    {
        const auto fn = proc<int (*)()>(name);
        return fn && fn() == 1;
    }
};
} // namespace

int TDataEntry::ExecSQL(const QString &sql) const
{
    const auto fn = proc<int (*)(const char *)>("ExecSQL");
    // The UTF-8 temporary lives until the call returns, so the pointer is valid for the library
    // only during the call.
    return fn ? fn(sql.toUtf8().constData()) : -1;
}

int TDataEntry::ExecSQL(const QString &sql, const QVariantList &values) const
{
    const auto fn = proc<int (*)(const char *, const char *)>("ExecSQLValues");
    return fn ? fn(sql.toUtf8().constData(), json(values).constData()) : -1;
}

std::optional<TDataSet> TDataEntry::GetDataSet(const QString &sql, const QVariantList &values) const
{
    const auto fn = proc<char *(*)(const char *, const char *)>("GetDataSet");
    return fn ? dataSet(fn(sql.toUtf8().constData(), json(values).constData())) : std::nullopt;
}

int TDataEntry::InsDataSet(const QString &tableName, const TDataSet &data) const
{
    const auto fn = proc<int (*)(const char *, const char *)>("InsDataSet");
    return fn ? fn(tableName.toUtf8().constData(), json(data).constData()) : -1;
}

QString TDataEntry::DataSetToXML(const TDataSet &data) const
{
    const auto fn = proc<char *(*)(const char *)>("DataSetToXML");
    const std::optional<QByteArray> t = fn ? take(fn(json(data).constData())) : std::nullopt;
    return t ? QString::fromUtf8(*t) : QString();
}

std::optional<TDataSet> TDataEntry::XMLToDataSet(const QString &xml) const
{
    const auto fn = proc<char *(*)(const char *)>("XMLToDataSet");
    return fn ? dataSet(fn(xml.toUtf8().constData())) : std::nullopt;
}

QVariant TDataEntry::GetLastInsertIdentity() const
{
    const auto fn = proc<char *(*)()>("GetLastInsertIdentity");
    const std::optional<QByteArray> t = fn ? take(fn()) : std::nullopt;
    if (!t) return QVariant();
    // A JSON document is parsed here as an array or object, so the bare value is wrapped: 42
    // becomes [42] and element 0 gives 42 back.
    const QJsonDocument d = QJsonDocument::fromJson("[" + *t + "]");
    return d.isArray() ? d.array().at(0).toVariant() : QVariant();
}

std::unique_ptr<ITransaction> TDataEntry::StartTrans() const
{
    const auto fn = proc<int (*)()>("StartTrans");
    // Only a return of 1 counts as started; otherwise the caller gets null and must test for it.
    if (!fn || fn() != 1) return nullptr;
    return std::make_unique<LibraryTransaction>();
}

bool TDataEntry::TestConnection() const
{
    const auto fn = proc<int (*)()>("TestConnection");
    return fn && fn() == 1;
}

QSqlDatabase TDataEntry::GetADOC() const
{
    const auto fn = proc<const char *(*)()>("ExportADOC");
    const char *name = fn ? fn() : nullptr;
    // The library hands over a connection name, not a connection. The false keeps Qt from opening
    // a closed connection during the lookup.
    return name ? QSqlDatabase::database(QString::fromUtf8(name), false) : QSqlDatabase();
}

} // namespace ktv::dayinit
