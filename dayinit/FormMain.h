#pragma once
// TfrmMain: the day-initialization wizard. Five pages: welcome, the check
// for unfinished business, the operation password, the run of the 14
// day-closing steps, and the end. The practice build (Demo_Halvik) runs
// the practice close and only lists what the checks find.
#include "shared/DModCore.h"
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace ktv::dayinit {

enum class Edition { Halvik, Practice };

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(Edition edition, QWidget *parent = nullptr);

    // Connects through the connection agent before the window is shown; on
    // failure the message is shown and the exit code is 1 (a scheduled close
    // never reads success); nothing when it may go on.
    std::optional<int> FormCreate();
    // Works on an already open connection (tests).
    void attachConnection(const QString &connectionName);

    QStackedWidget *Notebook = nullptr;
    QPlainTextEdit *MemoChkDataReport = nullptr;
    QLineEdit *EditPassword = nullptr;
    QLabel *Label23 = nullptr;
    QLabel *LabelNoPassword = nullptr;
    QListWidget *ListBoxInitProc = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *BtnBack = nullptr, *BtnNext = nullptr, *BtnCancel = nullptr, *BtnOK = nullptr;
    QLabel *LabelDoneHead = nullptr, *LabelDoneText = nullptr;

    // The settings file (without ".ini") that holds the operation password.
    QString settingsName() const;
    // 0 after a completed run or a cancel, 1 after a failed step.
    int exitCode() const { return m_failed ? 1 : 0; }
    bool runFailed() const { return m_failed; }

    void BtnNextClick();
    void BtnBackClick();
    void BtnCancelClick();
    void BtnOKClick();
    void EditPasswordChange();
    // The step label as this build lists it: the practice build deletes
    // what the day close moves to history.
    QString stepLabel(int step) const;
    // Checks a typed operation password (once per attempt: the digest is
    // slow on purpose). Tests may count the calls.
    std::function<bool(const QString &)> CheckPassword;
    void CheckBusinessData();
    void RunInitSteps();
    int RunQuery(Dataset *query, const QString &sql, bool open);

protected:
    void closeEvent(QCloseEvent *e) override;   // FormCloseQuery
    void keyPressEvent(QKeyEvent *e) override;

private:
    QWidget *page(const QString &headline, bool red = false);
    void buildPages();
    // Appends the check's block to `lines`; true when it found something.
    bool runCheck(int which, QStringList &lines);

    Edition m_edition;
    shared::TDModCore m_core;
    bool m_closeFlag = false;
    bool m_checkFound = false;
    bool m_passwordOk = false;
    bool m_failed = false;
    QString m_workDay;
};

} // namespace ktv::dayinit
