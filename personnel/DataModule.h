#pragma once
// TDMod: the personnel program's data module. Opens the connection through
// the agent, logs the administrator in (role 3), reads the five rights, and
// holds the datasets the personnel windows edit, the department, post and
// administrator lists, the three number generators, the identity-number
// check and the month rows of a new employee.
#include "personnel/Numbers.h"
#include "shared/DModCore.h"
#include <optional>

class QWidget;

namespace ktv::personnel {
using namespace ktv::shared;

class TDMod : public TDModCore {
    Q_OBJECT
public:
    explicit TDMod(QObject *parent = nullptr);
    ~TDMod() override;

    // Start-up: returns the exit code when the program must end
    // (connection failed: 0; logon cancelled: -1), nothing to go on.
    std::optional<int> DataModuleCreate();
    // Reads the administrator's rights from E_人事管理员 (none without a row).
    void ReadRights();

    // Rights of the logged-on administrator.
    bool CanCreateApplicant = false;   // 启用允许建立应聘档案
    bool CanAssess = false;            // 启用允许录用考核
    bool CanCreateFile = false;        // 启用允许建立人事档案
    bool CanChangePost = false;        // 启用允许人事变动
    bool CanRewardPunish = false;      // 启用允许考核奖惩

    // Number generators: step 1 issues the next number, any other step
    // gives back the last number this data module issued (while the counter
    // still holds it). An exhausted counter shows its message and gives "".
    QString GetNextApplicantFileNo(int step);
    QString GetNextPersonnelFileNo(int step);
    QString GetNextEmployeeCode(int step);

    QString GetDeptList();
    QString GetPostList(const QString &deptName);
    QString GetAdminNameList();
    // Creates the employee's plan and attendance rows of the current month;
    // false (after the message) when plan rows of the employee exist.
    bool CreateMonthRows(const QString &name, const QString &code);
    // The same with the department and post given (inside a save).
    bool CreateMonthRows(const QString &name, const QString &code, const QString &dept, const QString &post);
    // Runs when the focus leaves an editor's 身份证号码: false (after the
    // message) for an invalid number; fills region, birth date and sex of
    // the dataset's record while it is being edited.
    bool CheckIDNumber(Dataset *ds, const QString &text);
    // Card making of the files window: no effect.
    void MakeStaffCard(const QString &employeeCode);
    void ADOQueryEmployAuditAfterScroll();

    // The refusal of a missing right.
    static void Refuse(QWidget *parent = nullptr);
    static QString Title() { return QStringLiteral("Travok人事管理"); }

    Dataset *ADOQueryEngageLib, *ADOQueryEmployAudit, *ADOQueryAuditingItems, *ADOQueryPersonnelLib,
        *ADOTableWorkState, *ADOQueryPersonnalAdjust_ChangeWork, *ADOTableChangWorkType,
        *ADOQueryPersonnalAdjust_Exit, *ADOQueryRewardPunish, *ADOQueryCheckWork_Day, *ADOQueryCheckWork_Month,
        *ADOQueryPlanWork;

private:
    QString nextNumber(Counter counter, int step);
    Dataset *query(const char *name, const char *table, const QStringList &keys);
    QString m_issued[3];
};

extern TDMod *DMod;

} // namespace ktv::personnel
