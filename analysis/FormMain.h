#pragma once
// TfrmMain: the analysis program's main window, a full-screen menu of twenty
// icons, each guarded by the querier's right read afresh on every click,
// with the open day's running figures below, refreshed when the window
// becomes active and then every minute.
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace ktv::analysis {

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);

    QLabel *Label1;
    QListWidget *ListView;
    QLabel *LabelOpenRoomCount, *Label2, *Label3;
    QProgressBar *CGauge;
    QLabel *PanelVersion;
    QPushButton *BitBtn1;
    QTimer *Timer1;
    int RefreshCounter = 0;

    // Opens the window or outside call of a menu item by index (0 to 19).
    void OpenItem(int index);

public slots:
    void FormCreate();
    void FormActivate();
    void FormDeactivate();
    void Timer1Timer();
    void ListViewClick();
    void BitBtn1Click();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
};

} // namespace ktv::analysis
