#pragma once
// TDataEntry: database work forwarded to the data-provider library Veskor
// (libVeskor.so), whose exports are looked up through TSystemFunc; a
// missing library or export gives each call's default (-1, none, false,
// empty). A dataset crosses the library boundary as JSON: {"fields": [...],
// "rows": [[...], ...]}. Values always travel as bound parameters ("?" in
// the SQL, in order), never formatted into the SQL text.
#include "dayinit/framework/uSingleton.h"
#include <QJsonObject>
#include <QSqlDatabase>
#include <QVariant>
#include <memory>
#include <optional>

namespace ktv::dayinit {

using TDataSet = QJsonObject;

// A transaction started by the library.
class ITransaction {
public:
    virtual ~ITransaction() = default;
    virtual bool Commit() = 0;
    virtual bool Rollback() = 0;
};

class TDataEntry : public TSingleton {
public:
    static QString ClassName() { return QStringLiteral("TDataEntry"); }
    static TDataEntry *Instance() { return InstanceOf<TDataEntry>(); }
    static QString GetDLLName() { return QStringLiteral("libVeskor.so"); }

    int ExecSQL(const QString &sql) const;                                  // rows affected, -1
    int ExecSQL(const QString &sql, const QVariantList &values) const;
    std::optional<TDataSet> GetDataSet(const QString &sql, const QVariantList &values = {}) const;
    int InsDataSet(const QString &tableName, const TDataSet &data) const;   // rows inserted, -1
    QString DataSetToXML(const TDataSet &data) const;                       // "" when missing
    std::optional<TDataSet> XMLToDataSet(const QString &xml) const;
    QVariant GetLastInsertIdentity() const;                                 // null when missing
    std::unique_ptr<ITransaction> StartTrans() const;                       // none when missing
    bool TestConnection() const;
    QSqlDatabase GetADOC() const;                                           // invalid when missing
};

} // namespace ktv::dayinit
