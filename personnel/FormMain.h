#pragma once
// TfrmMain: the personnel program's main window. A toolbar switches between
// six module windows shown one at a time in the grey area PanelFormMain;
// "营业动态" drops down the operation-log viewer and the room-state summary;
// "系统设置" edits the local options.
#include "personnel/Controls.h"
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace ktv::personnel {

class TDMod;

// Runs a library call (load, look up, call, release); when the library or
// its function is missing nothing was called, and the operator is told
// which library it was.
bool callPlugin(QWidget *parent, const std::function<bool()> &call, const QString &library, const QString &what);

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    QLabel *LabelVersion;
    QWidget *PanelTopBar;
    QLabel *Label1;
    QToolBar *ToolBar1;
    QToolButton *ToolButton5, *ToolButton10, *ToolButton1, *BtnRoomStateTotal, *ToolButton2, *BtnRefresh,
        *ToolButton4, *BtnOpenRoom, *ToolButton7, *ToolButton8;
    QMenu *PopupMenu1;
    QAction *MenuLog, *MenuRoomState;
    QWidget *PanelClock;
    QLabel *LabelClock, *LabelDate;
    QWidget *PanelFormMain;
    QTimer *Timer1;

    // The module window shown (none at first).
    QWidget *currentModule() const { return m_current; }

public slots:
    void Timer1Timer();
    void ToolButton5Click();
    void ToolButton10Click();
    void ToolButton1Click();
    void BtnRoomStateTotalClick();
    void ToolButton2Click();
    void BtnRefreshClick();
    void ToolButton7Click();
    void ToolButton8Click();
    void MenuLogClick();
    void MenuRoomStateClick();

private:
    void switchModule(QToolButton *button, bool allowed, const std::function<TModuleForm *(QWidget *)> &create);
    void closeCurrent();
    QList<QToolButton *> m_moduleButtons;
    QPointer<TModuleForm> m_current;
};

} // namespace ktv::personnel
