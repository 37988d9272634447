/*
 * Shows two colour swatches for each room state and stores a newly picked colour at once.
 * FormCreate reads the colour texts from the shared dataset and paints the swatches. A press
 * travels through eventFilter, which turns the swatch's list position into state and colour
 * column, to ShapeMouseDown, which paints and posts. Colours cross between screen and table
 * through colourText and colourOfText, which must stay inverse to each other.
 */
#include "config/FormRoomStateSet.h"
#include "database/RoomStates.h"
#include "platform/Application.h"
#include "platform/Db.h"
#include "platform/DataControls.h"
#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ktv::config {

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
// Indexed by state code, so the order must follow the codes and there must be an entry for each
// state below RoomStateCount.
const char *const kCaptions[] = {"  空房：", "  今日预定：", "  已带位：", "  已入客：", "  已入客(会员)：",
                                 "  申请转房：", "  申请买单：", "  正打单：", "  已买单,有余客：", "  维修房："};
} // namespace

// Each channel becomes two hex digits, padded with a zero: 255, 128, 0 gives "#ff8000", then
// "#FF8000". Alpha is not kept.
QString colourText(const QColor &c)
{
    return QStringLiteral("#%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Reads the digit pairs at positions 1, 3 and 5, so "#FF8000" gives 255, 128, 0. An empty or short
// text or a pair that is not hex throws UserError, which callers have to catch.
QColor colourOfText(const QString &text)
{
    const QString t = text.trimmed();
    bool r = false, g = false, b = false;
    const int red = t.mid(1, 2).toInt(&r, 16), green = t.mid(3, 2).toInt(&g, 16), blue = t.mid(5, 2).toInt(&b, 16);
    if (t.size() < 7 || !r || !g || !b) throw UserError(QStringLiteral("'%1' 不是有效的颜色值").arg(text));
    return QColor(red, green, blue);
}

TfrmRoomStateSet::TfrmRoomStateSet(QWidget *owner)
    : KDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_dm(DMod)
{
    setObjectName(S("TfrmRoomStateSet"));
    setWindowTitle(S("房台状态设置"));
    setFont(uiFont(10));
    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    for (int i = 0; i < 20; ++i) {
        auto *f = new QFrame(this);
        f->setObjectName(QStringLiteral("Shape%1").arg(i + 1));
        f->setFrameShape(QFrame::Box);
        f->setFixedSize(60, 22);
        // Without this the frame would not fill itself with the Window colour that paint() sets.
        f->setAutoFillBackground(true);
        f->setCursor(Qt::PointingHandCursor);
        // QFrame has no click signal, so presses are picked up in eventFilter.
        f->installEventFilter(this);
        swatches << f;
    }
    for (int state = 0; state < RoomStateCount; ++state) {
        auto *panel = new QLabel(S(kCaptions[state]), this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(state + 1));
        panel->setMinimumWidth(130);
        grid->addWidget(panel, state, 0);
        grid->addWidget(swatch(state, false), state, 1);
        grid->addWidget(swatch(state, true), state, 2);
    }
    root->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(S("确定"), this);
    ok->setObjectName(S("BitBtn1"));
    auto *cancel = new QPushButton(S("取消"), this);
    cancel->setObjectName(S("BitBtn2"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Has to come after the swatches are built, as it paints them.
    FormCreate();
}

void TfrmRoomStateSet::paint(QFrame *f, const QColor &c)
{
    QPalette p = f->palette();
    p.setColor(QPalette::Window, c);
    f->setPalette(p);
    // The property is what swatchColour reads back; palette and property must change together.
    f->setProperty("colour", c);
}

QColor TfrmRoomStateSet::swatchColour(int state, bool second) const
{
    const QFrame *f = swatch(state, second);
    // A swatch that was never painted has no such property and gives an invalid QColor, as does a
    // missing swatch.
    return f ? f->property("colour").value<QColor>() : QColor();
}

void TfrmRoomStateSet::FormCreate()
{
    Dataset *ds = m_dm->ADOQueryRoomState;
    try {
        ds->refresh();
        for (int state = 0; state < RoomStateCount; ++state)
            for (bool second : {false, true}) {
                // Finds the row by its state code, so the order of the rows does not matter; -1
                // means the state has no row, and its swatch is skipped.
                const int r = [&] {
                    for (int i = 0; i < ds->recordCount(); ++i)
                        if (ds->valueAt(i, S("房台状态代码")).toInt() == state) return i;
                    return -1;
                }();
                if (r < 0) continue;
                const QString field = second ? S("房台状态颜色1") : S("房台状态颜色");
                paint(swatch(state, second), colourOfText(ds->valueAt(r, field).toString()));
            }
    } catch (...) {
        showCaughtException();   // the swatches not painted yet stay unpainted
    }
}

bool TfrmRoomStateSet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // The cast pointer is only compared with the list; an object that is not a swatch gives -1
        // and goes on to the base class.
        const int i = int(swatches.indexOf(static_cast<QFrame *>(watched)));
        if (i >= 0) {
            // With ten states, position 13 gives state 3 and the second colour. This relies on
            // RoomStateCount being equal to the offset of 10 in swatch().
            ShapeMouseDown(i % RoomStateCount, i >= RoomStateCount);
            return true;
        }
    }
    return KDialog::eventFilter(watched, event);
}

void TfrmRoomStateSet::ShapeMouseDown(int state, bool second)
{
    QColorDialog dialog(swatchColour(state, second), this);
    dialog.setObjectName(S("ColorDialog1"));
    if (dlg::showModal(&dialog) != mrOk) return;
    const QColor c = dialog.currentColor();
    paint(swatch(state, second), c);
    Dataset *ds = m_dm->ADOQueryRoomState;
    const QString field = second ? S("房台状态颜色1") : S("房台状态颜色");
    try {
        if (!ds->locate(S("房台状态代码"), state)) return;
        ds->edit();
        ds->setValue(field, colourText(c));
        ds->post();
    } catch (...) {
        // Drops the refused edit first, so that the field read below is not the rejected colour.
        // The state is compared because the cursor may no longer stand on this row.
        ds->cancel();
        // The swatch shows what is stored (a refused save has read it again).
        if (!ds->isEmpty() && ds->field(S("房台状态代码")).asInt() == state)
            paint(swatch(state, second), colourOfText(ds->field(field).asString()));
        showCaughtException();
    }
}

} // namespace ktv::config
