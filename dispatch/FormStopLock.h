#pragma once
// TfrmStopLock: the pause lock. While it is shown the station takes no new
// lines; its button (or Esc) ends the pause.
#include "platform/Dialogs.h"

class QFrame;
class QLabel;
class QPushButton;

namespace ktv::dispatch {

class TfrmStopLock : public KDialog {
    Q_OBJECT
public:
    explicit TfrmStopLock(QWidget *owner = nullptr);
    QFrame *Panel1;
    QLabel *Label1;
    QPushButton *BtnUnlock;
};

} // namespace ktv::dispatch
