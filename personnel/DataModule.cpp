/*
 * Takes the personnel program through its start-up and does the database work its windows share.
 * DataModuleCreate() connects, runs the logon and then reads the rights, in that order, since each
 * step relies on the one before. Lists and rights are read through the shared ADOQuery, whose rows
 * last only until the next such call, so results are copied out at once. Scrolling the assessments
 * reloads their items, and issued numbers are remembered so that a cancelled entry can return
 * them.
 */
#include "personnel/DataModule.h"
#include "personnel/Rules.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "shared/FormLogon.h"

namespace ktv::personnel {

// The first module created claims this pointer, and only that one clears it on destruction, so a
// second module neither replaces nor drops it.
TDMod *DMod = nullptr;

// A null table leaves the dataset without an update table, as for the two lookup lists; keys are
// then ignored. The module is the parent and frees the dataset.
Dataset *TDMod::query(const char *name, const char *table, const QStringList &keys)
{
    auto *ds = new Dataset(this, QString::fromLatin1(name));
    if (table) ds->setUpdateTable(QString::fromUtf8(table), keys);
    return ds;
}

TDMod::TDMod(QObject *parent) : TDModCore(parent)
{
    setObjectName(QStringLiteral("DMod"));
    if (!DMod) DMod = this;
    MessageTitle = Title();
    const QString id = QStringLiteral("ID");
    ADOQueryEngageLib = query("ADOQueryEngageLib", "E_应聘档案", {QStringLiteral("应聘建档编号")});
    ADOQueryEmployAudit = query("ADOQueryEmployAudit", "E_录用考核", {id});
    ADOQueryAuditingItems = query("ADOQueryAuditingItems", "E_录用考核项目明细", {id});
    ADOQueryPersonnelLib = query("ADOQueryPersonnelLib", "E_人事档案", {QStringLiteral("人事档案编号")});
    ADOTableWorkState = query("ADOTableWorkState", nullptr, {});
    ADOQueryPersonnalAdjust_ChangeWork = query("ADOQueryPersonnalAdjust_ChangeWork", "E_人事岗位职务变动明细", {id});
    ADOTableChangWorkType = query("ADOTableChangWorkType", nullptr, {});
    ADOQueryPersonnalAdjust_Exit = query("ADOQueryPersonnalAdjust_Exit", "E_人员离职登记明细", {id});
    ADOQueryRewardPunish = query("ADOQueryRewardPunish", "E_考核奖惩明细", {id});
    ADOQueryCheckWork_Day = query("ADOQueryCheckWork_Day", "E_日考勤表", {id});
    // The approver's name is typed into an input box: one line.
    ADOQueryCheckWork_Day->setFieldRule(QStringLiteral("特例核准人姓名"), {QString(), true, false});
    ADOQueryCheckWork_Month = query("ADOQueryCheckWork_Month", "E_月考勤明细", {QStringLiteral("员工代码"), QStringLiteral("月份")});
    ADOQueryPlanWork = query("ADOQueryPlanWork", "E_月排班表", {QStringLiteral("员工代码"), QStringLiteral("月份")});
    ADOTableWorkState->setSql(QStringLiteral("SELECT 人事状态代码, 人事状态描述 FROM E_人事状态 ORDER BY 人事状态代码"));
    ADOTableChangWorkType->setSql(
        QStringLiteral("SELECT 变动类型代码, 岗位职务变动类型描述 FROM E_岗位职务变动类型 ORDER BY 变动类型代码"));
    // Keeps the item list in step with the assessment: each scroll of the master reopens the
    // detail query.
    ADOQueryEmployAudit->afterScroll = [this](Dataset &) { ADOQueryEmployAuditAfterScroll(); };
}

TDMod::~TDMod()
{
    if (DMod == this) DMod = nullptr;
}

std::optional<int> TDMod::DataModuleCreate()
{
    if (!ConnectDatabase()) {
        // Shown only when the connection attempt has not already put up a refusal, so the user
        // sees one message.
        if (!ConnectionRefusalShown()) ShowConnectionFailed();
        return 1;
    }
    {
        TfrmLogon logon(nullptr, 3, this);
        if (dlg::showModal(&logon) == mrCancel) return -1;
    }
    // The rights are looked up by UserID, so this has to come after the logon.
    ReadRights();
    return std::nullopt;
}

void TDMod::ReadRights()
{
    const int n = RunQuery(ADOQuery,
                           QStringLiteral("SELECT 启用允许建立应聘档案, 启用允许录用考核, 启用允许建立人事档案, "
                                          "启用允许人事变动, 启用允许考核奖惩 FROM E_人事管理员 WHERE 员工代码 = :c"),
                           {{QStringLiteral("c"), UserID}}, true);
    // Only the value 1 grants a right. The row count is tested first, so without an administrator
    // row no field is read and all five rights end up false.
    auto right = [&](const char *col) { return n > 0 && ADOQuery->field(QString::fromUtf8(col)).asInt() == 1; };
    CanCreateApplicant = right("启用允许建立应聘档案");
    CanAssess = right("启用允许录用考核");
    CanCreateFile = right("启用允许建立人事档案");
    CanChangePost = right("启用允许人事变动");
    CanRewardPunish = right("启用允许考核奖惩");
}

void TDMod::Refuse(QWidget *parent)
{
    dlg::showMessage(parent, QStringLiteral("您无权操作此功能！情与管理员联系。"), QStringLiteral("Travok人事管理"),
                     MsgIcon::Error);
}

QString TDMod::nextNumber(Counter counter, int step)
{
    // A reference to this counter's slot, so the assignments below change the member. Each counter
    // remembers one number: after two issues in a row only the second can be given back.
    QString &issued = m_issued[int(counter)];
    const QDate today = Clock::now().date();
    if (step == 1) {
        // When the counter refuses, the slot keeps the number issued before.
        const NumberOutcome o = issueNumber(ADOConnection, counter, today);
        if (!o.ok()) {
            dlg::showMessage(nullptr, o.refusal, Title(), MsgIcon::Error);
            return QString();
        }
        issued = o.number;
        return o.number;
    }
    if (issued.isEmpty()) return QString();
    const QString back = issued;
    // Emptied before the number goes back, so it is returned once: a second call with a step other
    // than 1 finds nothing and gives "".
    issued.clear();
    giveBackNumber(ADOConnection, counter, back, today);
    return back;
}

QString TDMod::GetNextApplicantFileNo(int step) { return nextNumber(Counter::Applicant, step); }
QString TDMod::GetNextPersonnelFileNo(int step) { return nextNumber(Counter::PersonnelFile, step); }
QString TDMod::GetNextEmployeeCode(int step) { return nextNumber(Counter::Employee, step); }

// Walks the dataset from first to last and leaves it at the end. Rows A and B give "A", a CR LF
// and "B" without a trailing break; no rows give "".
static QString lines(Dataset *ds, const QString &field)
{
    QStringList out;
    for (ds->first(); !ds->eof(); ds->next()) out << ds->field(field).asString();
    return out.join(QLatin1String("\r\n"));
}

QString TDMod::GetDeptList()
{
    RunQuery(ADOQuery, QStringLiteral("SELECT 部门名称 FROM S_部门库 ORDER BY 部门代码"), true);
    return lines(ADOQuery, QStringLiteral("部门名称"));
}

QString TDMod::GetPostList(const QString &deptName)
{
    // A blank name, or one with 全部 anywhere in it, lists the posts of every department, ordered by
    // department first.
    if (deptName.trimmed().isEmpty() || deptName.contains(QStringLiteral("全部")))
        RunQuery(ADOQuery, QStringLiteral("SELECT 职务名称 FROM V_部门职务 ORDER BY 部门代码, 职务名称"), true);
    else
        RunQuery(ADOQuery, QStringLiteral("SELECT 职务名称 FROM V_部门职务 WHERE 部门名称 = :d ORDER BY 职务名称"),
                 {{QStringLiteral("d"), deptName}}, true);
    return lines(ADOQuery, QStringLiteral("职务名称"));
}

QString TDMod::GetAdminNameList()
{
    RunQuery(ADOQuery, QStringLiteral("SELECT 员工姓名 FROM E_人事管理员 ORDER BY 员工代码"), true);
    return lines(ADOQuery, QStringLiteral("员工姓名"));
}

bool TDMod::CreateMonthRows(const QString &name, const QString &code)
{
    RunQuery(ADOQueryTemp, QStringLiteral("SELECT 部门名称, 职务 FROM E_人事档案 WHERE 员工代码 = :c"),
             {{QStringLiteral("c"), code}}, true);
    // An employee without a personnel file still gets the rows, with department and post empty.
    return CreateMonthRows(name, code, ADOQueryTemp->isEmpty() ? QString() : ADOQueryTemp->field(QStringLiteral("部门名称")).asString(),
                           ADOQueryTemp->isEmpty() ? QString() : ADOQueryTemp->field(QStringLiteral("职务")).asString());
}

bool TDMod::CreateMonthRows(const QString &name, const QString &code, const QString &dept, const QString &post)
{
    const QString month = Clock::now().date().toString(QStringLiteral("yyyy-MM"));
    // The count has no month condition, so a plan row from any month refuses the call, not just
    // one from the current month.
    if (scalar(ADOConnection, QStringLiteral("SELECT COUNT(*) FROM E_月排班表 WHERE 员工代码 = :c"),
               {{QStringLiteral("c"), code}})
            .toInt()
        > 0) {
        dlg::showMessage(nullptr, QStringLiteral("操作无效。已经为此员工创建了排班表！"), QStringLiteral("Error"),
                         MsgIcon::Error);
        return false;
    }
    const QVariantMap p{{QStringLiteral("n"), name}, {QStringLiteral("c"), code}, {QStringLiteral("d"), dept},
                        {QStringLiteral("p"), post}, {QStringLiteral("m"), month}};
    // Both rows are written in one transaction, so a failure of the second insert does not leave a
    // plan row behind that would make the next attempt be refused. The employee code also fills
    // IC卡编号.
    runInTransaction(ADOConnection, [&] {
        execSql(ADOConnection,
                QStringLiteral("INSERT INTO E_月排班表 (员工姓名, 员工代码, IC卡编号, 部门名称, 职务, 月份) "
                               "VALUES (:n, :c, :c, :d, :p, :m)"),
                p);
        execSql(ADOConnection,
                QStringLiteral("INSERT INTO E_月考勤明细 (员工姓名, 员工代码, IC卡编号, 部门名称, 职务, 月份) "
                               "VALUES (:n, :c, :c, :d, :p, :m)"),
                p);
    });
    return true;
}

bool TDMod::CheckIDNumber(Dataset *ds, const QString &text)
{
    const IdNumberInfo info = parseIdNumber(text, [this](const QString &bm) {
        const QVariant v = scalar(ADOConnection, QStringLiteral("SELECT DQ FROM S_SFZ WHERE BM = :b"), {{QStringLiteral("b"), bm}});
        // Keeps two cases apart for the parser: an invalid variant becomes a null string, while a
        // row whose DQ is NULL becomes an empty string that is not null.
        return v.isValid() ? (v.isNull() ? QStringLiteral("") : v.toString()) : QString();
    });
    // An empty number is accepted and leaves the record's fields as they are.
    if (info.empty) return true;
    if (!info.valid) {
        dlg::showMessage(nullptr, invalidIdMessage(), QString(), MsgIcon::Error);
        return false;
    }
    // Without a dataset, or with a record not being edited, the call only checks the number and
    // changes nothing.
    if (!ds || !ds->isModified()) return true;
    // Setting the fields on the dataset is enough for the screen: a FieldBinder on it shows them
    // through onFieldChange.
    ds->setValue(QStringLiteral("户口所在地"), info.region);
    ds->setValue(QStringLiteral("出生日期"), info.birthDate);
    ds->setValue(QStringLiteral("性别"), info.sex);
    return true;
}

void TDMod::MakeStaffCard(const QString &) {}

void TDMod::ADOQueryEmployAuditAfterScroll()
{
    // Items belong to one assessment: they carry its ID.
    const QVariant id = ADOQueryEmployAudit->recordCount() > 0 && ADOQueryEmployAudit->state() != Dataset::Insert
                            ? ADOQueryEmployAudit->value(QStringLiteral("ID"))
                            : QVariant();
    // With no assessment, a new one being inserted or a null ID, -1 is asked for, so the items of
    // the assessment shown before do not stay on screen. An assessment with ID 12 lists the items
    // whose 考核ID is 12.
    RunQuery(ADOQueryAuditingItems,
             QStringLiteral("SELECT * FROM E_录用考核项目明细 WHERE 考核ID = :id ORDER BY ID"),
             {{QStringLiteral("id"), id.isValid() && !id.isNull() ? id.toLongLong() : qint64(-1)}}, true);
}

} // namespace ktv::personnel
