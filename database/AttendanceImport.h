#pragma once
// Daily attendance records from a time recorder's export: CSV lines in the
// column order of E_日考勤表 (日期, 员工姓名, 员工代码, 姓名拼音,
// 上班打卡时间, 下班打卡时间, 迟退旷状态, 迟退差时, 特例核准否,
// 特例核准人姓名). All lines or none: a line that does not fit refuses the
// file (each field by its column's rules, an employee with a personnel
// file, a real date of 2000 to 2099, punch-out not before punch-in, one
// line per employee and day).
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
// Reads the lines from `in` (UTF-8, with or without a byte-order mark, or
// else GB18030; a file that is neither is refused) within the limits above.
AttendanceImport importAttendance(QSqlDatabase db, QIODevice &in);

} // namespace ktv
