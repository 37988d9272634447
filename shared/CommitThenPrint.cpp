/*
 * Runs a print callback after a commit and turns an exception from it into a warning and a false
 * result, so the caller can carry on.
 */
#include "shared/CommitThenPrint.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"

namespace ktv::shared {

QString committedPrintFailedText(const CommittedWork &work, const QString &reason)
{
    // A blank reason is replaced by a general one, so the sentence never ends at its colon.
    QString text = work.done + QStringLiteral("\n\n") + work.printed + QStringLiteral("没有打印出来：")
        + (reason.trimmed().isEmpty() ? QStringLiteral("打印失败。") : reason.trimmed());
    if (!work.reprint.isEmpty()) text += QStringLiteral("\n\n") + work.reprint;
    return text;
}

bool printAfterCommit(QWidget *owner, const CommittedWork &work, const std::function<void()> &print)
{
    // The callback reports failure by throwing; one that returns normally counts as printed.
    try {
        print();
        return true;
    } catch (...) {
        dlg::showMessage(owner, committedPrintFailedText(work, Application::exceptionText(std::current_exception())),
                         work.title, MsgIcon::Warning);
        return false;
    }
}

} // namespace ktv::shared
