#pragma once
// TfrmMain: the reception program's main window. Reads the host's rights,
// binds the station messages, embeds the reception's room board, runs the
// clock and opens the other reception windows from its toolbar.
#include "reception/AlarmRooms.h"
#include "shared/FormMainBase.h"
#include <QAction>
#include <QMenu>

namespace ktv::reception {
using namespace ktv::shared;

class TDMod;
class TfrmRoomListReception;

class TfrmMain : public TfrmMainBase {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);

    // The creation handler; returns the exit code when the program must end.
    std::optional<int> FormCreate();

    QToolButton *BtnRefresh, *ToolButton5, *ToolButton10, *BtnRoomStateTotal, *ToolButton8, *ToolButton2, *ToolButton15;
    QAction *Action_OpenScheduleMgr, *Action_RoomStateTotal;
    QMenu *PopupMenu1;
    QAction *MenuItem1, *P1;
    TfrmRoomListReception *RoomList = nullptr;

public slots:
    void NMUDPDDEDataReceived(const QList<ktv::shared::StationMessage> &messages) override;
    void BtnRefreshClick();
    void Action_OpenScheduleMgrExecute();
    void ToolButton10Click();
    void Action_RoomStateTotalExecute();
    void ToolButton8Click();
    void ToolButton15Click();
    void MenuItem1Click();
    void P1Click();

private:
    TDMod *m_dm;
    TAlarmRooms m_alarmRooms;
};

} // namespace ktv::reception
