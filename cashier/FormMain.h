#pragma once
// TfrmMain: the cashier program's main window.
#include <QMainWindow>

namespace ktv {

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
};

} // namespace ktv
