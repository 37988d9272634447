#pragma once
// Daily attendance records from a time recorder's export: CSV lines in the
// column order of E_日考勤表 (日期, 员工姓名, 员工代码, 姓名拼音,
// 上班打卡时间, 下班打卡时间, 迟退旷状态, 迟退差时, 特例核准否,
// 特例核准人姓名). All lines or none: a line that does not fit refuses the
// file (each field by its column's rules, names and texts on one line, an
// employee with a personnel file, a real date of 2000 to 2099). A punch-out
// earlier than the punch-in is on the next calendar day (a night shift); an
// employee may have several records on one day. The records of the
// employees and days a file holds replace those stored before.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QIODevice;

namespace ktv {

// What a file may hold: the import reads line by line and stops at these.
constexpr qint64 kMaxAttendanceFileBytes = 16 * 1024 * 1024;
constexpr qint64 kMaxAttendanceLineBytes = 4096;

struct AttendanceImport {
    int rows = 0;          // records stored
    int badLine = 0;       // 1-based number of the refused line, 0 when none
    QString error;         // why it was refused
    bool ok() const { return badLine == 0 && error.isEmpty(); }
};

AttendanceImport importAttendance(QSqlDatabase db, const QStringList &lines);
// Reads the lines from `in` within the limits above, each line UTF-8 (the
// first may begin with a byte-order mark) or else GB18030; a line that is
// neither refuses the file.
AttendanceImport importAttendance(QSqlDatabase db, QIODevice &in);

} // namespace ktv
