// The room-state summary library: a window with the live number of rooms in
// each state, per area and in total, reloaded every few seconds while it is
// open. It works through a connection of its own, opened by the connection
// agent beside this library; the window and the connection are gone when
// ShowFormRoomStateTotal returns.
#include "platform/Dialogs.h"
#include "platform/LibraryConnection.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <map>

namespace {

// Reads a stored colour text the way QColor does, such as "#FF0000" or "red". Empty or unreadable
// text becomes white, so a state's colour is valid in every case.
QColor stateColor(const QString &text)
{
    const QColor c(text.trimmed());
    return c.isValid() ? c : QColor(Qt::white);
}

// The dialog keeps the connection's name, not a QSqlDatabase, and looks the connection up at each
// Reload, so no handle is held between reloads. The constructor builds the widgets, fills the grid
// once and then starts the timer, so the figures are there before the window is shown.
class TfrmRoomStateTotal : public ktv::KDialog {
public:
    explicit TfrmRoomStateTotal(const QString &connection) : m_connection(connection)
    {
        setObjectName(QStringLiteral("TfrmRoomStateTotal"));
        setWindowTitle(QStringLiteral("房态信息"));
        resize(760, 420);
        auto *layout = new QVBoxLayout(this);
        Grid = new QTableWidget(this);
        Grid->setObjectName(QStringLiteral("GridRoomStateTotal"));
        Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Grid->setSelectionMode(QAbstractItemView::NoSelection);
        // Every state's name shows whole; the window grows to the columns.
        Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        Grid->horizontalHeader()->setStretchLastSection(true);
        layout->addWidget(Grid);
        auto *bottom = new QHBoxLayout;
        LabelTime = new QLabel(this);
        LabelTime->setObjectName(QStringLiteral("LabelTime"));
        bottom->addWidget(LabelTime, 1);
        auto *refresh = new QPushButton(QStringLiteral("刷新"), this);
        refresh->setObjectName(QStringLiteral("BtnRefresh"));
        auto *close = new QPushButton(QStringLiteral("关闭"), this);
        close->setObjectName(QStringLiteral("BtnClose"));
        bottom->addWidget(refresh);
        bottom->addWidget(close);
        layout->addLayout(bottom);
        connect(refresh, &QPushButton::clicked, this, [this] { Reload(); });
        connect(close, &QPushButton::clicked, this, [this] { done(ktv::mrCancel); });
        Timer = new QTimer(this);
        Timer->setInterval(5000);
        // The timer rests during the reload, so its 5000 ms run from the end of one reload: if
        // that takes 2 s, the next begins 7 s after this one began. A click on the refresh button
        // reloads at once and leaves the timer's count alone.
        connect(Timer, &QTimer::timeout, this, [this] {
            Timer->stop();
            Reload();
            Timer->start();
        });
        Reload();
        Timer->start();
    }

    // One query for the states, one for the counts.
    void Reload()
    {
        // With false, a closed connection is not opened here. A query that fails leaves its list
        // empty, and the grid is still rebuilt from what was read.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        struct State { int code; QString name; QColor colour; };
        QList<State> states;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT 房台状态代码, 房台状态描述, 房台状态颜色 FROM T_房台状态 ORDER BY 房台状态代码")))
            while (q.next()) states << State{q.value(0).toInt(), q.value(1).toString().trimmed(), stateColor(q.value(2).toString())};
        QStringList areas;
        // Keyed by trimmed area name and state code. A pair without rooms has no entry and is
        // drawn as 0.
        std::map<std::pair<QString, int>, int> counts;
        // Areas in the order of their codes; rooms without an area last.
        if (q.exec(QStringLiteral("SELECT COALESCE(房台区域描述, '') AS 区域, 房台状态代码, COUNT(*) AS 数量 "
                                  "FROM V_RoomStateDisplay WHERE 启用状态 = 1 "
                                  "GROUP BY 房台区域代码, COALESCE(房台区域描述, ''), 房台状态代码 "
                                  "ORDER BY CASE WHEN 房台区域代码 IS NULL THEN 1 ELSE 0 END, 房台区域代码")))
            while (q.next()) {
                const QString area = q.value(0).toString().trimmed();
                if (!areas.contains(area)) areas << area;
                // The query groups by area code, but the key is the name, so two areas of the same
                // name share a row: 3 and 2 rooms in one state add up to 5. Plain assignment would
                // keep just the last count.
                counts[{area, q.value(1).toInt()}] += q.value(2).toInt();
            }

        // clear() deletes the old items and headers, so a state or area that has gone leaves
        // nothing behind. The sizes are set before the labels, because labels are given only to
        // columns and rows that exist.
        Grid->clear();
        Grid->setColumnCount(int(states.size()) + 1);
        Grid->setRowCount(int(areas.size()) + 1);
        QStringList columns;
        for (const State &s : states) columns << s.name;
        columns << QStringLiteral("合计");
        Grid->setHorizontalHeaderLabels(columns);
        QStringList rows;
        // The placeholder is for display; the counts are still looked up under the empty name.
        for (const QString &a : areas) rows << (a.isEmpty() ? QStringLiteral("(未分区域)") : a);
        rows << QStringLiteral("合计");
        Grid->setVerticalHeaderLabels(rows);
        // The grid takes ownership of the item. An invalid colour means no tint, which is how the
        // total column stays plain.
        auto cell = [this](int r, int c, int n, const QColor &bg) {
            auto *item = new QTableWidgetItem(QString::number(n));
            item->setTextAlignment(Qt::AlignCenter);
            if (bg.isValid()) item->setBackground(bg.lighter(160));
            Grid->setItem(r, c, item);
        };
        int total = 0;
        // Each state column is summed while it is drawn: areas with 3 and 4 rooms put 7 in the
        // bottom row, and that 7 goes into the grand total.
        for (int c = 0; c < states.size(); ++c) {
            int column = 0;
            for (int r = 0; r < areas.size(); ++r) {
                const auto it = counts.find({areas[r], states[c].code});
                const int n = it == counts.end() ? 0 : it->second;
                column += n;
                cell(r, c, n, states[c].colour);
            }
            cell(int(areas.size()), c, column, states[c].colour);
            total += column;
        }
        // Row sums use the same area and state pairs as the columns, so the last column also adds
        // up to the grand total.
        for (int r = 0; r < areas.size(); ++r) {
            int row = 0;
            for (const State &s : states) {
                const auto it = counts.find({areas[r], s.code});
                row += it == counts.end() ? 0 : it->second;
            }
            cell(r, int(states.size()), row, QColor());
        }
        cell(int(areas.size()), int(states.size()), total, QColor());
        const int wanted = Grid->verticalHeader()->sizeHint().width() + Grid->horizontalHeader()->length()
                           + 2 * Grid->frameWidth() + layout()->contentsMargins().left() + layout()->contentsMargins().right() + 4;
        if (width() < wanted) resize(wanted, height());
        LabelTime->setText(QStringLiteral("房台总数：%1    刷新时间：%2")
                               .arg(total)
                               .arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"))));
    }

    QTableWidget *Grid;
    QLabel *LabelTime;
    QTimer *Timer;

private:
    QString m_connection;
};

} // namespace

// Shows the live room-state summary and returns when its window is closed.
extern "C" __attribute__((visibility("default"))) void ShowFormRoomStateTotal()
{
    // Widgets and their event loop need the host program's application object; without one the
    // call does nothing.
    if (!QCoreApplication::instance()) return;
    ktv::LibraryConnection connection(QStringLiteral("Dornick"));
    if (!connection.isOpen()) {
        ktv::dlg::showMessage(nullptr, QStringLiteral("数据库连接失败，无法显示房态信息。"), QStringLiteral("Travok娱乐管理"),
                              ktv::MsgIcon::Error);
        return;
    }
    // Declared after the connection, so it is destroyed first: the timer and its queries end while
    // the connection still exists.
    TfrmRoomStateTotal form(connection.name());
    ktv::dlg::showModal(&form);
}
