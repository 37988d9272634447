#pragma once
// TfrmMoveRoom: the move, merge and swap dialog of a room, which the
// cashier and reception programs open. It chooses the destination, checks
// it against the whole rule of the chosen way and runs the way's procedure.
#include "platform/Dialogs.h"
#include "shared/FormSelectRoom.h"
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace ktv::shared {

class TDModCore;

// A box with its list always open: the text may be typed or taken from the
// list below it.
class TSimpleComboBox : public QWidget {
    Q_OBJECT
public:
    explicit TSimpleComboBox(QWidget *parent = nullptr);
    QLineEdit *Edit;
    QListWidget *List;
    QString text() const { return Edit->text(); }
    void setText(const QString &t) { Edit->setText(t); }
    void clear();
    QStringList items() const;
signals:
    // The typing was left (focus out or Enter).
    void exited();
};

class TfrmMoveRoom : public KDialog {
    Q_OBJECT
public:
    TfrmMoveRoom(QWidget *owner, const QString &roomName, const QString &roomCode, TDModCore *dm = nullptr);
    ~TfrmMoveRoom() override;

    QLabel *Label1, *Label2, *Label3;
    QComboBox *CBoxType;
    QComboBox *CBoxSource;
    QToolButton *BtnSelectRoom;
    TSimpleComboBox *CBoxDest;
    QToolButton *SpeedButton1;
    QGroupBox *GroupBox1;
    QLabel *LabelTransferDesp;
    QPushButton *BtnOK;
    QPushButton *BitBtn2;

    // The chosen way: 0 move, 1 merge, 2 swap.
    int Way = 0;
    QString SourceCode, SourceName;
    bool SourceInstantPay = false;
    // After a completed operation.
    QString DestCode;

    // The rooms the current way takes as its destination.
    TRoomFilter destinationFilter() const;
    // The confirmation question of the current way for the boxes' texts.
    QString confirmationText() const;
    // The colour of the destination list for a way.
    static QColor listColor(int way);

public slots:
    void FormCreate();
    void CBoxTypeChange();
    void SpeedButton1Click();
    void CBoxDestExit();
    void BtnOKClick();

private:
    void fillDestinations();
    // The typed or chosen destination code: characters 1 to 6 of the box.
    QString destinationCode() const;
    TDModCore *m_dm;
};

// Moves, merges or swaps the party of a room; returns the modal result (1
// when something was carried out).
int showMoveRoomScreen(const QString &roomName, const QString &roomCode);

} // namespace ktv::shared
