#pragma once
// TfrmSelectRoom: the room picker. Shows the enabled rooms as tiles,
// narrowed by the caller's filter and by the area and type boxes, and
// returns the chosen room.
#include "platform/Dialogs.h"
#include "shared/FormChildRoomList.h"
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <optional>

namespace ktv::shared {

class TDModCore;

// The caller's conditions on the rooms offered; every value is bound as a
// parameter, and they hold whatever area or type is chosen.
struct TRoomFilter {
    RoomStates states;                  // only these states (none: any)
    std::optional<bool> instantPay;     // only instant-pay tables (true) or only rooms (false)
    QString excludeRoomCode = {};       // never this room
    // Only rooms whose area or type description begins with these texts
    // (empty: any); rows of V_RoomStateDisplay only.
    QString areaPrefix = {}, typePrefix = {};
};

// The filter as " AND ..." conditions on a row of T_房台库 or (with area
// or type prefixes) V_RoomStateDisplay, its values bound in params.
QString roomFilterConditions(const TRoomFilter &filter, QVariantMap *params);

class TfrmSelectRoom : public KDialog {
    Q_OBJECT
public:
    TfrmSelectRoom(QWidget *owner, const TRoomFilter &filter = TRoomFilter(), TDModCore *dm = nullptr);

    Dataset *ADOQueryRoomList;
    TRoomTileModel *RoomModel;
    TRoomGrid *DBGridRoomList;
    QLabel *Label1;
    QComboBox *CBox_RoomType;
    QLabel *Label2;
    QComboBox *CBox_RoomPlace;
    QPushButton *BtnOK;
    QPushButton *BitBtn1;

    // Valid after modal result 1.
    QString RoomName;
    QString RoomCode;

    TRoomFilter filter() const { return m_filter; }
    // The picker's query for the current boxes.
    QString roomSql(QVariantMap *params) const;

public slots:
    void FormCreate();
    void CBox_RoomTypeChange();
    void BtnOKClick();

private:
    void load();
    TDModCore *m_dm;
    TRoomFilter m_filter;
    bool m_filling = false;
};

} // namespace ktv::shared
