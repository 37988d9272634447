#pragma once
// The cashier's room board: the shared board with the cashier's context
// menu (open, move, continue, second opening, minimum-charge collection,
// order, supplementary items, set free, repair) and the double click or
// Enter that opens a room's work.
#include "shared/FormChildRoomList.h"
#include "platform/Money.h"
#include "platform/Outcome.h"
#include "shared/RoomTypes.h"
#include <QAction>

namespace ktv::cashier {
using namespace ktv::shared;

class TDMod;

// The minimum charge still to collect in advance on an instant-pay table.
struct MinimumCollection {
    enum Step { Collect, AlreadyCovered } step = Collect;
    int paid = 0;          // d: whole yuan paid that do not count towards the minimum
    int amount = 0;        // a: whole yuan to collect
    Outcome outcome;       // refused when the payments cannot be valued
};
// P1 (the bill's payment lines at their exchange rates, exact to the cent,
// cut to whole yuan) less P2 (paid instant-pay lines that do not count
// towards the minimum) decides what is still due of the minimum m. A
// payment line without a usable rate refuses: nothing is collected on a
// guess.
MinimumCollection minimumToCollect(const QSqlDatabase &db, const TRoomInfo &room);
// What is still due of the room's minimum m once `paid` whole yuan count
// toward it: not collected (0) and paid at least m, or a top-up (2) with
// less than 1 left, is covered; else m, less what was paid.
MinimumCollection minimumDue(const TRoomInfo &room, int paid);
// The same with the bill's paid instant-pay lines that count toward the
// minimum (no gifts, none cancelled), cut to whole yuan, as paid.
MinimumCollection minimumFromCountedLines(const QSqlDatabase &db, const TRoomInfo &room);
// Marks the room's minimum charge collected (已收取最低消费 = 1), only from
// the value `from` (0 or 2) the collection was worked out on; false with a
// reason when another station collected meanwhile.
bool markMinimumCollected(const QSqlDatabase &db, const QString &roomCode, int from, QString *reason = nullptr);
// Opens the payment dialog for the amount on the room's bill; its
// confirmation marks the minimum collected in the transaction of the
// payment lines. Returns the modal result.
int collectMinimum(QWidget *owner, const TRoomInfo &room, int amount);

class TfrmRoomListCashier : public TfrmRoomList {
    Q_OBJECT
public:
    explicit TfrmRoomListCashier(QWidget *owner = nullptr, TDMod *dm = nullptr);

    QAction *O1, *N3, *N12, *N8, *N10, *O2, *P1, *N4, *M1;

    void PopupMenuPopup() override;
    void DBGridRoomListDblClickCell(int row, int column) override;
    void DBGridRoomListKeyDown(int key) override;

public slots:
    void O1Click();
    void N3Click();
    void N12Click();
    void N8Click();
    void N10Click();
    void O2Click();
    void P1Click();
    void N4Click();
    void M1Click();

private:
    void openRoomWork(const QString &roomCode, bool doubleClick);
    void runAccountTotal(const QString &accountNo, const QString &roomCode);
    TDMod *m_cdm;
};

} // namespace ktv::cashier
