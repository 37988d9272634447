#pragma once
// The reception's room board: the shared board with the host desk's context
// menu (reserve or cancel a reservation, move a reservation, guide the
// guests in, open, move, second opening, set free, repair, view the
// reservation) and the double click or Enter that opens a room's bill view.
#include "shared/FormChildRoomList.h"
#include <QAction>

namespace ktv::reception {
using namespace ktv::shared;

class TDMod;

class TfrmRoomListReception : public TfrmRoomList {
    Q_OBJECT
public:
    explicit TfrmRoomListReception(QWidget *owner = nullptr, TDMod *dm = nullptr);

    QAction *S1, *N7, *N1, *O1, *N3, *N10, *N4, *M1, *S2;

    void PopupMenuPopup() override;
    void DBGridRoomListDblClickCell(int row, int column) override;
    void DBGridRoomListKeyDown(int key) override;

public slots:
    void S1Click();
    void N7Click();
    void N1Click();
    void O1Click();
    void N3Click();
    void N10Click();
    void N4Click();
    void M1Click();
    void S2Click();

private:
    TDMod *m_rdm;
};

} // namespace ktv::reception
