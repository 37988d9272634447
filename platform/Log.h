#pragma once
// The program's log: a text file beside the program (<program>.log) for
// what the operator is not shown, such as SQL text and driver errors.
// Nothing secret goes in: values bound to statements and connection
// passwords are never written.
#include <QString>

namespace ktv {

// The log file of the running program.
QString logFilePath();
// Appends one stamped entry; failures to write are ignored.
void writeLog(const QString &text);

} // namespace ktv
