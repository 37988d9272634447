#pragma once
// The parts every program's borderless main window is framed with: the
// version strip along the top, the light top bar beneath it, a toolbar of
// picture buttons with their captions under them, and the clock.
#include <QStyle>

class QHBoxLayout;
class QLabel;
class QMainWindow;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace ktv::shared {

// The window's central area: one column without margins or spacing.
QVBoxLayout *mainColumn(QMainWindow *window);
// The version strip: white text on dark blue ("LabelVersion").
QLabel *versionStrip(QWidget *parent);
// The top bar ("PanelTopBar"); its row is given back in *row.
QWidget *topBar(QWidget *parent, QHBoxLayout **row);
// A toolbar of picture buttons; addBarButton adds one by name.
QToolBar *buttonBar(QWidget *parent, const QString &name);
QToolButton *addBarButton(QToolBar *bar, const char *name, const QString &caption, QStyle::StandardPixmap icon);

// The clock ("PanelClock" with "LabelClock" and "LabelDate").
struct ClockLabels {
    QWidget *panel;
    QLabel *clock;
    QLabel *date;
};
ClockLabels clockPanel(QWidget *parent);
// Shows the time "HH:mm:ss" and the short date, `separator` and the weekday.
void showClock(const ClockLabels &clock, const QString &separator);

} // namespace ktv::shared
