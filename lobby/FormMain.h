#pragma once
// TfrmMain: the lobby terminal's start screen. It waits for an operator: in
// click mode a touch of the picture opens the logon, in card mode a staff
// card laid on the reader opens it with the user chosen. The room grid
// follows a logon; in card mode taking the card away (or laying another
// one on the reader) ends the turn: the order query, the ordering screen
// (dropping its pending lines) and the grid or the logon close.
#include "lobby/DataModule.h"
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ktv::lobby {

class TfrmLogon;
class TfrmRoomList;

// A picture or an area that reports clicks and double clicks.
class TouchArea : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();
    void doubleClicked();
protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
};

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(TDMod *dm = nullptr, QWidget *parent = nullptr);

    TouchArea *Image2;       // the start picture
    QLabel *Label2;          // the title
    TouchArea *Label1;       // the bottom-left corner that ends the program
    QLabel *PanelVersion;
    QTimer *Timer;           // card logon, 500 ms
    QTimer *Timer2;          // card presence, 1000 ms

    // The logon dialog and the room grid while they are open.
    QPointer<TfrmLogon> frmLogon;
    QPointer<TfrmRoomList> frmRoomList;

    void FormCreate();
    void Image2Click();
    void TimerTimer();
    void Timer2Timer();
    void Label1DblClick();

    // The card whose turn it is (card mode, from its logon to the end of the turn).
    bool cardTurn() const { return m_cardTurn; }

private:
    // Shows the logon dialog modally; true when an operator logged on.
    bool runLogon(TfrmLogon &logon);
    void runRoomList();
    TDMod *m_dm;
    bool m_cardTurn = false;
    QString m_cardNo;
    quint32 m_cardSerial = 0;
};

} // namespace ktv::lobby
