/*
 * Creates the datasets of the configuration tool, each with its query, update table and data
 * source, and ties detail lists to the current row of their master. Scrolling or opening a master
 * saves the detail's pending row, binds the new master code and reopens the detail. Posts to
 * datasets that have an update table are written to the operation log with the record's code and
 * name. DataModuleCreate is the start-up path: settings, connection, logon, right check, then a
 * log entry.
 */
#include "config/DataModule.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "shared/FormLogon.h"
#include <QLocale>
#include <cstdio>

namespace ktv::config {
using namespace ktv::shared;

TDMod *DMod = nullptr;

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
} // namespace

// Makes a dataset owned by this module and registers its data source. An empty table name means a
// list for reading: it gets no update table and its posts are not logged.
Dataset *TDMod::dataset(const char *name, const QString &sql, const QString &table, const QStringList &keys,
                        const QString &nameField)
{
    const QString n = QString::fromLatin1(name);
    auto *ds = new Dataset(this, n);
    ds->setSql(sql);
    if (!table.isEmpty()) ds->setUpdateTable(table, keys);
    QString purpose = n;
    // Drops the prefix to name the data source: "ADOQueryRoom" leaves "Room" and gives
    // "DataSourceRoom".
    purpose.remove(QRegularExpression(QStringLiteral("^ADO(Query|Table)")));
    m_sources.insert(ds, new DataSource(ds, this, QStringLiteral("DataSource") + purpose));
    if (!table.isEmpty()) LogPosts(ds, nameField);
    return ds;
}

// nameField is the field shown as the record's name in the log; it may be empty. The signal tells
// whether the row was inserted, which picks "添加" or "保存".
void TDMod::LogPosts(Dataset *ds, const QString &nameField)
{
    m_logged.insert(ds, Logged{nameField});
    connect(ds, &Dataset::posted, this, [this, ds](bool inserted) { LogRecord(ds, inserted ? S("添加") : S("保存")); });
    // The entry is keyed by address, so it goes with the dataset; a later dataset at the same
    // address must not inherit it.
    connect(ds, &QObject::destroyed, this, [this, ds] { m_logged.remove(ds); });
}

// Makes detail show the rows whose field equals the master's current value. The detail's SQL must
// contain :master. The two connections are returned so that a caller can undo the link, as
// LinkUpMoneyMan does.
QList<QMetaObject::Connection> TDMod::linkDetail(Dataset *master, Dataset *detail, const QString &field)
{
    // The detail's text selects by :master; it follows the master's row.
    const auto follow = [master, detail, field] {
        // A closed or empty master gives an empty text, so the code of the former row does not
        // stay bound.
        const QVariant v = master->isActive() && !master->isEmpty() ? master->value(field) : QVariant(QString());
        const bool reopen = detail->isActive();
        // The pending row is saved before the parameter changes. If the save is refused, the
        // exception leaves the detail on the rows of the old master, with the user's input still
        // there. A closed detail is only rebound and stays closed.
        if (reopen && !detail->save()) throw PostRefused();
        detail->bind(QStringLiteral("master"), v.toString().trimmed());
        if (reopen) detail->open();
    };
    detail->bind(QStringLiteral("master"), QString());
    master->addDetail(detail);
    // A row added to the detail takes the master's code from the row that is current at that
    // moment, not from the time of linking.
    detail->onNewRecord = [master, field](Dataset &d) {
        if (master->isActive() && !master->isEmpty()) d.setValue(field, master->value(field));
    };
    return {connect(master, &Dataset::scrolled, detail, follow), connect(master, &Dataset::opened, detail, follow)};
}

// Switches the persons' list between the current department only (linked) and all departments. The
// old link is taken down first in either case, so repeated calls do not stack connections. The
// dataset is not opened here.
void TDMod::LinkUpMoneyMan(bool linked)
{
    for (const QMetaObject::Connection &c : std::as_const(m_upMoneyLink)) disconnect(c);
    m_upMoneyLink.clear();
    ADOTableUpMoneyDept->removeDetail(ADOTableUpMoneyMan);
    // Without a link a new person must not silently receive the code of whichever department is
    // current.
    ADOTableUpMoneyMan->onNewRecord = nullptr;
    if (linked) {
        ADOTableUpMoneyMan->setSql(S("SELECT * FROM T_提成权限人 WHERE 提成部门代码 = :master ORDER BY 提成人代码"));
        m_upMoneyLink = linkDetail(ADOTableUpMoneyDept, ADOTableUpMoneyMan, S("提成部门代码"));
        // linkDetail has just bound an empty text and acts only on the next scroll or opening. A
        // master that already stands on a row therefore has its code bound here, after the link is
        // made.
        if (ADOTableUpMoneyDept->isActive() && !ADOTableUpMoneyDept->isEmpty())
            ADOTableUpMoneyMan->bind(S("master"), ADOTableUpMoneyDept->field(S("提成部门代码")).asTrimmed());
    } else {
        ADOTableUpMoneyMan->setSql(S("SELECT * FROM T_提成权限人 ORDER BY 提成人代码"));
    }
}

TDMod::TDMod(QObject *parent) : TDModCore(parent)
{
    setObjectName(QStringLiteral("DMod"));
    // The first module created becomes the global one; later instances leave it alone, and the
    // destructor clears it only for the instance it points to.
    if (!DMod) DMod = this;
    const QString code = S("代码");
    ADOQueryRoom = dataset("ADOQueryRoom", S("select * from t_房台库 ORDER BY 房台代码"), S("T_房台库"), {S("房台代码")},
                           S("房台名称"));
    ADOQueryRoomState = dataset("ADOQueryRoomState", S("select * from t_房台状态 ORDER BY 房台状态代码"), S("T_房台状态"),
                                {S("房台状态代码")}, S("房台状态描述"));
    ADOQueryRoomState1 = dataset("ADOQueryRoomState1",
                                 S("select * from t_房台状态 where  房台状态代码 in (0,8) ORDER BY 房台状态代码"), QString(), {});
    ADOQueryRoomPlace = dataset("ADOQueryRoomPlace", S("select * from t_房台区域 ORDER BY 房台区域代码"), S("T_房台区域"),
                                {S("房台区域代码")}, S("房台区域描述"));
    ADOTableRoomType = dataset("ADOTableRoomType", S("SELECT * FROM T_房台类型 ORDER BY 房台类型代码"), S("T_房台类型"),
                               {S("房台类型代码")}, S("房台类型描述"));
    ADOTableAutoOpenCloseRoom = dataset("ADOTableAutoOpenCloseRoom", S("SELECT * FROM T_自动开退台方案 ORDER BY 方案代码"),
                                        S("T_自动开退台方案"), {S("方案代码")}, S("方案名称"));
    ADOQueryMakeMenuDept = dataset("ADOQueryMakeMenuDept", S("select * from T_出品部门 ORDER BY 部门代码"), S("T_出品部门"),
                                   {S("部门代码")}, S("部门名称"));
    ADOTableMenuTypeTotalClass = dataset("ADOTableMenuTypeTotalClass", S("SELECT * FROM T_菜类统计分类 ORDER BY 统计代码"),
                                         S("T_菜类统计分类"), {S("统计代码")}, S("统计名称"));
    ADOQueryMenuType = dataset("ADOQueryMenuType", S("select * from T_菜类库 ORDER BY 菜类代码"), S("T_菜类库"),
                               {S("菜类代码")}, S("菜类名称"));
    ADOQueryMenu = dataset("ADOQueryMenu", S("select * from T_菜品库 ORDER BY 菜品代码"), S("T_菜品库"), {S("菜品代码")},
                           S("菜品名称"));
    // These rows are logged with their price, 执行单价, in the place of a name.
    ADOQueryTimePrice = dataset("ADOQueryTimePrice", S("select  *  from T_时段单价表 ORDER BY ID"), S("T_时段单价表"),
                                {S("ID")}, S("执行单价"));
    ADOTableGroupMealPlan = dataset("ADOTableGroupMealPlan", S("SELECT * FROM T_套餐方案 ORDER BY 套餐方案代码"),
                                    S("T_套餐方案"), {S("套餐方案代码")}, S("菜品名称"));
    ADOTableGroupMealMenu = dataset("ADOTableGroupMealMenu",
                                    S("SELECT * FROM T_套餐成员明细 WHERE 套餐方案代码 = :master ORDER BY ID"),
                                    S("T_套餐成员明细"), {S("ID")}, S("菜品名称"));
    ADOTableAutoOrderPlan = dataset("ADOTableAutoOrderPlan", S("SELECT * FROM T_自动落单方案 ORDER BY 自动落单方案代码"),
                                    S("T_自动落单方案"), {S("自动落单方案代码")}, S("自动落单方案名称"));
    ADOTableAutoOrderDetail = dataset("ADOTableAutoOrderDetail",
                                      S("SELECT * FROM T_自动落单项明细 WHERE 自动落单方案代码 = :master ORDER BY ID"),
                                      S("T_自动落单项明细"), {S("ID")}, S("菜品名称"));
    ADOTableULTypeDesc = dataset("ADOTableULTypeDesc", S("SELECT * FROM T_提赠方式代码描述 ORDER BY 提赠方式代码"),
                                 QString(), {});
    ADOTableSysPare = dataset("ADOTableSysPare", S("SELECT * FROM T_经营参数 ORDER BY ID"), S("T_经营参数"), {S("ID")});
    ADOTableOperUserSet = dataset("ADOTableOperUserSet", QString(), S("T_后台查询员"), {S("员工代码")}, S("员工姓名"));
    // The dataset was created with an empty query; this call supplies its text and sets the same
    // update table.
    SetOperUserTable(S("T_后台查询员"));
    ADOQueryPersonnelLib = dataset("ADOQueryPersonnelLib", S("Select * from E_人事档案 ORDER BY 人事档案编号"), QString(), {});
    ADOTableULC = dataset("ADOTableULC", S("SELECT * FROM T_高级经营权限人 ORDER BY 员工代码"), S("T_高级经营权限人"),
                          {S("员工代码")}, S("员工姓名"));
    ADOTableUpMoneyDept = dataset("ADOTableUpMoneyDept", S("SELECT * FROM T_提成部门 ORDER BY 提成部门代码"), S("T_提成部门"),
                                  {S("提成部门代码")}, S("提成部门名称"));
    ADOTableUpMoneyMan = dataset("ADOTableUpMoneyMan", S("SELECT * FROM T_提成权限人 ORDER BY 提成人代码"),
                                 S("T_提成权限人"), {S("提成人代码")}, S("提成人姓名"));
    ADOQueryLargessMenuLib = dataset("ADOQueryLargessMenuLib", S("select * from v_赠送人可赠菜品库"), QString(), {});
    // Writing goes to the table through this dataset, while the view above is read only through
    // its own. Giver and item code together identify a row.
    ADOQueryLMEdit = dataset("ADOQueryLMEdit", S("select * from T_赠送人可赠菜品库"), S("T_赠送人可赠菜品库"),
                             {S("赠送人代码"), S("菜品代码")}, S("菜品名称"));
    ADOTableLargessPlan = dataset("ADOTableLargessPlan", S("SELECT * FROM T_赠送方案 ORDER BY 赠送方案代码"), S("T_赠送方案"),
                                  {S("赠送方案代码")}, S("赠送方案名称"));
    // 赠送方案代码 is both the link to the master and part of the key, so new rows depend on linkDetail
    // to fill it.
    ADOTableLargessPlanList = dataset("ADOTableLargessPlanList",
                                      S("SELECT * FROM T_赠送方案明细 WHERE 赠送方案代码 = :master ORDER BY 菜品代码"),
                                      S("T_赠送方案明细"), {S("赠送方案代码"), S("菜品代码")}, S("菜品名称"));
    ADOTablePayType = dataset("ADOTablePayType", S("SELECT * FROM T_付款方式 ORDER BY 付款方式代码"), S("T_付款方式"),
                              {S("付款方式代码")}, S("付款方式名称"));
    ADOTableMoneySet = dataset("ADOTableMoneySet", S("SELECT * FROM T_汇率 ORDER BY 币种"), S("T_汇率"), {S("币种")},
                               S("币种"));
    ADOTableRegAccountCorp = dataset("ADOTableRegAccountCorp", S("SELECT * FROM T_记帐客户 ORDER BY 客户代码"),
                                     S("T_记帐客户"), {S("客户代码")}, S("客户名称"));
    ADOTableMemberCardClass = dataset("ADOTableMemberCardClass", S("SELECT * FROM T_会员卡分类 ORDER BY 类别代码"),
                                      S("T_会员卡分类"), {S("类别代码")}, S("类别名称"));
    ADOTableCCHeadTop = dataset("ADOTableCCHeadTop", S("SELECT * FROM T_公关业务组 ORDER BY 公关业务组代码"),
                                S("T_公关业务组"), {S("公关业务组代码")}, S("公关业务组名称"));
    ADOTableCCCardType = dataset("ADOTableCCCardType", S("SELECT * FROM T_公关卡分类 ORDER BY 卡类别代码"),
                                 S("T_公关卡分类"), {S("卡类别代码")}, S("卡类别名称"));
    ADOTableConsumeLargessTime = dataset("ADOTableConsumeLargessTime", S("SELECT * FROM T_消费赠送时间段 ORDER BY 代码"),
                                         S("T_消费赠送时间段"), {code});
    ADOTableConsumeLargessCondition = dataset("ADOTableConsumeLargessCondition",
                                              S("SELECT * FROM T_消费赠送条件 WHERE 代码 = :master ORDER BY ID"),
                                              S("T_消费赠送条件"), {S("ID")}, S("菜品名称"));
    ADOQueryEmployeeSet = dataset("ADOQueryEmployeeSet", S("select * from t_点单员 ORDER BY 员工代码"), S("T_点单员"),
                                  {S("员工代码")}, S("员工姓名"));

    // The links come after all datasets are created, because linkDetail uses both at once.
    linkDetail(ADOTableGroupMealPlan, ADOTableGroupMealMenu, S("套餐方案代码"));
    linkDetail(ADOTableAutoOrderPlan, ADOTableAutoOrderDetail, S("自动落单方案代码"));
    linkDetail(ADOTableLargessPlan, ADOTableLargessPlanList, S("赠送方案代码"));
    linkDetail(ADOTableConsumeLargessTime, ADOTableConsumeLargessCondition, code);
    // Plans are typed into a grid or an input box: code and name on one line, both given.
    ADOTableAutoOrderPlan->setFieldRule(S("自动落单方案代码"), {S("方案代码"), true, true});
    ADOTableAutoOrderPlan->setFieldRule(S("自动落单方案名称"), {S("方案名称"), true, true});
    ADOTableLargessPlan->setFieldRule(S("赠送方案代码"), {S("赠送方案代码"), true, true});
    ADOTableLargessPlan->setFieldRule(S("赠送方案名称"), {S("赠送方案名称"), true, true});

    // Items do not use linkDetail: their query starts out listing all items and is replaced by a
    // category's query in the scroll handler.
    ADOQueryMenuType->addDetail(ADOQueryMenu);
    ADOQueryMenuType->afterScroll = [this](Dataset &ds) { ADOQueryMenuTypeAfterScroll(ds); };
    // linkDetail has already taken onNewRecord of its details, and a second assignment would
    // replace it. The four datasets given handlers here are not details of such a link.
    ADOQueryMenu->onNewRecord = [this](Dataset &ds) { ADOQueryMenuNewRecord(ds); };
    ADOQueryRoom->onNewRecord = [this](Dataset &ds) { ADOQueryRoomNewRecord(ds); };
    ADOTableOperUserSet->onNewRecord = [this](Dataset &ds) { ADOTableOperUserSetNewRecord(ds); };
    ADOTableGroupMealPlan->onNewRecord = [this](Dataset &ds) { ADOTableGroupMealPlanAfterInsert(ds); };
}

TDMod::~TDMod()
{
    if (DMod == this) DMod = nullptr;
}

DataSource *TDMod::source(const Dataset *ds) const { return m_sources.value(ds); }

// Query and update table change together, so that edits go back to the table the rows came from.
// The dataset is closed first and left closed. A table name cannot be a bound parameter, hence the
// insertion into the text; the table needs a 员工代码 column.
void TDMod::SetOperUserTable(const QString &table)
{
    ADOTableOperUserSet->close();
    ADOTableOperUserSet->setSql(QStringLiteral("SELECT * FROM %1 ORDER BY 员工代码").arg(table));
    ADOTableOperUserSet->setUpdateTable(table, {S("员工代码")});
}

// Missing entries fall back to the given defaults, for example 9600 for ICDrvBaud.
void TDMod::ReadSettings()
{
    const QString s = S("LocalRunCfg");
    const IniFile device(etcPath(S("Device.config")));
    CardType = device.readInteger(s, S("CardType"), 0);
    ICDrvPort = device.readInteger(s, S("ICDrvPort"), 0);
    ICDrvBaud = device.readInteger(s, S("ICDrvBaud"), 9600);
    NewOperMode = IniFile(etcPath(S("SysConfig_Local.config"))).readInteger(s, S("NewOperMode"), 0);
}

// The user "System" passes without a query; the comparison is case-sensitive. Others need a row in
// T_系统管理员 with 启用系统设置 = 1. UserID has to be set, so the logon comes first.
bool TDMod::HasSystemRight()
{
    if (UserID == QLatin1String("System")) return true;
    return RunQuery(ADOQuery, S("SELECT 员工代码 FROM T_系统管理员 WHERE 员工代码 = :c AND 启用系统设置 = 1"),
                    {{S("c"), UserID}}, true) > 0;
}

// Returns nothing when the program may go on, otherwise an exit code: 1 when the database cannot
// be reached, -1 when the logon is not completed or the right is missing.
std::optional<int> TDMod::DataModuleCreate()
{
    ReadSettings();
    if (!ConnectDatabase()) {
        // Refused settings or a database of another version: reported already.
        if (!ConnectionRefusalShown()) fprintf(stderr, "Corvane: 数据库连接失败（连接代理 libAmbrel.so）\n");
        return 1;
    }
    {
        // The block ends the logon form's life before the right check can show its message.
        TfrmLogon logon(nullptr, 7, this);
        if (dlg::showModal(&logon) != mrOk) return -1;
    }
    if (!HasSystemRight()) {
        dlg::showMessage(nullptr, S("您没有【系统设置】的权限，不能使用系统配置工具。"), MessageTitle, MsgIcon::Error);
        return -1;
    }
    // The clock is read once, so date and time in the entry belong together even around midnight.
    const QDateTime now = Clock::now();
    WriteOperateLog(S("系统设置登陆"), S("登陆时间：") + QLocale().toString(now.date(), QLocale::ShortFormat)
                                           + QLatin1Char(' ') + now.time().toString(S("HH:mm:ss")));
    return std::nullopt;
}

// ---- data-module events

void TDMod::ADOQueryMenuTypeAfterScroll(Dataset &ds)
{
    // A closed item list is left as it is, so moving through categories does not open it.
    if (!ADOQueryMenu->isActive()) return;
    // A pending item is saved before the list shows another category.
    if (!ADOQueryMenu->save()) throw PostRefused();
    ADOQueryMenu->setSql(S("SELECT * FROM T_菜品库 WHERE 菜类代码 = :c ORDER BY 菜品代码"));
    // With no category left, an empty code is bound in place of the former one.
    ADOQueryMenu->bind(S("c"), ds.isEmpty() ? QString() : ds.field(S("菜类代码")).asTrimmed());
    ADOQueryMenu->open();
}

// A new item inherits from the current category its code, its department and three flags. Without
// a current category the codes are empty and the flags 0. The item is enabled either way.
void TDMod::ADOQueryMenuNewRecord(Dataset &ds)
{
    const bool has = ADOQueryMenuType->isActive() && !ADOQueryMenuType->isEmpty();
    const auto from = [&](const char *f) { return has ? ADOQueryMenuType->value(S(f)) : QVariant(); };
    ds.setValue(S("菜类代码"), has ? from("菜类代码").toString().trimmed() : QString());
    ds.setValue(S("出品部门代码"), has ? from("出品部门代码").toString().trimmed() : QString());
    for (const char *f : {"启用允许打折", "启用收取服务费", "启用计入最低消费"})
        ds.setValue(S(f), has && ADOQueryMenuType->field(S(f)).asBool() ? 1 : 0);
    ds.setValue(S("启用状态"), 1);
}

void TDMod::ADOQueryRoomNewRecord(Dataset &ds)
{
    ds.setValue(S("启用最低消费"), 0);
    ds.setValue(S("启用小时计费"), 0);
    ds.setValue(S("启用即付款结算"), 0);
    ds.setValue(S("启用状态"), 1);
}

void TDMod::ADOTableOperUserSetNewRecord(Dataset &ds) { ds.setValue(S("启用状态"), 1); }

void TDMod::ADOTableGroupMealPlanAfterInsert(Dataset &ds)
{
    ds.setValue(S("启用允许赠送"), 0);
    ds.setValue(S("启用状态"), 1);
    ds.setValue(S("启用收取服务费"), 0);
    ds.setValue(S("启用计入最低消费"), 1);
    ds.setValue(S("启用允许打折"), 0);
    // The three room prices, three hall prices, cost and commission all get a default Money value,
    // so they are not left unset in a new plan.
    for (const char *f : {"包房单价1", "包房单价2", "包房单价3", "大厅单价1", "大厅单价2", "大厅单价3", "成本", "提成金额"})
        ds.setValue(S(f), Money().toVariant());
}

// ---- operation log

QString TDMod::RecordDescription(const Dataset *ds) const
{
    // "表：T_房台库，代码：000042，名称：V01"
    QStringList code;
    // A key of several fields is joined with a slash: codes "01" and "0005" become "01/0005". Key
    // fields that the query does not return are left out.
    for (const QString &k : ds->keyFields())
        if (ds->fieldIndex(k) >= 0) code << ds->value(k).toString().trimmed();
    // Passing both values in one arg call fills them in a single pass, so a "%" followed by a
    // digit inside a value is not taken for a placeholder.
    QString text = S("表：%1，代码：%2").arg(ds->updateTable(), code.join(QLatin1Char('/')));
    const QString nameField = m_logged.value(ds).nameField;
    // Datasets registered without a name field, such as ADOTableSysPare, end their description
    // after the code.
    if (!nameField.isEmpty() && ds->fieldIndex(nameField) >= 0)
        text += S("，名称：") + ds->value(nameField).toString().trimmed();
    return text;
}

void TDMod::LogRecord(const Dataset *ds, const QString &operation)
{
    // Datasets not registered through LogPosts are ignored. An empty dataset has no record to
    // describe, except while it is in Insert state, when the first row is just being entered.
    if (!m_logged.contains(ds) || (ds->isEmpty() && ds->state() != Dataset::Insert)) return;
    WriteOperateLog(operation, RecordDescription(ds));
}

} // namespace ktv::config
