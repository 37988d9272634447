// Every program's top-level windows and dialogs on a 1024 × 768 screen: each
// fits the screen, and no grid header is cut short ("…") or pushed out of
// its grid. The offscreen platform is given a 1024 × 768 screen.
#include "analysis/DataModule.h"
#include "analysis/FormDBTools.h"
#include "analysis/FormMain.h"
#include "analysis/FormCalletMgr.h"
#include "analysis/FormQueryAccountUnit.h"
#include "analysis/FormQueryBusinessSum.h"
#include "analysis/FormQueryCancelMenu.h"
#include "analysis/FormQueryConsume.h"
#include "analysis/FormQueryEmpOrder.h"
#include "analysis/FormQueryLargessAgio.h"
#include "analysis/FormQueryMakeMenu.h"
#include "analysis/FormQueryMemConsume.h"
#include "analysis/FormQueryPatch.h"
#include "analysis/FormQueryQD_GZ.h"
#include "analysis/FormQuerySchedRoom.h"
#include "analysis/FormQuerySendBackMenu.h"
#include "analysis/FormQueryTaking.h"
#include "analysis/FormQueryUnitMoveRoom.h"
#include "analysis/FormRoomStateNow.h"
#include "analysis/FormUpMoney.h"
#include "cashier/DataModule.h"
#include "cashier/FormAccountMagr.h"
#include "cashier/FormChildRoomListCashier.h"
#include "cashier/FormInstantPay.h"
#include "cashier/FormInstantPayMoney.h"
#include "cashier/FormInstantSPrintPayBill.h"
#include "cashier/FormMain.h"
#include "cashier/FormMemCardInfo.h"
#include "cashier/FormMemCardMgr.h"
#include "cashier/FormMemberCardSellDetail.h"
#include "cashier/FormMemberInfo.h"
#include "cashier/FormOrderDish_Bar.h"
#include "cashier/FormPatchBill.h"
#include "cashier/FormPayType.h"
#include "cashier/FormPosMenuToLib.h"
#include "cashier/FormQRPrintAccountUnit1.h"
#include "cashier/FormReport_DaySum.h"
#include "config/DataModule.h"
#include "config/FormAutoOrderPlanSet.h"
#include "config/FormCCHeadTop.h"
#include "config/FormConsumeLargessConditionSet.h"
#include "config/FormConsumeLargessSet.h"
#include "config/FormGroupMealPlanEdit.h"
#include "config/FormGroupMealSet.h"
#include "config/FormLargessPlanSet.h"
#include "config/FormMain.h"
#include "config/FormMakeICCard.h"
#include "config/FormMakeMenuDept.h"
#include "config/FormMenuSelect.h"
#include "config/FormMenuSet.h"
#include "config/FormMenuTypeSet.h"
#include "config/FormMenuTypeTotalClass.h"
#include "config/FormMoneySet.h"
#include "config/FormOperUserSet.h"
#include "config/FormPayType.h"
#include "config/FormRegAccountCorp.h"
#include "config/FormRoomAutoOpenCancel.h"
#include "config/FormRoomClassSet.h"
#include "config/FormRoomPlace.h"
#include "config/FormRoomSet.h"
#include "config/FormRoomStateSet.h"
#include "config/FormSelectUser.h"
#include "config/FormStartEndTimeSet.h"
#include "config/FormSysParameter.h"
#include "config/FormTimePriceSet.h"
#include "config/FormULCSet.h"
#include "config/FormUpMoneyDeptSet.h"
#include "config/FormUpMoneyManSet.h"
#include "config/FromMemberCardClass.h"
#include "database/procs/RoomProcs.h"
#include "dayinit/FormMain.h"
#include "dispatch/DataModule.h"
#include "dispatch/FormCancelOrderMenuQuery.h"
#include "dispatch/FormMain.h"
#include "dispatch/FormOption.h"
#include "dispatch/FormQuery.h"
#include "dispatch/FormStopLock.h"
#include "lobby/DataModule.h"
#include "lobby/FormLogon.h"
#include "lobby/FormMain.h"
#include "lobby/FormOrderQuery.h"
#include "lobby/FormRoomList.h"
#include "lobby/TouchSizes.h"
#include "platform/Dialogs.h"
#include <QMessageBox>
#include "personnel/DataModule.h"
#include "personnel/FormFind.h"
#include "personnel/FormMain.h"
#include "personnel/FormPersonnelEdit.h"
#include "personnel/FormPersonnelLib.h"
#include "personnel/FormSelMonth.h"
#include "personnel/FormSelectEngage.h"
#include "personnel/frmOptionSet.h"
#include "reception/DataModule.h"
#include "reception/FormAccountMagr.h"
#include "reception/FormChildRoomListReception.h"
#include "reception/FormEscape.h"
#include "reception/FormEscapeEdit.h"
#include "reception/FormMain.h"
#include "reception/FormMemberInfo.h"
#include "reception/FormSchedule.h"
#include "reception/FormScheduleEdit.h"
#include "reception/FormScheduleRoomList.h"
#include "shared/FormChildRoomList.h"
#include "shared/FormInput.h"
#include "shared/FormLogon.h"
#include "shared/FormMoveRoom.h"
#include "shared/FormOrderDish.h"
#include "shared/FormProgress.h"
#include "shared/FormProperties.h"
#include "shared/FormSelectGroupMenu.h"
#include "shared/FormQInputRoomID.h"
#include "shared/FormSelectMan.h"
#include "shared/FormSelectRoom.h"
#include "platform/Application.h"
#include "platform/DataControls.h"
#include "platform/report/ReportPreview.h"
#include "tests/support/ChartTexts.h"
#include "tests/support/TestVenue.h"
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

using namespace ktv;

namespace {
// Chinese table names, column names and captions are written as UTF-8 literals. Decoding them as
// Latin-1 would turn each byte into a character of its own, and neither the SQL nor the captions
// would match.
QString S(const char *s) { return QString::fromUtf8(s); }

// The same figures stand in the screen description that main() writes, and initTestCase() compares
// the two. A change here needs the same change there.
constexpr QSize kScreen(1024, 768);

// Chooses the data module that fitsTheScreen() sets up before it makes the window. DayClose gets
// none, and its pages attach to the test connection themselves.
enum class Program { Cashier, Reception, Config, Dispatch, Lobby, Analysis, Personnel, DayClose };

// How the program shows the window: its main windows open maximized or full screen.
enum class Shown { Normal, Maximized, FullScreen };

// A recipe for one window, not the window itself. The maker runs when its test row does, because
// the forms need the data module, the open room and the bill, which do not exist when the program
// starts.
struct Case {
    Program program;
    // Must return a new widget without an owner: the caller puts it in a unique_ptr and deletes it
    // at the end of the row.
    std::function<QWidget *()> make;
    Shown shown = Shown::Normal;
};
// The table is filled once by initTestCase() and then read by name. A name is also the test row's
// name and the picture's file name. Looking up an unknown name with [] adds an empty case, and
// calling its maker throws, so names used in the lobby test must match the registered ones
// exactly.
QHash<QString, Case> &cases()
{
    static QHash<QString, Case> c;
    return c;
}

// The room the bill windows are opened on, and its bill.
QString g_room, g_roomName, g_bill;
// The test database's connection, for windows that attach to it themselves.
QString g_connection;

// The colour most of a rectangle of the picture shows: what text there stands on.
QColor backgroundIn(const QImage &shot, const QRect &r)
{
    // Counts the sampled pixels by colour and returns the most frequent one. Text covers less of a
    // label than its ground does, so the winner is normally the ground. With no pixels to count
    // the result is black.
    QHash<QRgb, int> count;
    // Clipping to the picture keeps pixel() within its valid coordinates when a label reaches past
    // the window's edge.
    const QRect in = r.intersected(shot.rect());
    // Taking every second pixel both ways reads about a quarter of them: a 120 × 24 label needs 60
    // × 12 = 720 samples instead of 2880. bottom() and right() are the last pixels inside the
    // rectangle, hence the <=.
    for (int y = in.top(); y <= in.bottom(); y += 2)
        for (int x = in.left(); x <= in.right(); x += 2) ++count[shot.pixel(x, y)];
    QRgb most = 0;
    // Starting below zero lets the first colour win whatever its count.
    int n = -1;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > n) most = it.key(), n = it.value();
    return QColor::fromRgb(most);
}

// The contrast ratio of two colours (1 = the same, 21 = black on white).
double contrast(const QColor &a, const QColor &b)
{
    // Relative luminance: each channel is first made linear, then weighted by how bright the eye
    // finds it, green most and blue least. The weights add up to 1, so white gives 1 and black 0.
    const auto lum = [](const QColor &c) {
        const auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    const double la = lum(a), lb = lum(b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the result
    // is at least 1. The 0.05 keeps the division defined for black: white on black gives 1.05 /
    // 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Why a window does not fit 1024 × 768, or its headers are cut ("" when all is well).
QStringList faultsOf(QWidget *w)
{
    // Collects the faults instead of stopping at the first, so one run names everything wrong with
    // a window. The window must be shown and its events processed beforehand, since the checks
    // read laid-out sizes. Widgets hidden inside the window, such as those on a page not in front,
    // are passed over by isVisibleTo().
    QStringList faults;
    for (QChartView *chart : w->findChildren<QChartView *>())
        if (chart->isVisibleTo(w))
            for (const QString &t : test::cutTexts(chart)) faults << QStringLiteral("chart %1 text \"%2\" cut").arg(chart->objectName(), t);
    // The frame counts towards the size, because a title bar and borders take screen space too.
    // expandedTo() takes the larger figure for width and height separately.
    const QSize size = w->frameGeometry().size().expandedTo(w->size());
    if (size.width() > kScreen.width() || size.height() > kScreen.height())
        faults << QStringLiteral("window %1 × %2").arg(size.width()).arg(size.height());
    // Judged apart from the current size: a window whose minimum exceeds the screen cannot be
    // shrunk to fit, and this message names that cause.
    const QSize least = w->minimumSize();
    if (least.width() > kScreen.width() || least.height() > kScreen.height())
        faults << QStringLiteral("minimum size %1 × %2").arg(least.width()).arg(least.height());

    for (QHeaderView *h : w->findChildren<QHeaderView *>()) {
        // Row headers are vertical and carry no column captions, and a header without a model has
        // no text to measure.
        if (h->orientation() != Qt::Horizontal || !h->isVisibleTo(w) || !h->model()) continue;
        auto *view = qobject_cast<QAbstractItemView *>(h->parentWidget());
        if (!view || !view->isVisibleTo(w)) continue;
        // The style leaves this margin on both sides of a caption, so a caption needs its text
        // width plus twice the margin.
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        const QFontMetrics fm(h->font());
        // Columns past the grid's right edge are a fault when the screen
        // had room to show them: the window should have opened wider.
        const int room = view->viewport()->width();
        // How many pixels the columns together exceed the visible part of the grid. Zero or less
        // means that they fit.
        const int overflow = h->length() - room;
        // A window under 992 px wide (1024 less 32) could have opened wider. With columns of 700
        // px in a 640 px viewport, an 800 px window is at fault, while a 1000 px one goes on to
        // the next test.
        bool couldShow = overflow > 0 && w->width() < kScreen.width() - 32;
        // ... or when the grid itself had room for every column at the width
        // its caption and its values ask for.
        if (overflow > 0 && !couldShow) {
            // Adds up the narrowest widths that still show each caption and its values. If the sum
            // fits the viewport, the columns were simply set too wide: 950 px of columns in 900 px
            // is a fault when 850 px would do, but accepted as a scrolling grid when 920 px are
            // needed.
            int least = 0;
            for (int i = 0; i < h->count(); ++i)
                if (!h->isSectionHidden(i))
                    least += std::max(h->sectionSizeHint(i), view->sizeHintForColumn(i));
            couldShow = least <= room;
        }
        for (int i = 0; i < h->count(); ++i) {
            // A column of zero width counts as hidden, not as cut.
            if (h->isSectionHidden(i) || h->sectionSize(i) == 0) continue;
            const QString text = h->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            if (text.trimmed().isEmpty()) continue;
            const QString where = view->objectName() + QLatin1Char('.') + text;
            // The limit includes the margins, but the message gives the bare text width. With a 60
            // px caption and a 4 px margin, a 66 px column is reported as "66 px for 60", because
            // it needs 68.
            if (h->sectionSize(i) < fm.horizontalAdvance(text) + 2 * margin)
                faults << QStringLiteral("%1 cut (%2 px for %3)").arg(where).arg(h->sectionSize(i)).arg(fm.horizontalAdvance(text));
            // Positions are measured from the start of the header's contents, so a scrolled grid
            // gives the same answer. One pixel past the edge is tolerated.
            if (couldShow && h->sectionPosition(i) + h->sectionSize(i) > room + 1)
                faults << QStringLiteral("%1 outside its grid (ends at %2 of %3)").arg(where).arg(h->sectionPosition(i) + h->sectionSize(i)).arg(room);
        }
    }
    // What the first rows of a grid show is not cut short either.
    for (QTableView *view : w->findChildren<QTableView *>()) {
        if (!view->isVisibleTo(w) || !view->model()) continue;
        QAbstractItemModel *m = view->model();
        const QFontMetrics fm(view->font());
        // The item delegate leaves this margin on each side of a cell's text, so it is counted
        // twice below, like the header's margin.
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        // Five rows are enough to show a column too narrow for its kind of value, and they keep a
        // long list from slowing the run. An empty grid passes.
        for (int r = 0; r < qMin(m->rowCount(), 5); ++r)
            for (int c = 0; c < m->columnCount(); ++c) {
                if (view->isColumnHidden(c) || view->columnWidth(c) == 0) continue;
                const QString text = m->index(r, c).data().toString();
                // A cell with an icon is passed over: the icon takes part of the width, and the
                // sum below counts text only.
                if (text.isEmpty() || m->index(r, c).data(Qt::DecorationRole).isValid()) continue;
                const QString head = m->headerData(c, Qt::Horizontal).toString();
                if (view->columnWidth(c) < fm.horizontalAdvance(text) + 2 * margin)
                    faults << QStringLiteral("%1.%2 row %3 \"%4\" cut (%5 px for %6)")
                                  .arg(view->objectName(), head).arg(r).arg(text).arg(view->columnWidth(c))
                                  .arg(fm.horizontalAdvance(text) + 2 * margin);
            }
    }
    // A password box shows as many characters as it takes.
    for (QLineEdit *e : w->findChildren<QLineEdit *>()) {
        // A box without a limit of its own has QLineEdit's default maximum length of 32767, which
        // no box could show, so only limits up to 32 are tested.
        if (!e->isVisibleTo(w) || e->echoMode() != QLineEdit::Password || e->maxLength() > 32) continue;
        const QChar mask(e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, e));
        // Measured with the mask character the style really draws, repeated to the maximum length,
        // plus 8 px for the edges. With a mask 7 px wide and a limit of 6 characters, the box
        // needs 6 × 7 + 8 = 50 px.
        const int need = e->fontMetrics().horizontalAdvance(QString(e->maxLength(), mask)) + 8;
        if (e->width() < need)
            faults << QStringLiteral("password box %1 %2 px for %3 characters (%4 px)").arg(e->objectName()).arg(e->width()).arg(e->maxLength()).arg(need);
    }
    // Taken once for all labels, since drawing the whole window is the costly part. Widget
    // coordinates can serve as pixel coordinates because main() sets the screen's device pixel
    // ratio to 1.
    const QImage shot = w->grab().toImage();
    for (QLabel *l : w->findChildren<QLabel *>()) {
        // The text of a label set to rich text contains its tags, so measuring it as plain text
        // would give a wrong width.
        if (!l->isVisibleTo(w) || l->text().isEmpty() || l->textFormat() == Qt::RichText) continue;
        if (!l->pixmap().isNull()) continue;
        // Shortcut marks are left out of the width. text() returns a copy, so the label itself
        // keeps its ampersands.
        const int need = l->fontMetrics().horizontalAdvance(l->text().remove(QLatin1Char('&')));
        // Only labels on a single line are measured. Wrapped text or text with line breaks may be
        // wider in total than the label and still show whole. One pixel is allowed for rounding.
        if (!l->wordWrap() && l->contentsRect().width() + 1 < need && l->text().indexOf(QLatin1Char('\n')) < 0)
            faults << QStringLiteral("label %1 \"%2\" cut (%3 px for %4)").arg(l->objectName(), l->text()).arg(l->contentsRect().width()).arg(need);
        // A label drawn under another of the same text is its shadow, not read by itself.
        bool shadow = false;
        // The children of a widget are listed in stacking order, the topmost last, so only
        // siblings after this label can be drawn over it.
        const QObjectList siblings = l->parentWidget()->children();
        for (QObject *o : siblings.mid(siblings.indexOf(l) + 1))
            if (auto *above = qobject_cast<QLabel *>(o); above && above->isVisibleTo(w) && above->text() == l->text()
                && above->geometry().intersects(l->geometry()))
                shadow = true;
        // The part of the label that its parents and the widgets above leave uncovered. If nothing
        // is left there is no background to sample, and the contrast test is skipped. Disabled
        // labels are skipped as well, being greyed on purpose by the style.
        const QRect seen = l->visibleRegion().boundingRect();
        if (l->isEnabled() && !seen.isEmpty() && !shadow) {
            const QRect r(l->mapTo(w, seen.topLeft()), seen.size());
            // The text colour comes from the label's palette, but the ground is read from the
            // picture, because it may be painted by a parent, an image or a style sheet that the
            // palette knows nothing about.
            const double ratio = contrast(l->palette().color(l->foregroundRole()), backgroundIn(shot, r));
            if (ratio < 2.5)
                faults << QStringLiteral("label %1 \"%2\" hard to read (contrast %3)").arg(l->objectName(), l->text()).arg(ratio, 0, 'f', 1);
        }
    }
    // Boxes wide enough for what they hold: a line edit (also the one inside
    // a date, number or editable list box) and a drop-down list's choice.
    for (QLineEdit *e : w->findChildren<QLineEdit *>()) {
        // Password boxes were measured above by their limit, so only boxes that show their text as
        // typed are looked at here.
        if (!e->isVisibleTo(w) || e->text().isEmpty() || e->echoMode() != QLineEdit::Normal) continue;
        const QMargins m = e->textMargins();
        const int room = e->contentsRect().width() - m.left() - m.right() - 4;   // the edit's own 2 px each side
        const int need = e->fontMetrics().horizontalAdvance(e->displayText());
        if (room < need) {
            // The edit inside a date, number or list box is an internal part with a name of no use
            // to the reader, so the message names the box around it.
            QWidget *box = qobject_cast<QAbstractSpinBox *>(e->parentWidget()) || qobject_cast<QComboBox *>(e->parentWidget()) ? e->parentWidget() : e;
            faults << QStringLiteral("box %1 \"%2\" cut (%3 px for %4)").arg(box->objectName(), e->displayText()).arg(room).arg(need);
        }
    }
    // A drop-down list shows any of its choices whole once chosen.
    for (QComboBox *c : w->findChildren<QComboBox *>()) {
        // An editable list box contains a line edit, which the loop above has already measured.
        if (!c->isVisibleTo(w) || c->isEditable()) continue;
        QStyleOptionComboBox opt;
        // The style works out the text field from an option. The combo box's own method for
        // filling one is protected, so it is built here from the widget's size, state and font.
        // The resulting field leaves out the frame and the arrow.
        opt.initFrom(c);
        opt.editable = false;
        const int room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
        for (int i = 0; i < c->count(); ++i) {
            const int need = c->fontMetrics().horizontalAdvance(c->itemText(i));
            if (room < need) {
                faults << QStringLiteral("box %1 \"%2\" cut (%3 px for %4)").arg(c->objectName(), c->itemText(i)).arg(room).arg(need);
                // One choice that does not fit is enough to report the box, and the other choices
                // would only repeat the same cause.
                break;
            }
        }
    }
    return faults;
}

// A main window's room area (the whole screen but the main window's bars)
// holding the board, with the open room clicked.
QWidget *boardHost(shared::TfrmRoomList *board)
{
    // Has no parent, so the caller owns it. The board is made without a parent too and passes to
    // the host when it is added to the layout, so deleting the host deletes both.
    auto *host = new QWidget(nullptr, Qt::FramelessWindowHint);   // as the main windows are
    auto *l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    board->TitleStrip->hide();
    l->addWidget(board);
    // Leaves 1024 × 608 for the board, with 160 px kept for the bars.
    host->resize(kScreen.width(), kScreen.height() - 160);
    host->show();
    // The grid's item rectangles are known only after the layout has run. Without this the click
    // below would be aimed at an outdated position.
    QCoreApplication::processEvents();
    // The room's code leads to its record, and the record to its cell in the grid, so the click
    // lands on the open room wherever the board places it.
    const QModelIndex i = board->RoomModel->indexOfRecord(board->RoomModel->recordOfCode(g_room));
    QTest::mousePress(board->DBGridRoomList->viewport(), Qt::LeftButton, {}, board->DBGridRoomList->visualRect(i).center());
    return host;
}

// What a finger cannot hit well on a window: buttons under the touch size
// either way or partly outside the window, low drop-downs, password boxes
// and tree rows.
QStringList smallTargets(QWidget *top)
{
    // Returns one line for each target found too small, and an empty list when all is well.
    // lobby::TouchHeight serves as the least width as well as the least height.
    QStringList found;
    for (QAbstractButton *b : top->findChildren<QAbstractButton *>()) {
        // The corner button of a table is a direct child of the view, which is how it is told
        // apart from the window's own buttons.
        if (!b->isVisibleTo(top) || qobject_cast<QAbstractItemView *>(b->parentWidget())) continue;   // a grid's corner button
        if (b->window() != top) continue;   // a window opened over it is looked at by itself
        const QRect r(b->mapTo(top, QPoint(0, 0)), b->size());
        // Another control laid over it hides a part of it.
        bool covered = false;
        // Parents and children of the button overlap it by nature and are left out. Any other
        // visible widget of the window that touches the button's rectangle counts as covering it.
        // Only rectangles are compared, not which of the two lies on top.
        for (QWidget *o : top->findChildren<QWidget *>())
            if (o != b && o->isVisibleTo(top) && o->window() == top && !o->isAncestorOf(b) && !b->isAncestorOf(o)
                && QRect(o->mapTo(top, QPoint(0, 0)), o->size()).intersects(r))
                covered = true;
        if (b->height() < lobby::TouchHeight || b->width() < lobby::TouchHeight || !top->rect().contains(r) || covered)
            found << QStringLiteral("%1 \"%2\" %3 × %4 at %5,%6")
                         .arg(b->objectName(), b->text())
                         .arg(b->width())
                         .arg(b->height())
                         .arg(r.x())
                         .arg(r.y());
    }
    // Drop-downs and password boxes are touched too, and so are tree rows.
    for (QWidget *box : top->findChildren<QWidget *>()) {
        if (!box->isVisibleTo(top) || box->window() != top) continue;
        auto *edit = qobject_cast<QLineEdit *>(box);
        // Of the line edits only password boxes are judged, while drop-downs are judged whether
        // editable or not.
        if (!qobject_cast<QComboBox *>(box) && !(edit && edit->echoMode() == QLineEdit::Password)) continue;
        if (box->height() < lobby::TouchHeight) found << QStringLiteral("%1 %2 px high").arg(box->objectName()).arg(box->height());
    }
    for (QTreeView *tree : top->findChildren<QTreeView *>()) {
        // An empty tree has no row to measure and is passed over.
        if (!tree->isVisibleTo(top) || tree->window() != top || !tree->model() || tree->model()->rowCount() == 0) continue;
        // The first row stands for the rest of the tree.
        const int row = tree->visualRect(tree->model()->index(0, 0)).height();
        if (row < lobby::TouchHeight) found << QStringLiteral("%1 rows %2 px high").arg(tree->objectName()).arg(row);
    }
    return found;
}

// A picture of the window for a look by eye, when KTV_SCREENSHOT_DIR is set.
void saveShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
    if (!dir.isEmpty()) w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// A second case under the same name would replace the first without notice, so each name must be
// used once.
void add(const char *name, Program p, std::function<QWidget *()> make, Shown shown = Shown::Normal)
{
    cases().insert(S(name), {p, std::move(make), shown});
}

// The makers are only stored here and run later. They capture none of the globals or DMod pointers
// they use but read them when called, so each window gets the room, the bill and the data module
// current in its own row.
void registerCases()
{
    using P = Program;
    // Cashier
    add("cashier main", P::Cashier, [] { return new cashier::TfrmMain; }, Shown::Maximized);
    // The room board as the main window holds it, standing on the open room.
    add("cashier room board", P::Cashier, [] { return boardHost(new cashier::TfrmRoomListCashier(nullptr, cashier::DMod)); });
    add("cashier bill", P::Cashier, [] { return new cashier::TfrmAccountMagr(nullptr, g_bill, g_room, g_roomName); });
    add("cashier instant-pay desk", P::Cashier, [] { return new cashier::TfrmInstantPay(nullptr); });
    add("cashier instant-pay money", P::Cashier, [] { return new cashier::TfrmInstantPayMoney(nullptr, QString(), QString()); });
    add("cashier instant reprint", P::Cashier, [] { return new cashier::TfrmInstantSPrintPayBill(nullptr); });
    add("cashier card manager", P::Cashier, [] { return new cashier::TfrmMemCardMgr(nullptr); });
    add("cashier card info", P::Cashier, [] { return new cashier::TfrmMemCardInfo(nullptr); });
    add("cashier card sales", P::Cashier, [] { return new cashier::TfrmMemeberCardSellDetail(nullptr); });
    add("cashier member info", P::Cashier, [] { return new cashier::TfrmMemberInfo(nullptr); });
    add("cashier patch bill", P::Cashier, [] { return new cashier::TfrmPatchBill(nullptr, g_bill, g_room, g_roomName); });
    add("cashier stored items", P::Cashier, [] { return new cashier::TfrmPosMenuToLib(nullptr, QString()); });
    add("cashier day sum", P::Cashier, [] { return new cashier::TfrmReport_DaySum(nullptr, 1); });
    add("cashier move room", P::Cashier, [] { return new shared::TfrmMoveRoom(nullptr, g_roomName, g_room); });
    add("cashier room properties", P::Cashier, [] { return new shared::TfrmProperties(nullptr, g_room, cashier::DMod); });
    add("cashier select room", P::Cashier, [] { return new shared::TfrmSelectRoom(nullptr); });
    add("cashier input", P::Cashier, [] { return new shared::TfrmInput(nullptr); });
    add("cashier room code", P::Cashier, [] { return new shared::TfrmQInputRoomID(nullptr); });
    add("cashier staff picker", P::Cashier, [] { return new shared::TfrmSelectMan(nullptr, QString()); });
    add("cashier logon", P::Cashier, [] { return new shared::TfrmLogon(nullptr); });
    add("cashier progress", P::Cashier, [] { return new shared::TfrmProgress(nullptr); });
    add("cashier payment", P::Cashier, [] {
        // The payment window takes the amount due as text. It is read from the bill itself and
        // formatted through Money, so the window opens with a figure that belongs to this bill.
        const QString due = Money::fromVariant(scalar(QSqlDatabase::database(g_connection), S("SELECT 应收金额 FROM T_帐单库 WHERE 帐单号 = :b"),
                                                      {{S("b"), g_bill}})).toString();
        return new cashier::TfrmPayType(nullptr, g_bill, due, g_room);
    });
    // The ordering screen listing the first category's items.
    add("cashier ordering", P::Cashier, [] {
        auto *w = new shared::TfrmOrderDish(nullptr, shared::odmCashier, g_roomName, g_room, g_bill, cashier::DMod);
        // Without a category that has a child the window is returned as it opened, with nothing
        // selected.
        if (QTreeWidgetItem *top = w->TreeViewMenuType->topLevelItem(0); top && top->childCount() > 0)
            w->TreeViewMenuType->setCurrentItem(top->child(0));
        return w;
    });
    add("cashier bar ordering", P::Cashier, [] { return new cashier::TfrmOrderDish_Bar(nullptr, shared::odmCashier, g_roomName, g_room, g_bill, cashier::DMod); });
    add("cashier set meal", P::Cashier, [] {
        const QSqlDatabase db = QSqlDatabase::database(g_connection);
        // Taking the lowest code gives the same plan on every run. The name and the item limit are
        // then read by that code, so the three values belong together.
        const QString plan = scalar(db, S("SELECT MIN(套餐方案代码) FROM T_套餐方案")).toString().trimmed();
        const QString name = scalar(db, S("SELECT 菜品名称 FROM T_套餐方案 WHERE 套餐方案代码 = :p"), {{S("p"), plan}}).toString().trimmed();
        const int limit = scalar(db, S("SELECT 套餐成员限制数量 FROM T_套餐方案 WHERE 套餐方案代码 = :p"), {{S("p"), plan}}).toInt();
        return new shared::TfrmSelectGroupMenu(nullptr, g_bill, plan, name, limit, cashier::DMod);
    });
    // The bill's print preview, holding the printed bill.
    add("cashier bill preview", P::Cashier, [] {
        auto *bill = new cashier::TfrmQRAccountUnit(g_bill, nullptr, 0, S("0755-12345678"), S("Travok"), QString());
        // The pages are laid out before the preview is made, so that it has a printed bill to
        // show.
        bill->QuickRep1->prepare();
        auto *preview = new report::PreviewDialog(bill->QuickRep1, S("帐单打印"));
        // The test owns only the preview, which shows a report belonging to the bill form. The
        // form must therefore outlive it, and is released once the preview has been destroyed.
        QObject::connect(preview, &QObject::destroyed, bill, &QObject::deleteLater);
        return preview;
    });
    // Reception
    add("reception main", P::Reception, [] { return new reception::TfrmMain; }, Shown::Maximized);
    add("reception room board", P::Reception, [] { return boardHost(new reception::TfrmRoomListReception(nullptr, reception::DMod)); });
    add("reception reservations", P::Reception, [] { return new reception::TfrmSchedule(nullptr); });
    add("reception reservation editor", P::Reception, [] { return new reception::TfrmScheduleEdit(nullptr, QString(), QString()); });
    add("reception reservation rooms", P::Reception, [] { return new reception::TfrmScheduleRoomList(nullptr); });
    add("reception walk-outs", P::Reception, [] { return new reception::TfrmEscape(nullptr); });
    add("reception walk-out editor", P::Reception, [] {
        // The editor works on its register's rows.
        auto *owner = new reception::TfrmEscape(nullptr);
        auto *e = new reception::TfrmEscapeEdit(owner, reception::TfrmEscapeEdit::New);
        // The register must last as long as the editor working on its rows. deleteLater() puts off
        // its deletion until the editor's own destruction is over.
        QObject::connect(e, &QObject::destroyed, owner, &QObject::deleteLater);
        return e;
    });
    add("reception member info", P::Reception, [] { return new reception::TfrmMemberInfo(nullptr, QString()); });
    add("reception bill", P::Reception, [] { return new reception::TfrmAccountMagr(nullptr, g_bill, g_room, g_roomName); });
    // Configuration
    add("config main", P::Config, [] { return new config::TfrmMain; });
    add("config business parameters", P::Config, [] { return new config::TfrmSysParameter(nullptr); });
    add("config privileged persons", P::Config, [] { return new config::TfrmSelectUser(nullptr); });
    add("config auto order plans", P::Config, [] { return new config::TfrmAutoOrderPlanSet(nullptr); });
    add("config bill heads", P::Config, [] { return new config::TfrmCCHeadTop(nullptr); });
    add("config consume gift conditions", P::Config, [] { return new config::TfrmConsumeLargessConditionSet(nullptr); });
    add("config consume gifts", P::Config, [] { return new config::TfrmConsumeLargessSet(nullptr); });
    add("config set-meal editor", P::Config, [] { return new config::TfrmGroupMealPlanEdit(nullptr); });
    add("config set meals", P::Config, [] { return new config::TfrmGroupMealSet(nullptr); });
    add("config gift plans", P::Config, [] { return new config::TfrmLargessPlanSet(nullptr); });
    add("config make card", P::Config, [] { return new config::TfrmMakeICCard(nullptr); });
    add("config kitchens", P::Config, [] { return new config::TfrmMakeMenuDept(nullptr); });
    add("config item picker", P::Config, [] { return new config::TfrmMenuSelect(nullptr, QString()); });
    add("config items", P::Config, [] { return new config::TfrmMenuSet(nullptr); });
    add("config categories", P::Config, [] { return new config::TfrmMenuTypeSet(nullptr); });
    add("config category totals", P::Config, [] { return new config::TfrmMenuTypeTotalClass(nullptr); });
    add("config money", P::Config, [] { return new config::TfrmMoneySet(nullptr); });
    add("config operators", P::Config, [] { return new config::TfrmOperUserSet(nullptr, 0); });
    add("config operator rights", P::Config, [] { return new config::TfrmOperUserSet(nullptr, 4); });
    add("config pay types", P::Config, [] { return new config::TfrmPayType(nullptr); });
    add("config account firms", P::Config, [] { return new config::TfrmRegAccountCorp(nullptr); });
    add("config auto open", P::Config, [] { return new config::TfrmRoomAutoOpenCancel(nullptr); });
    add("config room types", P::Config, [] { return new config::TfrmRoomTypeSet(nullptr); });
    add("config room places", P::Config, [] { return new config::TfrmRoomPlace(nullptr); });
    add("config rooms", P::Config, [] { return new config::TfrmRoomSet(nullptr); });
    add("config room state colours", P::Config, [] { return new config::TfrmRoomStateSet(nullptr); });
    add("config time span", P::Config, [] { return new config::TfrmStartEndTimeSet(nullptr); });
    add("config time prices", P::Config, [] { return new config::TfrmTimePriceSet(nullptr); });
    add("config unit prices", P::Config, [] { return new config::TfrmULCSet(nullptr); });
    add("config commission depts", P::Config, [] { return new config::TfrmUpMoneyDeptSet(nullptr); });
    add("config commission persons", P::Config, [] { return new config::TfrmUpMoneyManSet(nullptr); });
    add("config card classes", P::Config, [] { return new config::TfrmMemberCardClass(nullptr); });
    // Dispatch
    add("dispatch main", P::Dispatch, [] { return new dispatch::TfrmMain; }, Shown::Maximized);
    add("dispatch query", P::Dispatch, [] { return new dispatch::TfrmQuery(nullptr); });
    add("dispatch cancelled", P::Dispatch, [] { return new dispatch::TfrmCancelOrderMenuQuery(nullptr); });
    add("dispatch stop lock", P::Dispatch, [] { return new dispatch::TfrmStopLock(nullptr); });
    add("dispatch options", P::Dispatch, [] { return new dispatch::TfrmOption(nullptr, *dispatch::DMod); });
    // Lobby
    add("lobby main", P::Lobby, [] { return new lobby::TfrmMain; });
    add("lobby logon", P::Lobby, [] { return new lobby::TfrmLogon(nullptr); });
    add("lobby rooms", P::Lobby, [] { return new lobby::TfrmRoomList(nullptr); });
    add("lobby orders", P::Lobby, [] { return new lobby::TfrmOrderQuery(g_bill, nullptr); });
    // Analysis
    add("analysis main", P::Analysis, [] { return new analysis::TfrmMain; }, Shown::FullScreen);
    add("analysis db tools", P::Analysis, [] { return new analysis::TfrmDBTools; });
    add("analysis callers", P::Analysis, [] { return new analysis::TfrmCalletMgr; });
    add("analysis room states", P::Analysis, [] { return new analysis::TfrmRoomStateNow; });
    add("analysis consume", P::Analysis, [] { return new analysis::TfrmQueryConsume; });
    add("analysis bills", P::Analysis, [] { return new analysis::TfrmQueryAccountUnit; });
    add("analysis business sum", P::Analysis, [] { return new analysis::TfrmQueryBusinessSum; });
    add("analysis cancelled", P::Analysis, [] { return new analysis::TfrmQueryCancelMenu; });
    add("analysis staff orders", P::Analysis, [] { return new analysis::TfrmQueryEmpOrder; });
    add("analysis gifts", P::Analysis, [] { return new analysis::TfrmQueryLargess; });
    add("analysis production", P::Analysis, [] { return new analysis::TfrmQueryMakeMenu; });
    add("analysis member consume", P::Analysis, [] { return new analysis::TfrmQueryMemConsume; });
    add("analysis patches", P::Analysis, [] { return new analysis::TfrmQueryPatch; });
    add("analysis credit", P::Analysis, [] { return new analysis::TfrmQueryQD_GZ; });
    add("analysis reservations", P::Analysis, [] { return new analysis::TfrmQuerySchedRoom; });
    add("analysis send-backs", P::Analysis, [] { return new analysis::TfrmQuerySendBackMenu; });
    add("analysis takings", P::Analysis, [] { return new analysis::TfrmQueryTaking; });
    add("analysis moves", P::Analysis, [] { return new analysis::TfrmQueryUnitMoveRoom; });
    add("analysis commissions", P::Analysis, [] { return new analysis::TfrmQueryUpMoney; });
    // Personnel
    add("personnel main", P::Personnel, [] { return new personnel::TfrmMain; }, Shown::FullScreen);
    add("personnel files", P::Personnel, [] {
        auto *w = new personnel::TfrmMain;
        // click() runs the button's handlers at once, even on a window not yet shown, so their
        // effect is in place before the window is shown and measured.
        w->ToolButton1->click();
        return w;
    }, Shown::FullScreen);
    // The file editor on a file, its personal data shown.
    add("personnel file editor", P::Personnel, [] {
        // Set on the data module made for this row, which cleanup() drops again, so the right does
        // not carry over to other windows.
        personnel::DMod->CanCreateFile = true;
        auto *files = new personnel::TfrmPersonnelLib(nullptr);
        // The editor is given only a 0 and no file number, so the query has to stand on the wanted
        // file before the editor is made.
        personnel::DMod->ADOQueryPersonnelLib->locate(S("人事档案编号"), S("RS2401010015"));
        auto *e = new personnel::TfrmPersonnelEdit(nullptr, 0);
        QObject::connect(e, &QObject::destroyed, files, &QObject::deleteLater);
        return e;
    });
    add("personnel find", P::Personnel, [] { return new personnel::TfrmFind(nullptr); });
    add("personnel month", P::Personnel, [] { return new personnel::TfrmSelMonth(nullptr); });
    add("personnel engage picker", P::Personnel, [] { return new personnel::TfrmSelectEngage(nullptr); });
    add("personnel options", P::Personnel, [] { return new personnel::TfrmSysOption(nullptr); });
    // Day close
    add("day close main", P::DayClose, [] { return new dayinit::TfrmMain(dayinit::Edition::Halvik); });
    // The check's findings (the open room), the password, the run and the end.
    for (int page = 1; page <= 4; ++page)
        cases().insert(S("day close page %1").arg(page), {P::DayClose, [page] {
                           auto *w = new dayinit::TfrmMain(dayinit::Edition::Halvik);
                           // No data module is set up for the day close, so the window is given
                           // the test database's connection by name.
                           w->attachConnection(g_connection);
                           // The first page is reached with the Next button, so that the step
                           // behind it really runs and has findings to show. The other pages are
                           // only turned to, without doing their work.
                           if (page == 1) w->BtnNextClick();
                           else w->Notebook->setCurrentIndex(page);
                           return w;
                       }});
}
} // namespace

// Runs against one test venue whose room is opened in initTestCase() and shared by the tests. The
// program's data module changes with the window under test: useProgram() installs it, the window
// is made after it, and cleanup() drops it once the window is gone.
class TstScreenSize : public test::VenueTest<cashier::TDMod> {
    Q_OBJECT

    std::unique_ptr<shared::TDModCore> programDm;

    // Builds a program's data module on the test database and signs on the same user who opened
    // the room. Call it before making any window of that program. The pointer is kept as the
    // common base class, so a test needing the program's own fields has to cast it back.
    template <class DM> void useProgram()
    {
        auto m = test::dataModuleOn<DM>(*tdb);
        m->UserID = S("000008");
        m->UserName = S("孙伟");
        programDm = std::move(m);
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        // Stops the run if the platform did not take the screen description. On the default 800 ×
        // 600 screen the measurements below would mean nothing.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), kScreen);
        openVenue({.userId = S("000008"), .userName = S("孙伟")});
        g_room = scalar(db, S("SELECT MIN(房台代码) FROM T_房台库")).toString().trimmed();
        g_roomName = scalar(db, S("SELECT 房台名称 FROM T_房台库 WHERE 房台代码 = :r"), {{S("r"), g_room}}).toString().trimmed();
        // The bill read next exists only if the room was opened, so a result code other than 0
        // ends the run here. The extra brackets keep the commas inside the braces from being taken
        // as separators of the macro's arguments.
        QCOMPARE((procs::OpenRoom{.roomId = g_room, .userName = S("孙伟"), .userId = S("000008"), .consumerCount = 2}.call(db).code), 0);
        g_bill = test::billOf(db, g_room);
        g_connection = tdb->connectionName();
        registerCases();
    }
    // Runs after each data row. The row's window is a local of the test function and is already
    // gone by then, so no window outlives its data module.
    void cleanup() { programDm.reset(); }

    void fitsTheScreen_data()
    {
        QTest::addColumn<QString>("window");
        // The cases are already there, because Qt Test calls this function after initTestCase().
        // The hash gives its keys in no fixed order, so they are sorted to keep the rows the same
        // from run to run.
        QStringList names = cases().keys();
        names.sort();
        for (const QString &n : names) QTest::newRow(qPrintable(n)) << n;
    }
    void fitsTheScreen()
    {
        QFETCH(QString, window);
        const Case &c = cases()[window];
        // The data module comes before the maker, since many makers hand the module's pointer to
        // the form's constructor.
        switch (c.program) {
        case Program::Cashier: useProgram<cashier::TDMod>(); break;
        case Program::Reception: useProgram<reception::TDMod>(); break;
        case Program::Config: useProgram<config::TDMod>(); break;
        case Program::Dispatch: useProgram<dispatch::TDMod>(); break;
        case Program::Lobby: useProgram<lobby::TDMod>(); break;
        case Program::Analysis: useProgram<analysis::TDMod>(); break;
        case Program::Personnel: useProgram<personnel::TDMod>(); break;
        case Program::DayClose: break;
        }
        std::unique_ptr<QWidget> w(c.make());
        // The unique_ptr owns the window. If closing also deleted it, it would be freed twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        switch (c.shown) {
        case Shown::Normal: w->show(); break;
        case Shown::Maximized: w->showMaximized(); break;
        case Shown::FullScreen: w->showFullScreen(); break;
        }
        // Lets the pending layout, resize and paint events run, so that the final sizes are
        // measured.
        QCoreApplication::processEvents();
        // Taken before the verdict, so a window that fails leaves a picture too.
        saveShot(w.get(), window);
        const QStringList faults = faultsOf(w.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The bill window opens at its size whatever its state, and opening the
    // line panel leaves it as it is.
    void billWindowKeepsItsSize()
    {
        useProgram<cashier::TDMod>();
        // Catches what the window would say in a message box. If the panel does not open, its last
        // message becomes the failure text.
        dlg::Script script;
        cashier::TfrmAccountMagr w(nullptr, g_bill, g_room, g_roomName);
        // The right to change items is set before the click below asks for the panel.
        cashier::DMod->RightModifyItem = true;
        w.show();
        QCoreApplication::processEvents();
        const QSize opened = w.size();
        QVERIFY(opened.width() <= kScreen.width() && opened.height() <= kScreen.height());
        w.BtnModifOrderMenuClick();
        QVERIFY2(w.PanelModifOrderMenu->isVisible(), qPrintable(script.lastMessage()));
        QCoreApplication::processEvents();
        // A panel that pushed the window larger could carry it off a screen this small.
        QCOMPARE(w.size(), opened);
        // Checked again with the panel open, since its labels and boxes were hidden until now.
        QVERIFY2(faultsOf(&w).isEmpty(), qPrintable(faultsOf(&w).join(QStringLiteral("; "))));
    }

    // The checks themselves: each kind of cut or unreadable text is found.
    void checksFindFaults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("found");
        // The expected text is the part of the message common to its kind of fault, since the
        // measured pixels depend on the font.
        QTest::newRow("line edit") << S("line edit") << S("box ");
        QTest::newRow("date edit") << S("date edit") << S("box ");
        QTest::newRow("drop-down") << S("drop-down") << S("box ");
        QTest::newRow("pale label") << S("pale label") << S("hard to read");
        QTest::newRow("short label") << S("short label") << S("cut");
    }
    void checksFindFaults()
    {
        QFETCH(QString, kind);
        QFETCH(QString, found);
        QWidget w;
        w.resize(300, 100);
        QWidget *box = nullptr;
        if (kind == S("line edit")) {
            // In a box 50 px wide 46 px are left for the text (50 less 4), far too few for these
            // 19 characters.
            box = new QLineEdit(S("2026-12-18 20:00:00"), &w);
        } else if (kind == S("date edit")) {
            // Shows that the line edit inside a date box is found and reported under the box
            // around it.
            box = new QDateTimeEdit(QDateTime(QDate(2026, 12, 18), QTime(20, 0)), &w);
        } else if (kind == S("drop-down")) {
            auto *c = new QComboBox(&w);
            // The short first choice is the current one. The fault must come from the long second
            // choice, which shows that choices not selected are measured too.
            c->addItems({S("大厅"), S("VIP贵宾区三楼豪华包房")});
            box = c;
        } else if (kind == S("pale label")) {
            auto *l = new QLabel(S("操作员"), &w);
            // White has luminance 1 and this ground about 0.93, so the contrast is 1.05 / 0.98, or
            // about 1.07, well under the limit of 2.5.
            l->setStyleSheet(S("color: white; background: #f1faee;"));
            box = l;
        } else {
            // Eight full-width characters cannot fit in 50 px at a readable size, and the label
            // neither wraps nor has a line break.
            box = new QLabel(S("请输入退品数量："), &w);
        }
        // The pale label gets 120 px, enough for its three characters, so that its contrast is the
        // fault looked for and not its width.
        box->setGeometry(10, 10, kind == S("pale label") ? 120 : 50, 24);
        w.show();
        QCoreApplication::processEvents();
        const QStringList faults = faultsOf(&w);
        // Looks for the expected fault among those found and does not demand that it be the only
        // one.
        QVERIFY2(faults.join(QLatin1Char(';')).contains(found), qPrintable(faults.join(QLatin1Char(';'))));
    }

    // A grid narrowed to its captions while empty widens its columns again
    // for the values a query brings, up to the widths it was given.
    void gridColumnsFollowTheirValues()
    {
        // A named connection in memory of its own, so the venue's connection and data are left
        // alone.
        auto conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("columns"));
        conn.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(conn.open());
        {
            const QString cols = S("SELECT '2026-12-18 20:00:00' AS 落单时间, '青岛啤酒整打特价' AS 菜品名称, '12345.00' AS 金额, '孙伟' AS 点菜人 ");
            QSqlQueryModel model;
            // WHERE 0 returns no rows but still gives the column names, as a grid looks before its
            // first query.
            model.setQuery(cols + S("WHERE 0"), conn);
            QTableView grid;
            grid.setModel(&model);
            // Four columns of 160 px make 640 px, more than the 420 px grid can show, so they have
            // to be narrowed. The widths are set before keepColumnsInView(), which treats them as
            // the widths to return to.
            for (int c = 0; c < 4; ++c) grid.setColumnWidth(c, 160);
            keepColumnsInView(&grid);
            grid.resize(420, 200);
            grid.show();
            QCoreApplication::processEvents();
            QHeaderView *h = grid.horizontalHeader();
            QVERIFY2(h->length() <= grid.viewport()->width(), qPrintable(QString::number(h->length())));

            model.setQuery(cols, conn);
            QCoreApplication::processEvents();
            // The cast is needed because QTableView makes sizeHintForColumn() protected, while it
            // is public in the base class.
            for (int c = 0; c < 4; ++c)
                QVERIFY2(h->sectionSize(c) >= static_cast<QAbstractItemView &>(grid).sizeHintForColumn(c), qPrintable(model.headerData(c, Qt::Horizontal).toString()));
            model.setQuery(cols + S("WHERE 0"), conn);
            // With 800 px there is room for all 640 px again, so each column must be back at
            // exactly 160. This shows that the earlier narrowing did not replace the widths first
            // given.
            grid.resize(800, 200);
            QCoreApplication::processEvents();
            for (int c = 0; c < 4; ++c) QCOMPARE(h->sectionSize(c), 160);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("columns"));
    }

    // The production station's pending list shows every column of a line,
    // caption whole, on the screen-sized window, a full list's scroll bar
    // included.
    void dispatchPendingListFits()
    {
        useProgram<dispatch::TDMod>();
        dispatch::TfrmMain w;
        // Called by hand, so the window is measured as it stands after its start-up code.
        w.FormCreate();
        QTreeWidget *list = w.ListView;
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);   // a list longer than its pane
        w.show();
        QCoreApplication::processEvents();
        saveShot(&w, QStringLiteral("dispatch main started"));
        QHeaderView *h = list->header();
        // The viewport leaves out the scroll bar forced on above, so this is the width that a full
        // list really has.
        const int room = list->viewport()->width();
        QVERIFY2(h->length() <= room, qPrintable(QStringLiteral("columns %1 px in %2 px").arg(h->length()).arg(room)));
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i)) continue;
            const QString caption = list->headerItem()->text(i);
            QVERIFY2(h->sectionSize(i) >= h->fontMetrics().horizontalAdvance(caption) + 2 * margin, qPrintable(caption));
        }
    }

    // The lobby terminal's windows, and the message boxes opened over them,
    // have touch-sized buttons.
    void lobbyTouchTargets_data()
    {
        QTest::addColumn<QString>("window");
        // These names must be registered cases, since the test fetches their makers by name.
        for (const char *n : {"lobby main", "lobby logon", "lobby rooms", "lobby orders"}) QTest::newRow(n) << S(n);
    }
    void lobbyTouchTargets()
    {
        QFETCH(QString, window);
        useProgram<lobby::TDMod>();
        std::unique_ptr<QWidget> w(cases()[window].make());
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QCoreApplication::processEvents();
        const auto small = smallTargets;
        QVERIFY2(small(w.get()).isEmpty(), qPrintable(small(w.get()).join(QStringLiteral("; "))));
        // Made and shown without a modal loop, so the test carries on and can measure it. It is
        // declared after the window and therefore destroyed before it, as a box opened over a
        // parent has to be.
        auto box = dlg::makeMessageBox(w.get(), S("是否确认？"), S("提示"), MsgIcon::Question, true);
        box->show();
        QCoreApplication::processEvents();
        saveShot(box.get(), window + QStringLiteral(" message"));
        QVERIFY2(small(box.get()).isEmpty(), qPrintable(small(box.get()).join(QStringLiteral("; "))));
    }

    // The windows the lobby's room grid opens: the ordering screen with its
    // count box and keypad (for a manager), and the guest count of a table
    // a clerk opens; each fits the screen.
    void lobbyOrderingTouchTargets()
    {
        useProgram<lobby::TDMod>();
        // The cast holds because useProgram() has just installed a lobby data module.
        auto *dm = static_cast<lobby::TDMod *>(programDm.get());
        // One list holds the faults, the other the windows seen, in the order they opened.
        QStringList found, shown;
        // Called from inside the script's handlers, because a modal window can be measured only
        // while it is open. It adds to the lists and does not fail at once, so the windows opened
        // after it are still looked at.
        const auto look = [&](QDialog *d, const QString &name) {
            shown << name;
            QCoreApplication::processEvents();
            saveShot(d, name);
            found << smallTargets(d);
            const QSize size = d->frameGeometry().size().expandedTo(d->size());
            if (size.width() > kScreen.width() || size.height() > kScreen.height())
                found << QStringLiteral("%1 is %2 × %3").arg(name).arg(size.width()).arg(size.height());
        };
        {
            dm->OperatorKind = lobby::okManager;
            lobby::TfrmRoomList rooms(nullptr, dm);
            dlg::Script script;
            // The handler is set before the click that opens the window, because that click
            // returns only after the window has closed. The steps inside follow the same pattern:
            // first the handler for the next window, then the button that opens it.
            script.onModal([&](QDialog *d) {
                // The cast relies on the ordering screen being the first modal window to open
                // here.
                auto *screen = static_cast<shared::TfrmOrderDish *>(d);
                look(screen, S("lobby ordering"));
                // One item ordered; the line's change and a commission's count and person.
                script.onModal([&](QDialog *box) {
                    look(box, S("lobby ordering count"));
                    // Accepting the count completes the order, so there is a line for the change
                    // and commission steps that follow.
                    box->done(mrOk);
                });
                screen->BtnAddClick();
                script.onModal([&](QDialog *change) { look(change, S("lobby ordering change")); });
                screen->ToolBtnModifClick();
                script.modalResult(mrOk);
                script.onModal([&](QDialog *picker) { look(picker, S("lobby ordering person")); });
                screen->ToolButton4Click();
            });
            rooms.ToolBtnOrderDishClick();
        }
        {
            // The second part runs as another kind of operator, with a room list of its own made
            // after the change, so that nothing is left over from the manager's.
            dm->OperatorKind = lobby::okOrderClerk;
            dm->CanOpenRoom = true;
            lobby::TfrmRoomList rooms(nullptr, dm);
            rooms.selectRecord(rooms.RoomModel->recordOfCode(S("000002")));   // a free hall table
            dlg::Script script;
            script.answerYes();
            script.onModal([&](QDialog *box) { look(box, S("lobby guest count")); });
            rooms.ToolButton3Click();
        }
        // Proves that the five windows really opened, and in this order. Without it a window that
        // failed to appear would leave no faults, and the test would pass without having looked at
        // it.
        QCOMPARE(shown, (QStringList{S("lobby ordering"), S("lobby ordering count"), S("lobby ordering change"),
                                     S("lobby ordering person"), S("lobby guest count")}));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
    }
};

// The offscreen platform's screen is 800 × 600 unless configured.
int main(int argc, char **argv)
{
    // Has to last until the end of main(), because the folder and the screen description in it are
    // deleted with this object.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    {
        // The file closes at the end of this block, so its contents are written out before the
        // platform reads them.
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) return 2;
        f.write(R"({"screens": [{"name": "S1", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    // Must be set before QApplication is made, since the platform is chosen in its constructor. It
    // replaces any value already in the environment.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    QApplication app(argc, argv);
    useChineseLocale();   // as the programs run: Chinese dates and standard buttons
    TstScreenSize t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_screensize.moc"
