#pragma once
// TfrmRoomList: the live room board that the cashier and reception programs
// embed in their main windows, each adding its own context menu. One tile
// per room, coloured by state, with the selected room's details, filters by
// area, type and state, the state counts and the day's opening count.
//
// The tiles are painted by a delegate over a model that takes its rows from
// the board query in one pass per reload, so hundreds of rooms cost one
// query and the painting of the visible cells.
#include "platform/Dataset.h"
#include "database/RoomStates.h"
#include <QAbstractTableModel>
#include <QCache>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVector>
#include <QWidget>

namespace ktv::shared {

class TDModCore;

// The 24 x 24 state pictures.
QPixmap roomStatePicture(RoomState state);

// What a tile shows of one room, read from the board query.
struct TRoomTile {
    QString code, name, typeDesc, customer;
    RoomState state = RoomState::Free;
    int openCount = 0;
    QString money;          // the minimum charge or the room fee, whole or decimal yuan as shown
    QColor background, foreground;
};

// Rooms laid out row by row over a fixed number of columns: the room in
// row r, column c is record r * columns + c + 1 of the dataset. A tile
// shows one amount: the board's the minimum charge, the lobby grid's and
// the picker's the room fee.
class TRoomTileModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Amount { MinimumCharge, RoomFee };
    TRoomTileModel(Dataset *ds, int columns, QObject *parent = nullptr, Amount amount = MinimumCharge);
    // Updates the tiles from the dataset's rows: the same number of rooms
    // repaints only the tiles that changed, another lays the grid out anew.
    void reload();
    // Lays the same tiles out over another number of columns (at least one).
    void setColumns(int columns);
    int roomCount() const { return int(m_tiles.size()); }
    int columns() const { return m_columns; }
    const TRoomTile &tile(int record) const { return m_tiles.at(record - 1); }   // record from 1
    int recordAt(const QModelIndex &index) const;     // 0 for a cell without a room
    QModelIndex indexOfRecord(int record) const;
    int recordOfCode(const QString &code) const;      // 0 when not on the board

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The hint of a cell, built by the board.
    std::function<QString(int record)> hintText;

private:
    Dataset *m_ds;
    int m_columns;
    Amount m_amount;
    QVector<TRoomTile> m_tiles;
    QHash<QString, QColor> m_colours;       // state colour text -> colour
};

// Paints one tile: the board's five lines, the lobby grid's five (the room
// fee where the board shows the minimum charge) or the picker's four.
class TRoomTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Layout { Board, Picker, Lobby };
    TRoomTileDelegate(Layout layout, QObject *parent = nullptr);
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
private:
    enum FontKind { Small, SmallBold, Large, FontKinds };
    // The text laid out once in one of the tile fonts: reloads keep the same
    // names, so a frame draws glyphs that are already shaped.
    const QStaticText &laidOut(FontKind font, const QString &text) const;
    // Draws the text in `box` (clipped to it when wider) with the painter's pen.
    void drawIn(QPainter *p, const QRect &box, Qt::Alignment align, FontKind font, const QString &text) const;
    // Paints a room's tile filling `r`.
    void paintTile(QPainter *p, const QRect &r, const TRoomTile &t, bool selected) const;
    Layout m_layout;
    QFont m_fonts[FontKinds];
    mutable QHash<QString, QStaticText> m_texts[FontKinds];
    // The tiles' pictures by what they show.
    mutable QCache<QString, QPixmap> m_pictures{256};
};

// The tile grid: fixed cells, no headers, one cell selected at a time.
class TRoomGrid : public QTableView {
    Q_OBJECT
public:
    TRoomGrid(int cellWidth, int cellHeight, QWidget *parent = nullptr);
    TRoomTileModel *tileModel() const { return qobject_cast<TRoomTileModel *>(model()); }
    void selectCell(int row, int column);
    void setCellWidth(int width);
    // A context menu shown on right click while attached.
    QMenu *attachedMenu = nullptr;
signals:
    void pressed(const QPoint &pos, Qt::MouseButton button);
    void doubleClickedCell(const QModelIndex &index);
    void keyDown(int key);
    void focusEntered();
    void focusLeft();
    void contextMenuAbout(QMenu *menu);
protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
private:
    int m_cellWidth, m_cellHeight;
};

// The area and type boxes of the board and the picker: "全部区域" and
// "全部类型" first, then the venue's areas and types (no type box: areas only).
void fillAreaAndTypeBoxes(TDModCore *dm, QComboBox *areas, QComboBox *types);
// Narrows a V_RoomStateDisplay query to the boxes' area and type; the "all"
// entries (or an empty box) leave it as it is.
void addAreaAndTypeConditions(const QComboBox *areas, const QComboBox *types, QString *sql, QVariantMap *params);

class TfrmRoomList : public QWidget {
    Q_OBJECT
public:
    static constexpr int Columns = 9;

    explicit TfrmRoomList(QWidget *owner = nullptr, TDModCore *dm = nullptr);
    ~TfrmRoomList() override;

    // Reloads the counts, the day's openings and the rooms with the current filters.
    void RefreshRoomList();

    // The number of the selected cell, counted from 1 row by row.
    int selectedCell() const { return m_cell; }
    // The room the selection stands on ("" when none).
    QString selectedRoomCode() const;

    // Components by name.
    QFrame *TitleStrip;
    QLabel *Panel;          // the title label
    QLabel *ImageTitle;     // the title picture (drags the board)
    Dataset *ADOQueryRoomList;
    TRoomTileModel *RoomModel;
    TRoomGrid *DBGridRoomList;
    QLabel *Label5, *Label6, *Label7, *Label8, *Label25, *Label9, *Label10, *Label11, *Label12, *Label13, *Label14;
    QLabel *Label15, *Label16, *Label17, *Label18, *Label19, *Label20, *Label21, *Label22, *Label23, *Label24, *Label26;
    QComboBox *CBox_RoomPlace;
    QComboBox *CBox_RoomType;
    QList<QCheckBox *> StateBoxes;    // CheckBox1 ... CheckBox10, tags 0-9
    QFrame *PanelStateColor;
    QList<QLabel *> StateSwatches;
    QLabel *LabelOpenRoomCount;
    QTimer *TimerRefreshState;
    // The program's context menu, attached to the grid over a room.
    QMenu *PopupMenu = nullptr;

    // Handlers.
    void FormCreate();
    // The timed reload: skipped while a dialog is open over the board,
    // since a reload moves the current room.
    void TimerRefreshStateTimer();
    void CBox_RoomPlaceChange();
    void DBGridRoomListMouseDown(const QPoint &pos, Qt::MouseButton button);
    void DBGridRoomListClickCell(int row, int column);
    QString DBGridRoomListGridHint(int row, int column) const;
    void DBGridRoomListEnter();
    void DBGridRoomListExit();
    void ADOQueryRoomListAfterOpen();
    void ADOQueryRoomListAfterScroll();
    // What the program does with a double click or Enter on the grid.
    virtual void DBGridRoomListDblClickCell(int row, int column);
    virtual void DBGridRoomListKeyDown(int key);
    // Runs before the context menu opens: notes the room the menu is for;
    // the program's override calls it first, then sets its items.
    virtual void PopupMenuPopup();
    // The room the context menu was opened on: its actions act on it,
    // whatever reloads the board meanwhile.
    QString menuRoomCode() const { return m_menuRoom; }
    QString menuRoomName() const { return m_menuRoomName; }
    RoomState menuRoomState() const { return m_menuState; }

    // The board query's text and parameters for the current filters.
    QString boardSql(QVariantMap *params) const;
    // The hint of a room (by record number).
    QString hintOf(int record) const;

signals:
    void reloaded();

protected:
    TDModCore *dm() const { return m_dm; }
    void showDetails();
    void clearDetails();
    // The state counts and the day's openings.
    void refreshCounts();
    // Reloads the rooms with the current filters.
    void reloadRooms();

    TDModCore *m_dm;
    bool m_allRooms = true;     // the rooms shown are every enabled room
    int m_cell = 1;
    QString m_cellRoom;     // the room at the remembered cell
    bool m_opening = false;
    QStringList m_stateNames;
    QString m_menuRoom, m_menuRoomName;
    RoomState m_menuState = RoomState::Free;
};

} // namespace ktv::shared
