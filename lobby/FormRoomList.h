#pragma once
// TfrmRoomList: the lobby terminal's full-screen grid of room tiles for the
// operator logged on (clerks see the hall's instant-pay tables, managers
// every enabled room), with ordering, the order query and, for a clerk with
// the right, opening a table. The grid reloads whenever the window is
// activated and keeps its selection on the same room.
#include "platform/Dataset.h"
#include "platform/Dialogs.h"
#include "shared/FormChildRoomList.h"
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

namespace ktv::shared {
class TfrmGetMenuFromLib;
class TfrmOrderDish;
}

namespace ktv::lobby {

class TDMod;
class TfrmOrderQuery;

// The tile grid's columns for a grid of this width: as many 83-pixel
// columns as fit beside the 16-pixel scroll bar (at least one), widened to
// fill the width.
struct TGridGeometry {
    int columns = 1;
    int columnWidth = 83;
};
TGridGeometry gridGeometry(int gridWidth);

class TfrmRoomList : public KDialog {
    Q_OBJECT
public:
    static constexpr int TileWidth = 83;
    static constexpr int TileHeight = 93;
    static constexpr int ScrollBarWidth = 16;

    TfrmRoomList(QWidget *owner, TDMod *dm = nullptr);

    // Components by name.
    QLabel *LabelICUser;
    QToolButton *BtnRefresh, *ToolBtnOrderDish, *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton5, *ToolButton10;
    QComboBox *CBoxRoomPlace;
    Dataset *ADOQueryRoomList;
    shared::TRoomTileModel *RoomModel;
    shared::TRoomGrid *DBGridRoomList;

    // The ordering, order-query and stored-liquor windows while they are open.
    QPointer<shared::TfrmOrderDish> frmOrderDish;
    QPointer<TfrmOrderQuery> frmOrderQuery;
    QPointer<shared::TfrmGetMenuFromLib> frmGetMenuFromLib;
    // True while a withdrawal asks for the member's and the witness's cards:
    // the operator's card is off the reader meanwhile, which does not end
    // the turn until the withdrawal is over.
    bool SwappingCards = false;

    void FormCreate();
    // Reopens the room query for the operator and the area, keeping the
    // selection on the same room where it is still listed.
    void LoadRoomList();
    // The room query's text and parameters for the operator and the area.
    QString roomListSql(QVariantMap *params) const;
    void DBGridRoomListResize();
    // The room of the selected tile ("" when none).
    QString selectedRoomCode() const { return m_roomCode; }
    // Selects the tile of a record (from 1).
    void selectRecord(int record);
    // Closes the order query, the ordering and the stored-liquor windows,
    // where open.
    void CloseChildWindows();

    void BtnRefreshClick();
    void ToolBtnOrderDishClick();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton5Click();
    void ToolButton10Click();

protected:
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void gridPressed(const QPoint &pos, Qt::MouseButton button);
    TDMod *m_dm;
    QString m_roomCode;
    bool m_loading = false;
};

} // namespace ktv::lobby
