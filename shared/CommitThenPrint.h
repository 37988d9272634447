#pragma once
// Printing what a committed transaction produced (a receipt, a slip, a
// card face, a bill). The money or the change is already written when the
// print starts, so a print that fails never undoes it and never leads the
// operator into doing it again: the window says what was done, that the
// print failed and why, and where to print it again, and then goes on as
// after a good print (shows the committed state, closes).
#include <QString>
#include <functional>

class QWidget;

namespace ktv::shared {

struct CommittedWork {
    QString done;      // what was done and stays done, in the operator's words
    QString reprint;   // where the print can be made again (empty: nowhere)
    QString title;     // the message box's title
    QString printed = QStringLiteral("小票");   // what was to be printed
};

// Runs `print` after `work` committed. On any failure (an exception from
// the print) the operator reads committedPrintFailedText and nothing is
// thrown. True when it printed.
bool printAfterCommit(QWidget *owner, const CommittedWork &work, const std::function<void()> &print);

// The text shown when the print after `work` failed for `reason`.
QString committedPrintFailedText(const CommittedWork &work, const QString &reason);

} // namespace ktv::shared
