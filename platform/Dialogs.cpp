/*
 * Shows message boxes, questions and dialogs, or lets a Script answer them without a user. The
 * blocking calls ask current() first: with a script in force they record the call and return at
 * once with a scripted or default result, otherwise they open the real Qt window and wait until it
 * closes. Answers to questions and actions for dialogs wait in two separate first-in, first-out
 * queues, so they have to be queued before the code that asks runs. The script in force is shared
 * through a global pointer and an application property, and scripts nest by remembering the one
 * they replaced.
 */
#include "platform/Dialogs.h"
#include <QScopeGuard>
#include <QAbstractButton>
#include <cstdio>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace ktv {

KDialog::KDialog(QWidget *parent, Qt::WindowFlags f) : QDialog(parent, f) {}

namespace dlg {

namespace {
// The script in force. A library that links the platform has its own copy
// of this file, so the script is also kept on the application object: a
// window that a loaded library shows is answered by the host's script.
Script *g_script = nullptr;
const char kScriptProperty[] = "_ktv_dialog_script";

// Once set, the property wins over g_script even when it holds a null pointer: that is still a
// valid QVariant and means that no script is in force. g_script decides while there is no
// application object or nothing has set the property, as for a script created before QApplication.
Script *current()
{
    if (const QCoreApplication *app = QCoreApplication::instance()) {
        const QVariant v = app->property(kScriptProperty);
        if (v.isValid()) return static_cast<Script *>(v.value<void *>());
    }
    return g_script;
}

void setCurrent(Script *s)
{
    g_script = s;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty(kScriptProperty, QVariant::fromValue(static_cast<void *>(s)));
}

QMessageBox::Icon toQt(MsgIcon i)
{
    switch (i) {
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Question: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}
} // namespace

Script::Script() : m_previous(current()) { setCurrent(this); }
// Puts back the script that was in force at construction. Nested scripts have to end in reverse
// order of creation, as local variables do, or a finished script would be put back in force.
Script::~Script() { setCurrent(m_previous); }
void Script::answerYes(int times) { for (int i = 0; i < times; ++i) m_answers << [] { return int(mrYes); }; }
void Script::answerNo(int times) { for (int i = 0; i < times; ++i) m_answers << [] { return int(mrNo); }; }
void Script::answerCancel(int times) { for (int i = 0; i < times; ++i) m_answers << [] { return int(mrCancel); }; }
// fn runs when the question is asked, not when it is queued, so it can look at or change the
// program's state at that moment.
void Script::answerWith(const std::function<bool()> &fn) { m_answers << [fn] { return fn() ? int(mrYes) : int(mrNo); }; }
// The entry leaves the queue before it runs, so a question raised from inside it takes the
// following answer.
int Script::nextAnswer() { return m_answers.isEmpty() ? int(mrNo) : m_answers.takeFirst()(); }
void Script::onModal(const ModalScript &fn) { m_modals << fn; }
void Script::modalResult(int result) { m_modals << [result](QDialog *d) { d->done(result); }; }
int Script::pendingAnswers() const { return int(m_answers.size()); }
int Script::pendingModals() const { return int(m_modals.size()); }

QStringList Script::messages() const
{
    QStringList out;
    for (const Record &r : records)
        if (r.kind != Record::Modal) out << r.text;
    return out;
}

QString Script::lastMessage() const
{
    const QStringList m = messages();
    return m.isEmpty() ? QString() : m.last();
}

std::unique_ptr<QMessageBox> makeMessageBox(QWidget *parent, const QString &text, const QString &title, MsgIcon icon,
                                            bool yesNo)
{
    auto box = std::make_unique<QMessageBox>(toQt(icon), title, text,
                                             yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    const QPalette normal = QApplication::palette();
    box->setPalette(normal);
    // A box's own rules win over every rule its parent window sets.
    box->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }")
                           .arg(normal.color(QPalette::WindowText).name()));
    // Enter on an unread question must not confirm it.
    if (yesNo) box->setDefaultButton(QMessageBox::No);
    return box;
}

void showMessage(QWidget *parent, const QString &text, const QString &title, MsgIcon icon)
{
    // A message takes nothing from the answer queue, so scripts count questions only.
    if (Script *script = current()) {
        script->records << Record{Record::Message, text, title, QString(), icon};
        if (qEnvironmentVariableIsSet("KTV_DIALOG_SCRIPT"))
            fprintf(stderr, "[message] %s: %s\n", title.toUtf8().constData(), text.toUtf8().constData());
        return;
    }
    makeMessageBox(parent, text, title, icon, false)->exec();
}

bool askYesNo(QWidget *parent, const QString &text, const QString &title, MsgIcon icon)
{
    if (Script *script = current()) {
        script->records << Record{Record::Question, text, title, QString(), icon};
        // Only mrYes counts as consent: a scripted Cancel gives false here, while askYesNoCancel
        // passes it on unchanged.
        return script->nextAnswer() == mrYes;
    }
    return makeMessageBox(parent, text, title, icon, true)->exec() == QMessageBox::Yes;
}

int askYesNoCancel(QWidget *parent, const QString &text, const QString &title, MsgIcon icon)
{
    if (Script *script = current()) {
        script->records << Record{Record::Question, text, title, QString(), icon};
        return script->nextAnswer();
    }
    QMessageBox box(toQt(icon), title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    default: return mrCancel;
    }
}

namespace {
int g_modalDepth = 0;
} // namespace

// The counter covers dialogs run by a script: they are shown with show() and need not be modal for
// Qt, so activeModalWidget() could miss them. The second test finds message boxes and modal
// windows opened elsewhere.
bool modalOpen() { return g_modalDepth > 0 || QApplication::activeModalWidget() != nullptr; }

int showModal(QDialog *dialog)
{
    ++g_modalDepth;
    // Lowers the depth on every way out, including an exception thrown by a script's function.
    const auto open = qScopeGuard([] { --g_modalDepth; });
    if (Script *script = current()) {
        script->records << Record{Record::Modal, dialog->windowTitle(), QString(), dialog->objectName()};
        int result = mrCancel;
        bool finished = false;
        // The lambda writes to local variables by reference, so it is disconnected below before
        // they go out of scope. If fn calls done() more than once, the last result counts.
        const auto c = QObject::connect(dialog, &QDialog::finished, dialog, [&](int r) {
            result = r;
            finished = true;
        });
        if (!script->m_modals.isEmpty()) {
            const ModalScript fn = script->m_modals.takeFirst();
            // The dialog becomes visible for Qt, so its show events run and isVisible() is true,
            // but nothing appears on the screen.
            dialog->setAttribute(Qt::WA_DontShowOnScreen, true);
            dialog->show();
            fn(dialog);
        }
        QObject::disconnect(c);
        // Reached when no action was queued or fn left the dialog open. Going through done() still
        // lets the dialog run its own closing code. With an empty queue the result is thus 2, just
        // as when fn calls done(0), which is mapped below.
        if (!finished) {
            dialog->done(mrCancel);
            result = mrCancel;
        }
        dialog->hide();
        return result == QDialog::Rejected ? int(mrCancel) : result;
    }
    const int r = dialog->exec();
    return r == QDialog::Rejected ? int(mrCancel) : r;
}

void showModeless(QWidget *w)
{
    if (current()) w->setAttribute(Qt::WA_DontShowOnScreen, true);
    w->show();
}

void installScriptFromEnvironment()
{
    const QString path = qEnvironmentVariable("KTV_DIALOG_SCRIPT");
    // A script already in force is kept. This also makes a second call harmless: the first one
    // installed the static script, so the steps are not queued twice.
    if (path.isEmpty() || current()) return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return;
    // Constructing it installs it, so this comes after the file has opened. If the content is not
    // a JSON array there are no steps, yet the script stays in force: questions get No and dialogs
    // return 2.
    static Script script;   // lives as long as the program
    const QJsonArray steps = QJsonDocument::fromJson(f.readAll()).array();
    for (const QJsonValue &v : steps) {
        const QJsonObject step = v.toObject();
        if (step.contains(QLatin1String("answer"))) {
            const QJsonValue a = step.value(QLatin1String("answer"));
            // toString() is empty for a JSON true or false, so booleans fall through to the next
            // test.
            if (a.toString() == QLatin1String("cancel")) script.answerCancel();
            else if (a.toBool()) script.answerYes();
            else script.answerNo();
            continue;
        }
        // Steps are used up in file order by whichever dialog opens next. The step is captured by
        // value because the loop variable is gone by then.
        script.onModal([step](QDialog *d) {
            const QJsonObject set = step.value(QLatin1String("set")).toObject();
            // QJsonObject iterates in key order, not in the order written. A name that finds no
            // child gives null, both casts fail and the entry is skipped; a value that is not a
            // string sets empty text.
            for (auto it = set.begin(); it != set.end(); ++it) {
                QWidget *w = d->findChild<QWidget *>(it.key());
                if (auto *le = qobject_cast<QLineEdit *>(w)) le->setText(it.value().toString());
                else if (auto *cb = qobject_cast<QComboBox *>(w)) {
                    if (cb->isEditable()) cb->setEditText(it.value().toString());
                    else cb->setCurrentText(it.value().toString());
                }
            }
            const QString click = step.value(QLatin1String("click")).toString();
            if (!click.isEmpty())
                if (auto *b = d->findChild<QAbstractButton *>(click)) b->click();
            // The click may already have closed the dialog, and then the result it gave stands.
            if (step.contains(QLatin1String("result")) && d->isVisible())
                d->done(step.value(QLatin1String("result")).toInt());
        });
    }
}

} // namespace dlg
} // namespace ktv
