#pragma once
// Daily attendance records from a time recorder's export: CSV lines in the
// column order of E_日考勤表 (日期, 员工姓名, 员工代码, 姓名拼音,
// 上班打卡时间, 下班打卡时间, 迟退旷状态, 迟退差时, 特例核准否,
// 特例核准人姓名). All lines or none: a malformed line refuses the file.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace ktv {

struct AttendanceImport {
    int rows = 0;          // records written
    int badLine = 0;       // 1-based number of the refused line, 0 when none
    QString error;         // why it was refused
    bool ok() const { return badLine == 0 && error.isEmpty(); }
};

AttendanceImport importAttendance(QSqlDatabase db, const QStringList &lines);

} // namespace ktv
