#include "platform/Application.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include <QFont>
#include <QFontDatabase>

namespace ktv {

QString Application::exceptionTitle;

QStringList cjkFontFamilies()
{
    return {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Sans Serif")};
}

QFont uiFont(int pointSize, bool bold)
{
    QFont f;
    f.setFamilies(cjkFontFamilies());
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

Application::Application(int &argc, char **argv, const QString &programName) : QApplication(argc, argv)
{
    setApplicationName(programName);
    exceptionTitle = programName;
    setFont(uiFont(10));
    dlg::installScriptFromEnvironment();
}

void Application::showException(const std::exception_ptr &e)
{
    QString text;
    try {
        std::rethrow_exception(e);
    } catch (const DbError &err) {
        text = err.message();
    } catch (const UserError &err) {
        text = err.message();
    } catch (const std::exception &err) {
        text = QString::fromUtf8(err.what());
    } catch (...) {
        text = QString();   // not an exception: shown with an empty message
    }
    // A library's copy of the platform has no title of its own: the host's name.
    dlg::showMessage(nullptr, text, exceptionTitle.isEmpty() ? QCoreApplication::applicationName() : exceptionTitle,
                     MsgIcon::Error);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showException(std::current_exception());
        return false;
    }
}

} // namespace ktv
