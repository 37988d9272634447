/*
 * Sets up the process-wide look and language and turns exceptions into message boxes. The
 * constructor installs the Chinese locale, the title for error boxes and the default font. From
 * then on events pass through notify(), which catches what a handler throws and hands it to
 * showException(); that one drops refusals already reported and gets the wording for the rest from
 * exceptionText().
 */
#include "platform/Application.h"
#include "platform/Dataset.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QFontDatabase>

namespace ktv {

QString Application::exceptionTitle;

QStringList cjkFontFamilies()
{
    return {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Sans Serif")};
}

// Qt takes the first family in the list that is installed, so the order of cjkFontFamilies()
// decides the look.
QFont uiFont(int pointSize, bool bold)
{
    QFont f;
    f.setFamilies(cjkFontFamilies());
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

QToolButton *textToolButton(QWidget *parent, const char *name, const QString &text, bool checkable)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(62, 34);
    b->setCheckable(checkable);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The default locale is set before the translation is looked for, so dates and numbers are Chinese
// even when the result is false. The static pointer is filled only after a successful load: later
// calls then return early instead of installing a second translator, while a failed load is tried
// again. It needs an application object, which becomes the translator's parent.
bool useChineseLocale()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    static QTranslator *qt = nullptr;
    if (qt) return true;
    auto *t = new QTranslator(QCoreApplication::instance());
    if (!t->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    qt = t;
    return true;
}

Application::Application(int &argc, char **argv, const QString &programName) : QApplication(argc, argv)
{
    setApplicationName(programName);
    useChineseLocale();
    exceptionTitle = programName;
    setFont(uiFont(10));
    dlg::installScriptFromEnvironment();
}

QString Application::exceptionText(const std::exception_ptr &e)
{
    QString text;
    try {
        std::rethrow_exception(e);
    } catch (const DbError &err) {
        writeLog(err.detail());
        // An unknown outcome is tested before a lost connection, so an error that is both gets the
        // message about the outcome.
        text = err.isOutcomeUnknown() ? outcomeUnknownMessage()
               : err.isConnectionLost() ? connectionLostMessage()
                                        : err.message();
    } catch (const UserError &err) {
        text = err.message();
    } catch (const std::exception &err) {
        text = QString::fromUtf8(err.what());
    } catch (...) {
        text = QString();   // not an exception: shown with an empty message
    }
    return text;
}

void Application::showException(const std::exception_ptr &e)
{
    try {
        std::rethrow_exception(e);
    } catch (const PostRefused &) {
        // Leaving here avoids a second message; any other exception falls through the empty
        // handler to the display below.
        return;   // the editor has said why
    } catch (...) {
    }
    const QString text = exceptionText(e);
    // A library's copy of the platform has no title of its own: the host's name.
    dlg::showMessage(nullptr, text, exceptionTitle.isEmpty() ? QCoreApplication::applicationName() : exceptionTitle,
                     MsgIcon::Error);
}

// Qt does not support exceptions passing through its event loop, so they are stopped here and the
// event counts as not handled.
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
