/*
 * Builds the common pieces of a main window as free functions that hand back plain Qt widgets.
 * Each widget gets a parent on creation, so Qt deletes it with the window and callers must not
 * delete it themselves. The functions keep no state; the caller places the pieces, keeps the
 * pointers it needs and calls showClock whenever the time should be redrawn.
 */
#include "shared/MainWindowFrame.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ktv::shared {

// Call this once per window: setCentralWidget takes ownership and discards an earlier central
// widget, along with whatever was placed in its column.
QVBoxLayout *mainColumn(QMainWindow *window)
{
    auto *central = new QWidget(window);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    window->setCentralWidget(central);
    return layout;
}

QLabel *versionStrip(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("LabelVersion"));
    // A child widget does not paint its palette's window colour by itself; without this the dark
    // blue would not show behind the white text.
    label->setAutoFillBackground(true);
    label->setContentsMargins(8, 2, 8, 2);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor(0x1F, 0x3A, 0x68));
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
    return label;
}

QWidget *topBar(QWidget *parent, QHBoxLayout **row)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("PanelTopBar"));
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, QColor(0xE4, 0xEC, 0xF7));
    bar->setPalette(p);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 2, 8, 2);
    // A caller that does not need the row may pass null.
    if (row) *row = layout;
    return bar;
}

QToolBar *buttonBar(QWidget *parent, const QString &name)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(name);
    bar->setIconSize(QSize(32, 32));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return bar;
}

QToolButton *addBarButton(QToolBar *bar, const char *name, const QString &caption, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setAutoRaise(true);
    // Widgets added through addWidget do not take over the toolbar's button style, so it is set on
    // each button again.
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumWidth(64);
    bar->addWidget(b);
    return b;
}

// Both labels are children of the panel and stay empty until showClock first runs.
ClockLabels clockPanel(QWidget *parent)
{
    ClockLabels c;
    c.panel = new QWidget(parent);
    c.panel->setObjectName(QStringLiteral("PanelClock"));
    auto *layout = new QVBoxLayout(c.panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    c.clock = new QLabel(c.panel);
    c.clock->setObjectName(QStringLiteral("LabelClock"));
    QFont clockFont(QStringLiteral("Arial"));
    clockFont.setBold(true);
    clockFont.setPixelSize(24);
    c.clock->setFont(clockFont);
    c.date = new QLabel(c.panel);
    c.date->setObjectName(QStringLiteral("LabelDate"));
    QFont dateFont = uiFont(9, true);
    dateFont.setFamilies(QStringList{QStringLiteral("Arial")} + cjkFontFamilies());
    // The pixel size replaces the point size given to uiFont above. Arial comes first for the
    // digits, with the CJK families behind it for characters Arial lacks.
    dateFont.setPixelSize(12);
    c.date->setFont(dateFont);
    for (QLabel *l : {c.clock, c.date}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(l);
    }
    return c;
}

void showClock(const ClockLabels &clock, const QString &separator)
{
    // The time is read once for both labels, so around midnight 23:59:59 cannot appear beside the
    // next day's date.
    const QDateTime now = Clock::now();
    clock.clock->setText(now.time().toString(QStringLiteral("HH:mm:ss")));
    clock.date->setText(QLocale().toString(now.date(), QLocale::ShortFormat) + separator
                        + QLocale().toString(now.date(), QStringLiteral("dddd")));
}

} // namespace ktv::shared
