#pragma once
// TfrmInsertICWait: the production station's runner-card prompt. Reads the
// reader every 500 ms and closes with 1 once an enabled runner's staff card
// is on it (RunnerCode and RunnerName set); "取消操作" or Esc close it with 2.
#include "platform/Dialogs.h"

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace ktv::dispatch {

class TfrmInsertICWait : public KDialog {
    Q_OBJECT
public:
    explicit TfrmInsertICWait(QWidget *owner = nullptr);

    QString RunnerCode, RunnerName;

    QFrame *Panel;
    QLabel *Label1;
    QPushButton *BtnCancel;
    QAction *ActionCancel;
    QTimer *Timer;

    void TimerTimer();
    void done(int r) override;
};

} // namespace ktv::dispatch
