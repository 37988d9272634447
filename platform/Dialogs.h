#pragma once
// The one seam through which every message box and modal window is shown.
// In the programs they are real windows; in tests a script answers them and
// may act on a dialog before it returns its modal result.
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace ktv {

enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };
enum class MsgIcon { None, Error, Warning, Information, Question };

// A dialog whose closing without OK returns 2 (cancel) rather than Qt's 0.
class KDialog : public QDialog {
    Q_OBJECT
public:
    explicit KDialog(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    void reject() override { done(mrCancel); }
    int modalResult() const { return result(); }
    void setModalResult(int r) { done(r); }
};

namespace dlg {

// The message box the seam shows. It keeps its parent window (placement,
// modality) but not the parent's look: its own normal palette, so a window
// styled with light text never leaves a message unreadable.
std::unique_ptr<QMessageBox> makeMessageBox(QWidget *parent, const QString &text, const QString &title, MsgIcon icon,
                                            bool yesNo);
void showMessage(QWidget *parent, const QString &text, const QString &title, MsgIcon icon);
bool askYesNo(QWidget *parent, const QString &text, const QString &title, MsgIcon icon = MsgIcon::Question);
// A Yes/No/Cancel question: mrYes, mrNo or mrCancel.
int askYesNoCancel(QWidget *parent, const QString &text, const QString &title, MsgIcon icon = MsgIcon::Question);
// Shows the dialog modally and returns its modal result (1 OK, 2 cancel ...).
int showModal(QDialog *dialog);
// Whether a modal window or message is open (shown through this seam or
// otherwise): a window that reloads on a timer waits while one is.
bool modalOpen();
// Shows a non-modal window (a please-wait window): never blocks.
void showModeless(QWidget *w);

// ---- test seam
struct Record {
    enum Kind { Message, Question, Modal } kind;
    QString text, title, objectName;
    MsgIcon icon = MsgIcon::None;
};
using ModalScript = std::function<void(QDialog *)>;

class Script {
public:
    Script();           // installs itself; messages and modals are answered from it
    ~Script();          // uninstalls
    void answerYes(int times = 1);
    void answerNo(int times = 1);
    // Answers the next Yes/No/Cancel question with Cancel (a Yes/No one with No).
    void answerCancel(int times = 1);
    // Answers the next question with what fn returns (fn may act meanwhile).
    void answerWith(const std::function<bool()> &fn);
    // Runs fn on the next modal dialog; the dialog's modal result is whatever
    // fn set with done(); a dialog fn leaves open returns 2.
    void onModal(const ModalScript &fn);
    // Answers the next modal dialog with a result, without touching it.
    void modalResult(int result);
    QList<Record> records;
    QStringList messages() const;       // texts of messages and questions in order
    QString lastMessage() const;
    int pendingAnswers() const;
    int pendingModals() const;
    void clear() { records.clear(); }
private:
    friend void dlg::showMessage(QWidget *, const QString &, const QString &, MsgIcon);
    friend bool dlg::askYesNo(QWidget *, const QString &, const QString &, MsgIcon);
    friend int dlg::askYesNoCancel(QWidget *, const QString &, const QString &, MsgIcon);
    friend int dlg::showModal(QDialog *);
    int nextAnswer();                     // mrNo when nothing is scripted
    QList<std::function<int()>> m_answers;
    QList<ModalScript> m_modals;
    Script *m_previous = nullptr;
};

// Answers dialogs of a whole program from a JSON file named by the
// environment variable KTV_DIALOG_SCRIPT, so tests can drive a real
// process. Each element is a step:
//   {"modal": "TfrmLogon", "set": {"EditPassword": "1234"}, "click": "ImageOK"}
//   {"modal": "TfrmInput", "result": 2}
//   {"answer": true}          (true Yes, false No, "cancel" Cancel)
// Messages are written to standard error as "[message] title: text".
void installScriptFromEnvironment();

} // namespace dlg
} // namespace ktv
