#pragma once
// TDMod: the configuration program's data module. Reads the local settings,
// connects through the agent, logs the administrator in, and owns every
// dataset the master-data dialogs edit, each with its data source.
#include "platform/DataControls.h"
#include "shared/DModCore.h"
#include <optional>

namespace ktv::config {
using namespace ktv::shared;

class TDMod : public TDModCore {
    Q_OBJECT
public:
    explicit TDMod(QObject *parent = nullptr);
    ~TDMod() override;

    // Start-up: settings, connection, logon, the administrator's right.
    // Returns the exit code when the program must end, nothing to go on.
    std::optional<int> DataModuleCreate();
    void ReadSettings();
    // Whether the logged-on administrator may use the program.
    bool HasSystemRight();

    int CardType = 0;
    int ICDrvPort = 0;
    int ICDrvBaud = 9600;
    int NewOperMode = 0;

    // ---- datasets, by component name
    Dataset *ADOQueryRoom, *ADOQueryRoomState, *ADOQueryRoomState1, *ADOQueryRoomPlace, *ADOTableRoomType,
        *ADOTableAutoOpenCloseRoom, *ADOQueryMakeMenuDept, *ADOTableMenuTypeTotalClass, *ADOQueryMenuType,
        *ADOQueryMenu, *ADOQueryTimePrice, *ADOTableGroupMealPlan, *ADOTableGroupMealMenu, *ADOTableAutoOrderPlan,
        *ADOTableAutoOrderDetail, *ADOTableULTypeDesc, *ADOTableSysPare, *ADOTableOperUserSet, *ADOQueryPersonnelLib,
        *ADOTableULC, *ADOTableUpMoneyDept, *ADOTableUpMoneyMan, *ADOQueryLargessMenuLib, *ADOQueryLMEdit,
        *ADOTableLargessPlan, *ADOTableLargessPlanList, *ADOTablePayType, *ADOTableMoneySet, *ADOTableRegAccountCorp,
        *ADOTableMemberCardClass, *ADOTableCCHeadTop, *ADOTableCCCardType, *ADOTableConsumeLargessTime,
        *ADOTableConsumeLargessCondition, *ADOQueryEmployeeSet;
    // Data sources: "DataSource" and the dataset's purpose word.
    DataSource *source(const Dataset *ds) const;
    DataSource *DataSourceRoom() const { return source(ADOQueryRoom); }

    // The operator table the operator dialog edits (T_后台查询员 until switched).
    void SetOperUserTable(const QString &table);
    // Makes the commission persons a detail of the departments (the
    // departments dialog), or a table of their own again.
    void LinkUpMoneyMan(bool linked);

    // ---- data-module events
    void ADOQueryMenuTypeAfterScroll(Dataset &ds);
    void ADOQueryMenuNewRecord(Dataset &ds);
    void ADOQueryRoomNewRecord(Dataset &ds);
    void ADOTableOperUserSetNewRecord(Dataset &ds);
    void ADOTableGroupMealPlanAfterInsert(Dataset &ds);

    // One operation-log line for a record of a master-data dataset: its
    // table, code and name. Posts are logged by themselves; deletes call it
    // before the row goes.
    void LogRecord(const Dataset *ds, const QString &operation);
    // Logs every post of a dataset of a dialog's own.
    void LogPosts(Dataset *ds, const QString &nameField);
    QString RecordDescription(const Dataset *ds) const;

private:
    struct Logged { QString nameField; };
    Dataset *dataset(const char *name, const QString &sql, const QString &table, const QStringList &keys,
                     const QString &nameField = QString());
    // Keeps the detail on the master's rows; returns the connections made.
    QList<QMetaObject::Connection> linkDetail(Dataset *master, Dataset *detail, const QString &field);
    QList<QMetaObject::Connection> m_upMoneyLink;
    QHash<const Dataset *, DataSource *> m_sources;
    QHash<const Dataset *, Logged> m_logged;
};

extern TDMod *DMod;

} // namespace ktv::config
