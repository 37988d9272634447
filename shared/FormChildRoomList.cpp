#include "shared/FormChildRoomList.h"
#include "platform/Application.h"
#include "shared/DModCore.h"
#include "shared/DragHandle.h"
#include "platform/Dialogs.h"
#include "platform/Money.h"
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QStyleOptionGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QtMath>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ktv::shared {

namespace {
const QStringList kStateNames = {QStringLiteral("空房"),     QStringLiteral("今日预定房"), QStringLiteral("已带位"),
                                 QStringLiteral("已入客"),   QStringLiteral("会员入客"),   QStringLiteral("申请装房"),
                                 QStringLiteral("申请买单"), QStringLiteral("正在打单"),   QStringLiteral("结帐未走房"),
                                 QStringLiteral("维修房")};
const QString kAllAreas = QStringLiteral("全部区域");
const QString kAllTypes = QStringLiteral("全部类型");

QString moneyText(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) return QString();
    return Money::fromVariant(v).toString();
}

QColor readableOn(const QColor &bg)
{
    const int luminance = (bg.red() * 299 + bg.green() * 587 + bg.blue() * 114) / 1000;
    return luminance < 140 ? QColor(Qt::white) : QColor(Qt::black);
}

QStringList lines(const QString &text)
{
    QStringList out;
    for (const QString &l : text.split(QLatin1Char('\n'))) {
        const QString t = QString(l).remove(QLatin1Char('\r')).trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

// A group box whose frame and title, slow to draw in the style, are drawn
// once for its size and look and copied on later paints.
class TFramedBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const qreal dpr = devicePixelRatio();
        const QString key = QString::number(width()) + QLatin1Char('x') + QString::number(height()) + QLatin1Char('@')
            + QString::number(dpr) + QLatin1Char('/') + QString::number(int(option.state)) + QLatin1Char('/')
            + QString::number(option.palette.cacheKey()) + QLatin1Char('/') + font().key() + QLatin1Char('/') + style()->name()
            + QLatin1Char('/') + option.text;
        if (key != m_key) {
            m_picture = QPixmap(size() * dpr);
            m_picture.setDevicePixelRatio(dpr);
            m_picture.fill(Qt::transparent);
            QPainter p(&m_picture);
            p.setFont(font());
            p.setPen(option.palette.windowText().color());
            style()->drawComplexControl(QStyle::CC_GroupBox, &option, &p, this);
            m_key = key;
        }
        QPainter(this).drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    QString m_key;
};

// The picture of each state: a disc with the state's first character.
const QString kStateGlyphs = QStringLiteral("空订带客会换买打结修");
} // namespace

QPixmap roomStatePicture(RoomState state)
{
    static QVector<QPixmap> cache;
    if (cache.isEmpty()) {
        static const QColor rims[] = {QColor(0, 128, 0),  QColor(170, 140, 0), QColor(0, 130, 140), QColor(190, 0, 0),
                                      QColor(160, 0, 160), QColor(200, 100, 0), QColor(0, 80, 200),  QColor(100, 0, 200),
                                      QColor(90, 90, 90),  QColor(110, 60, 0)};
        for (int s = 0; s < RoomStateCount; ++s) {
            QPixmap pm(24, 24);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(rims[s], 2));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
            QFont f = uiFont(9, true);
            f.setPixelSize(13);
            p.setFont(f);
            p.setPen(rims[s]);
            p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, kStateGlyphs.mid(s, 1));
            cache << pm;
        }
    }
    return cache[code(state)];
}

// ---- TRoomTileModel

TRoomTileModel::TRoomTileModel(Dataset *ds, int columns, QObject *parent, Amount amount)
    : QAbstractTableModel(parent), m_ds(ds), m_columns(columns), m_amount(amount)
{
}

void TRoomTileModel::reload()
{
    // The tiles are updated in place: a reload that finds the same rooms
    // where they were repaints only the tiles that changed, and the view
    // keeps its layout and selection.
    const int n = m_ds && m_ds->isActive() ? m_ds->recordCount() : 0;
    const bool sameCells = n == m_tiles.size();
    if (!sameCells) {
        beginResetModel();
        m_tiles.resize(n);
    }
    int first = -1, last = -1;
    if (n > 0) {
        auto col = [this](const char *name) { return m_ds->fieldIndex(QString::fromUtf8(name)); };
        const int cCode = col("房台代码"), cName = col("房台名称"), cType = col("房台类型描述"), cCustomer = col("客户姓名"),
                  cState = col("房台状态代码"), cColour = col("房台状态颜色"), cOpen = col("当日开台次数"),
                  cMoney = col(m_amount == RoomFee ? "房台费" : "最低消费");
        for (int r = 0; r < n; ++r) {
            const QVector<QVariant> &row = m_ds->rowAt(r);
            TRoomTile &t = m_tiles[r];
            bool changed = false;
            auto setText = [&](QString &field, int c) {
                QString v = c < 0 ? QString() : row[c].toString().trimmed();
                if (v != field) {
                    field = std::move(v);
                    changed = true;
                }
            };
            setText(t.code, cCode);
            setText(t.name, cName);
            setText(t.typeDesc, cType);
            setText(t.customer, cCustomer);
            const RoomState state = cState < 0 ? RoomState::Free : roomStateOf(row[cState]);
            const int openCount = cOpen < 0 ? 0 : row[cOpen].toInt();
            if (state != t.state || openCount != t.openCount) {
                t.state = state;
                t.openCount = openCount;
                changed = true;
            }
            if (cMoney >= 0) {
                QString money = Money::fromVariant(row[cMoney]).toDisplay();
                if (money != t.money) {
                    t.money = std::move(money);
                    changed = true;
                }
            }
            const QString colour = cColour < 0 ? QString() : row[cColour].toString().trimmed();
            auto it = m_colours.constFind(colour);
            if (it == m_colours.cend()) {
                const QColor c(colour);
                it = m_colours.insert(colour, c.isValid() ? c : QColor(Qt::lightGray));
            }
            if (*it != t.background || !t.foreground.isValid()) {
                t.background = *it;
                t.foreground = readableOn(t.background);
                changed = true;
            }
            if (changed) {
                if (first < 0) first = r;
                last = r;
            }
        }
    }
    if (!sameCells) endResetModel();
    else if (first >= 0) emit dataChanged(index(first / m_columns, 0), index(last / m_columns, m_columns - 1));
}

void TRoomTileModel::setColumns(int columns)
{
    columns = qMax(1, columns);
    if (columns == m_columns) return;
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

int TRoomTileModel::recordAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0) return 0;
    const int record = index.row() * m_columns + index.column() + 1;
    return record <= m_tiles.size() ? record : 0;
}

QModelIndex TRoomTileModel::indexOfRecord(int record) const
{
    if (record < 1) return QModelIndex();
    return index((record - 1) / m_columns, (record - 1) % m_columns);
}

int TRoomTileModel::recordOfCode(const QString &code) const
{
    if (code.isEmpty()) return 0;
    for (int i = 0; i < m_tiles.size(); ++i)
        if (m_tiles[i].code == code) return i + 1;
    return 0;
}

int TRoomTileModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid()) return 0;
    return int((m_tiles.size() + m_columns - 1) / m_columns);
}

int TRoomTileModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_columns; }

QVariant TRoomTileModel::data(const QModelIndex &index, int role) const
{
    const int record = recordAt(index);
    if (record == 0) return QVariant();
    switch (role) {
    case Qt::DisplayRole: return m_tiles[record - 1].name;
    case Qt::ToolTipRole: return hintText ? QVariant(hintText(record)) : QVariant();
    case Qt::UserRole: return m_tiles[record - 1].code;
    default: return QVariant();
    }
}

// ---- TRoomTileDelegate

TRoomTileDelegate::TRoomTileDelegate(Layout layout, QObject *parent) : QStyledItemDelegate(parent), m_layout(layout)
{
    m_fonts[Small] = uiFont(9);
    m_fonts[Small].setPixelSize(12);
    m_fonts[SmallBold] = m_fonts[Small];
    m_fonts[SmallBold].setBold(true);
    m_fonts[Large] = uiFont(14, true);
    m_fonts[Large].setPixelSize(layout == Picker ? 16 : 20);
}

const QStaticText &TRoomTileDelegate::laidOut(FontKind font, const QString &text) const
{
    QHash<QString, QStaticText> &texts = m_texts[font];
    auto it = texts.find(text);
    if (it == texts.end()) {
        if (texts.size() >= 8192) texts.clear();
        QStaticText st(text);
        st.setTextFormat(Qt::PlainText);
        st.setPerformanceHint(QStaticText::AggressiveCaching);
        st.prepare(QTransform(), m_fonts[font]);
        it = texts.insert(text, st);
    }
    return *it;
}

void TRoomTileDelegate::drawIn(QPainter *p, const QRect &box, Qt::Alignment align, FontKind font, const QString &text) const
{
    if (text.isEmpty()) return;
    const QStaticText &st = laidOut(font, text);
    const QSizeF size = st.size();
    const qreal x = align & Qt::AlignHCenter ? box.left() + (box.width() - size.width()) / 2 : box.left();
    const qreal y = box.top() + (box.height() - size.height()) / 2;
    const bool wider = size.width() > box.width();
    if (wider) {
        p->save();
        p->setClipRect(box, Qt::IntersectClip);
    }
    p->drawStaticText(QPointF(x, y), st);
    if (wider) p->restore();
}

QSize TRoomTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    switch (m_layout) {
    case Board: return QSize(90, 95);
    case Lobby: return QSize(83, 93);
    default: return QSize(70, 70);
    }
}

void TRoomTileDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const TRoomTileModel *>(index.model());
    const int record = model ? model->recordAt(index) : 0;
    const QRect cell = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    if (record == 0) {
        if (selected) p->fillRect(cell.adjusted(1, 1, -1, -1), option.palette.highlight().color().lighter(170));
        return;
    }
    const TRoomTile &t = model->tile(record);
    const QRect r = cell.adjusted(1, 1, -1, -1);
    if (r.isEmpty()) return;
    // A tile is painted once for what it shows: frames after a reload that
    // left it unchanged copy its picture.
    const qreal dpr = p->device() ? p->device()->devicePixelRatio() : 1.0;
    const QChar sep(0x1F);
    const QString key = t.name + sep + t.typeDesc + sep + t.customer + sep + t.money + sep
        + QString::number(t.openCount) + sep + QString::number(code(t.state)) + sep + QString::number(t.background.rgba())
        + sep + QString::number(r.width()) + sep + QString::number(r.height()) + sep + QString::number(dpr)
        + (selected ? QLatin1Char('s') : QLatin1Char('-'));
    // Room for the pictures of two screens of tiles.
    if (const QWidget *view = option.widget) {
        const int onScreen = (view->width() / qMax(1, cell.width()) + 2) * (view->height() / qMax(1, cell.height()) + 2);
        if (m_pictures.maxCost() < 2 * onScreen) m_pictures.setMaxCost(2 * onScreen);
    }
    if (const QPixmap *picture = m_pictures.object(key)) {
        p->drawPixmap(r.topLeft(), *picture);
        return;
    }
    auto *picture = new QPixmap(r.size() * dpr);
    picture->setDevicePixelRatio(dpr);
    if (t.background.alpha() < 255) picture->fill(Qt::transparent);
    {
        QPainter tp(picture);
        tp.setRenderHints(p->renderHints());
        paintTile(&tp, QRect(QPoint(0, 0), r.size()), t, selected);
    }
    p->drawPixmap(r.topLeft(), *picture);
    m_pictures.insert(key, picture);
}

void TRoomTileDelegate::paintTile(QPainter *p, const QRect &r, const TRoomTile &t, bool selected) const
{
    p->fillRect(r, t.background);
    p->setPen(t.foreground);
    const QColor shadow = t.foreground == QColor(Qt::white) ? QColor(0, 0, 0, 160) : QColor(255, 255, 255, 170);
    auto shadowed = [&](const QRect &box, const QString &s) {
        p->setPen(shadow);
        drawIn(p, box.translated(1, 1), Qt::AlignCenter, Large, s);
        p->setPen(t.foreground);
        drawIn(p, box, Qt::AlignCenter, Large, s);
    };
    const int x = r.left() + 3, w = r.width() - 6;
    if (m_layout != Picker) {
        // 1: openings today, blanks, "￥" and the minimum charge (the lobby:
        // the room fee) in bold.
        p->setFont(m_fonts[Small]);
        const QString head = QString::number(t.openCount) + QStringLiteral("        ￥");
        const QRect line1(x, r.top() + 2, w, 15);
        drawIn(p, line1, Qt::AlignLeft, Small, head);
        const int headWidth = qCeil(laidOut(Small, head).size().width());
        p->setFont(m_fonts[SmallBold]);
        drawIn(p, line1.adjusted(headWidth, 0, 0, 0), Qt::AlignLeft, SmallBold, t.money);
        // 2: spacer; 3: the name, large, bold and shadowed.
        p->setFont(m_fonts[Large]);
        shadowed(QRect(r.left(), r.top() + 24, r.width(), 28), t.name);
        // 4: the type.
        p->setFont(m_fonts[Small]);
        drawIn(p, QRect(r.left(), r.top() + 53, r.width(), 15), Qt::AlignCenter, Small, t.typeDesc);
        // 5: the state picture and the guest.
        p->drawPixmap(x, r.bottom() - 24, roomStatePicture(t.state));
        drawIn(p, QRect(x + 26, r.bottom() - 24, w - 26, 24), Qt::AlignLeft, Small, t.customer);
    } else {
        p->setFont(m_fonts[Large]);
        shadowed(QRect(r.left(), r.top() + 2, r.width(), 22), t.name);
        p->setFont(m_fonts[Small]);
        drawIn(p, QRect(r.left(), r.top() + 24, r.width(), 14), Qt::AlignCenter, Small, QStringLiteral("￥") + t.money);
        drawIn(p, QRect(r.left(), r.top() + 38, r.width(), 14), Qt::AlignCenter, Small, t.typeDesc);
        drawIn(p, QRect(x, r.top() + 52, w, 14), Qt::AlignLeft, Small, t.customer);
    }
    if (selected) {
        p->setPen(QPen(t.foreground == QColor(Qt::white) ? QColor(255, 255, 255) : QColor(0, 0, 128), 3));
        p->setBrush(Qt::NoBrush);
        p->drawRect(r.adjusted(1, 1, -2, -2));
    }
}

// ---- TRoomGrid

TRoomGrid::TRoomGrid(int cellWidth, int cellHeight, QWidget *parent)
    : QTableView(parent), m_cellWidth(cellWidth), m_cellHeight(cellHeight)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultSectionSize(cellWidth);
    verticalHeader()->setDefaultSectionSize(cellHeight);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(cellHeight / 3);
    setTabKeyNavigation(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TRoomGrid::selectCell(int row, int column)
{
    if (!model()) return;
    const QModelIndex i = model()->index(row, column);
    if (!i.isValid()) {
        clearSelection();
        return;
    }
    setCurrentIndex(i);
    selectionModel()->select(i, QItemSelectionModel::ClearAndSelect);
    scrollTo(i);
}

void TRoomGrid::setCellWidth(int width)
{
    m_cellWidth = qMax(1, width);
    horizontalHeader()->setDefaultSectionSize(m_cellWidth);
    for (int c = 0; model() && c < model()->columnCount(); ++c) horizontalHeader()->resizeSection(c, m_cellWidth);
}

void TRoomGrid::mousePressEvent(QMouseEvent *e)
{
    QTableView::mousePressEvent(e);
    emit pressed(e->position().toPoint(), e->button());
}

void TRoomGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && i.isValid()) {
        emit doubleClickedCell(i);
        return;
    }
    QTableView::mouseDoubleClickEvent(e);
}

void TRoomGrid::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        emit keyDown(Qt::Key_Return);
        return;
    }
    QTableView::keyPressEvent(e);
}

void TRoomGrid::contextMenuEvent(QContextMenuEvent *e)
{
    if (!attachedMenu) return;
    QMenu *menu = attachedMenu;
    emit contextMenuAbout(menu);
    menu->exec(e->globalPos());
}

void TRoomGrid::focusInEvent(QFocusEvent *e)
{
    QTableView::focusInEvent(e);
    emit focusEntered();
}

void TRoomGrid::focusOutEvent(QFocusEvent *e)
{
    QTableView::focusOutEvent(e);
    emit focusLeft();
}

// ---- area and type filters

void fillAreaAndTypeBoxes(TDModCore *dm, QComboBox *areas, QComboBox *types)
{
    areas->clear();
    areas->addItem(kAllAreas);
    areas->addItems(lines(dm->GetRoomAreaList()));
    areas->setCurrentIndex(0);
    if (!types) return;
    types->clear();
    types->addItem(kAllTypes);
    types->addItems(lines(dm->GetRoomTypeList()));
    types->setCurrentIndex(0);
}

void addAreaAndTypeConditions(const QComboBox *areas, const QComboBox *types, QString *sql, QVariantMap *params)
{
    const QString area = areas ? areas->currentText() : QString();
    const QString type = types ? types->currentText() : QString();
    if (!area.isEmpty() && area != kAllAreas) {
        *sql += QStringLiteral(" AND 房台区域描述 = :area");
        params->insert(QStringLiteral("area"), area);
    }
    if (!type.isEmpty() && type != kAllTypes) {
        *sql += QStringLiteral(" AND 房台类型描述 = :type");
        params->insert(QStringLiteral("type"), type);
    }
}

// ---- TfrmRoomList

TfrmRoomList::TfrmRoomList(QWidget *owner, TDModCore *dm) : QWidget(owner), m_dm(dm ? dm : coreDMod())
{
    setObjectName(QStringLiteral("TfrmRoomList"));
    setAttribute(Qt::WA_StyledBackground);
    setFont(uiFont(9));
    m_stateNames = kStateNames;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    TitleStrip = new QFrame(this);
    TitleStrip->setObjectName(QStringLiteral("TitleStrip"));
    TitleStrip->setAutoFillBackground(true);
    auto *title = new QHBoxLayout(TitleStrip);
    title->setContentsMargins(4, 2, 4, 2);
    ImageTitle = new QLabel(TitleStrip);
    ImageTitle->setObjectName(QStringLiteral("ImageTitle"));
    ImageTitle->setPixmap(roomStatePicture(RoomState::Occupied));
    dragBy(ImageTitle, this);
    Panel = new QLabel(TitleStrip);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setAutoFillBackground(true);
    Panel->setFont(uiFont(11, true));
    title->addWidget(ImageTitle);
    title->addWidget(Panel, 1);
    outer->addWidget(TitleStrip);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(4);
    outer->addLayout(body, 1);

    ADOQueryRoomList = new Dataset(this, QStringLiteral("ADOQueryRoomList"));
    if (m_dm) ADOQueryRoomList->setDatabase(m_dm->ADOConnection);
    RoomModel = new TRoomTileModel(ADOQueryRoomList, Columns, this);
    RoomModel->hintText = [this](int record) { return hintOf(record); };
    DBGridRoomList = new TRoomGrid(90, 95, this);
    DBGridRoomList->setObjectName(QStringLiteral("DBGridRoomList"));
    DBGridRoomList->setModel(RoomModel);
    DBGridRoomList->setItemDelegate(new TRoomTileDelegate(TRoomTileDelegate::Board, DBGridRoomList));
    DBGridRoomList->setMinimumWidth(Columns * 90 + DBGridRoomList->verticalScrollBar()->sizeHint().width() + 4);
    body->addWidget(DBGridRoomList, 1);

    // Side panel.
    auto *side = new QFrame(this);
    side->setObjectName(QStringLiteral("PanelRight"));
    side->setFixedWidth(192);
    auto *sl = new QVBoxLayout(side);
    sl->setContentsMargins(2, 0, 2, 2);
    sl->setSpacing(4);
    body->addWidget(side);

    auto *details = new TFramedBox(QStringLiteral("房台信息"), side);
    auto *dg = new QGridLayout(details);
    dg->setContentsMargins(4, 4, 4, 4);
    dg->setVerticalSpacing(3);
    dg->setHorizontalSpacing(0);   // the captions end in a wide colon: a full time stays on its line
    auto caption = [&](const char *name, const QString &text, int row) {
        auto *l = new QLabel(text, details);
        l->setObjectName(QString::fromLatin1(name));
        dg->addWidget(l, row, 0);
        return l;
    };
    auto value = [&](const char *name, int row) {
        auto *l = new QLabel(details);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(uiFont(9, true));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        dg->addWidget(l, row, 1);
        return l;
    };
    Label5 = caption("Label5", QStringLiteral("房台名称："), 0);
    Label6 = caption("Label6", QStringLiteral("房台代码："), 1);
    Label7 = caption("Label7", QStringLiteral("房台状态："), 2);
    Label8 = caption("Label8", QStringLiteral("房台类型："), 3);
    Label25 = caption("Label25", QStringLiteral("房台区域："), 4);
    Label9 = caption("Label9", QStringLiteral("帐 单 号："), 5);
    Label10 = caption("Label10", QStringLiteral("开台时间："), 6);
    Label11 = caption("Label11", QStringLiteral("订 位 人："), 7);
    Label12 = caption("Label12", QStringLiteral("客户姓名："), 8);
    Label13 = caption("Label13", QStringLiteral("赠送金额："), 9);
    Label14 = caption("Label14", QStringLiteral("应收金额："), 10);
    Label15 = value("Label15", 0);
    Label16 = value("Label16", 1);
    Label17 = value("Label17", 2);
    Label18 = value("Label18", 3);
    Label19 = value("Label19", 4);
    Label20 = value("Label20", 5);
    Label21 = value("Label21", 6);
    Label22 = value("Label22", 7);
    Label23 = value("Label23", 8);
    Label24 = value("Label24", 9);
    Label26 = value("Label26", 10);
    dg->setColumnStretch(1, 1);
    sl->addWidget(details);

    auto *filters = new TFramedBox(QStringLiteral("房台筛选"), side);
    auto *fg = new QGridLayout(filters);
    fg->setContentsMargins(4, 4, 4, 4);
    fg->addWidget(new QLabel(QStringLiteral("区域："), filters), 0, 0);
    CBox_RoomPlace = new QComboBox(filters);
    CBox_RoomPlace->setObjectName(QStringLiteral("CBox_RoomPlace"));
    fg->addWidget(CBox_RoomPlace, 0, 1);
    fg->addWidget(new QLabel(QStringLiteral("类型："), filters), 1, 0);
    CBox_RoomType = new QComboBox(filters);
    CBox_RoomType->setObjectName(QStringLiteral("CBox_RoomType"));
    fg->addWidget(CBox_RoomType, 1, 1);
    fg->setColumnStretch(1, 1);
    sl->addWidget(filters);

    auto *states = new TFramedBox(QStringLiteral("房台状态"), side);
    states->setObjectName(QStringLiteral("GroupBoxState"));
    states->setFixedHeight(8 + 21 * RoomStateCount + 22);
    for (int i = 0; i < RoomStateCount; ++i) {
        auto *cb = new QCheckBox(m_stateNames[i], states);
        cb->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        cb->setProperty("Tag", i);
        cb->setIcon(QIcon(roomStatePicture(RoomState(i))));
        cb->setIconSize(QSize(16, 16));
        cb->setGeometry(4, 18 + 21 * i, 136, 20);
        StateBoxes << cb;
    }
    PanelStateColor = new QFrame(states);
    PanelStateColor->setObjectName(QStringLiteral("PanelStateColor"));
    PanelStateColor->setGeometry(142, 10, 44, 8 + 21 * RoomStateCount + 4);
    sl->addWidget(states);

    LabelOpenRoomCount = new QLabel(side);
    LabelOpenRoomCount->setObjectName(QStringLiteral("LabelOpenRoomCount"));
    LabelOpenRoomCount->setFont(uiFont(10, true));
    sl->addWidget(LabelOpenRoomCount);
    sl->addStretch(1);

    TimerRefreshState = new QTimer(this);
    TimerRefreshState->setObjectName(QStringLiteral("TimerRefreshState"));
    TimerRefreshState->setInterval(60000);
    connect(TimerRefreshState, &QTimer::timeout, this, &TfrmRoomList::TimerRefreshStateTimer);

    // The board query, opened on every enabled room.
    ADOQueryRoomList->afterOpen = [this](Dataset &) { ADOQueryRoomListAfterOpen(); };
    ADOQueryRoomList->afterScroll = [this](Dataset &) { ADOQueryRoomListAfterScroll(); };
    if (m_dm) {
        QVariantMap params;
        ADOQueryRoomList->setSql(boardSql(&params));
        ADOQueryRoomList->open();
    }
    m_cell = 1;

    connect(DBGridRoomList, &TRoomGrid::pressed, this, &TfrmRoomList::DBGridRoomListMouseDown);
    connect(DBGridRoomList, &TRoomGrid::doubleClickedCell, this,
            [this](const QModelIndex &i) { DBGridRoomListDblClickCell(i.row(), i.column()); });
    connect(DBGridRoomList, &TRoomGrid::keyDown, this, [this](int key) { DBGridRoomListKeyDown(key); });
    connect(DBGridRoomList, &TRoomGrid::focusEntered, this, &TfrmRoomList::DBGridRoomListEnter);
    connect(DBGridRoomList, &TRoomGrid::focusLeft, this, &TfrmRoomList::DBGridRoomListExit);
    connect(DBGridRoomList, &TRoomGrid::contextMenuAbout, this, [this](QMenu *) { PopupMenuPopup(); });
    connect(DBGridRoomList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (m_opening || !current.isValid()) return;
                DBGridRoomListClickCell(current.row(), current.column());
                const int record = RoomModel->recordAt(current);
                if (record > 0 && record != ADOQueryRoomList->recNo()) ADOQueryRoomList->setRecNo(record);
            });

    if (m_dm) {
        FormCreate();
        // Settlements, the lobby and the production stations send no
        // message: the board catches up on its own every minute.
        TimerRefreshState->start();
    }
    connect(CBox_RoomPlace, &QComboBox::currentTextChanged, this, [this] { CBox_RoomPlaceChange(); });
    connect(CBox_RoomType, &QComboBox::currentTextChanged, this, [this] { CBox_RoomPlaceChange(); });
    for (QCheckBox *cb : StateBoxes) connect(cb, &QCheckBox::clicked, this, [this] { CBox_RoomPlaceChange(); });
}

void TfrmRoomList::FormCreate()
{
    fillAreaAndTypeBoxes(m_dm, CBox_RoomPlace, CBox_RoomType);

    // The colour legend, one swatch per state in code order.
    qDeleteAll(StateSwatches);
    StateSwatches.clear();
    Dataset codes(m_dm->ADOConnection);
    codes.setSql(QStringLiteral("SELECT 房台状态代码 FROM T_房台状态 ORDER BY 房台状态代码"));
    codes.open();
    int i = 0;
    for (codes.first(); !codes.eof(); codes.next(), ++i) {
        const int c = m_dm->GetRoomStateColor(roomStateOf(codes.field(QStringLiteral("房台状态代码")).value()));
        auto *swatch = new QLabel(PanelStateColor);
        swatch->setObjectName(QStringLiteral("StateColor%1").arg(i));
        swatch->setGeometry(4, 8 + 21 * i, 36, 16);
        swatch->setAutoFillBackground(true);
        QPalette pal = swatch->palette();
        pal.setColor(QPalette::Window, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        swatch->setPalette(pal);
        swatch->setFrameShape(QFrame::Box);
        swatch->show();
        StateSwatches << swatch;
    }

    refreshCounts();
    clearDetails();
}

QString TfrmRoomList::boardSql(QVariantMap *params) const
{
    QString sql = QStringLiteral(
        "SELECT 房台代码, 房台名称, 房台状态代码, 房台状态描述, 房台状态颜色, 帐单号, 启用即付款结算, "
        "房台区域描述, 房台类型描述, 开台时间, 订位人姓名, 客户姓名, 赠送金额, 应收金额, 当日开台次数, 最低消费, 房台费 "
        "FROM V_RoomStateDisplay WHERE 启用状态 = 1");
    addAreaAndTypeConditions(CBox_RoomPlace, CBox_RoomType, &sql, params);
    RoomStates ticked;
    for (QCheckBox *cb : StateBoxes)
        if (cb->isChecked()) ticked = ticked | RoomStates{roomStateOf(cb->property("Tag"))};
    if (!ticked.isEmpty()) sql += ticked.sqlCondition(QStringLiteral("房台状态代码"), QStringLiteral("s"), params);
    return sql + QStringLiteral(" ORDER BY 房台名称, 房台代码");
}

void TfrmRoomList::refreshCounts()
{
    // Without a filter the board holds every enabled room: the counts come
    // from its rows and only the day's openings are read. With one, the
    // counts and the openings are one grouped statement. A state without a
    // row in T_房台状态 counts none.
    QVector<int> counts(StateBoxes.size(), 0);
    auto count = [&counts](int code, int n) {
        if (code >= 0 && code < counts.size()) counts[code] += n;
    };
    Dataset q(m_dm->ADOConnection);
    q.setPrepared(true);
    if (m_allRooms) {
        const Dataset *rooms = ADOQueryRoomList;
        const int cState = rooms->fieldIndex(QStringLiteral("房台状态代码"));
        const int cDesc = rooms->fieldIndex(QStringLiteral("房台状态描述"));
        for (int r = 0, n = rooms->recordCount(); r < n; ++r) {
            const QVector<QVariant> &row = rooms->rowAt(r);
            if (!row[cDesc].isNull()) count(row[cState].toInt(), 1);
        }
        q.setSql(QStringLiteral("SELECT -1 AS Code, COUNT(*) AS N FROM T_帐单库 WHERE 帐单状态代码 <> 2"));
    } else {
        q.setSql(QStringLiteral("SELECT r.房台状态代码 AS Code, COUNT(*) AS N FROM T_房台库 r "
                                "JOIN T_房台状态 s ON s.房台状态代码 = r.房台状态代码 WHERE r.启用状态 = 1 "
                                "GROUP BY r.房台状态代码 "
                                "UNION ALL SELECT -1, COUNT(*) FROM T_帐单库 WHERE 帐单状态代码 <> 2"));
    }
    q.open();
    int opened = 0;
    for (q.first(); !q.eof(); q.next()) {
        const int code = q.field(QStringLiteral("Code")).asInt();
        const int n = q.field(QStringLiteral("N")).asInt();
        if (code == -1) opened = n;
        else count(code, n);
    }
    for (int j = 0; j < StateBoxes.size(); ++j)
        StateBoxes[j]->setText(m_stateNames[j] + QLatin1Char('(') + QString::number(counts[j]) + QLatin1Char(')'));
    LabelOpenRoomCount->setText(QStringLiteral("今日累计开台：") + QString::number(opened));
}

void TfrmRoomList::RefreshRoomList()
{
    if (!m_dm) return;
    reloadRooms();
    refreshCounts();
    emit reloaded();
}

void TfrmRoomList::TimerRefreshStateTimer()
{
    TimerRefreshState->stop();
    const auto again = qScopeGuard([this] { TimerRefreshState->start(); });
    if (dlg::modalOpen() || QApplication::activePopupWidget()) return;
    RefreshRoomList();
}

void TfrmRoomList::CBox_RoomPlaceChange()
{
    if (!m_dm) return;
    reloadRooms();
    emit reloaded();
}

void TfrmRoomList::reloadRooms()
{
    QVariantMap params;
    const QString sql = boardSql(&params);
    m_allRooms = params.isEmpty();
    m_dm->RunQuery(ADOQueryRoomList, sql, params, true);
}

void TfrmRoomList::ADOQueryRoomListAfterOpen()
{
    m_opening = true;
    RoomModel->reload();
    const int n = RoomModel->roomCount();
    if (n == 0) {
        DBGridRoomList->clearSelection();
        clearDetails();
        m_opening = false;
        return;
    }
    // The same room where it is still on the board; else the remembered cell.
    int cell = RoomModel->recordOfCode(m_cellRoom);
    if (cell == 0) cell = m_cell > n ? 1 : m_cell;
    m_cell = cell;
    m_cellRoom = RoomModel->tile(cell).code;
    DBGridRoomList->selectCell((cell - 1) / Columns, (cell - 1) % Columns);
    ADOQueryRoomList->setRecNo(cell);
    // Details once shown follow the selected room as it is now.
    if (!Label16->text().isEmpty()) showDetails();
    m_opening = false;
    if (isVisible() && isEnabled()) DBGridRoomList->setFocus();
}

void TfrmRoomList::ADOQueryRoomListAfterScroll()
{
    if (!m_dm || ADOQueryRoomList->isEmpty() || ADOQueryRoomList->recNo() < 1) return;
    Dataset *q = ADOQueryRoomList;
    m_dm->CurRoomCode = q->field(QStringLiteral("房台代码")).asTrimmed();
    m_dm->CurRoomName = q->field(QStringLiteral("房台名称")).asTrimmed();
    m_dm->CurRoomState = roomStateOf(q->field(QStringLiteral("房台状态代码")).value());
    m_dm->CurAccountNo = q->field(QStringLiteral("帐单号")).asTrimmed();
    m_dm->CurIsInstantPay = q->field(QStringLiteral("启用即付款结算")).asBool();
}

QString TfrmRoomList::selectedRoomCode() const { return m_cellRoom; }

void TfrmRoomList::DBGridRoomListMouseDown(const QPoint &pos, Qt::MouseButton)
{
    const QModelIndex index = DBGridRoomList->indexAt(pos);
    if (!index.isValid()) {
        DBGridRoomList->attachedMenu = nullptr;
        return;
    }
    DBGridRoomList->selectCell(index.row(), index.column());
    DBGridRoomListClickCell(index.row(), index.column());
    const int record = RoomModel->recordAt(index);
    if (record == 0) {
        DBGridRoomList->attachedMenu = nullptr;
        return;
    }
    if (ADOQueryRoomList->recNo() != record) ADOQueryRoomList->setRecNo(record);
    DBGridRoomList->attachedMenu = PopupMenu;
    showDetails();
}

void TfrmRoomList::DBGridRoomListClickCell(int row, int column)
{
    if (row < 0 || column < 0) return;
    m_cell = row * Columns + column + 1;
    const int record = m_cell <= RoomModel->roomCount() ? m_cell : 0;
    m_cellRoom = record ? RoomModel->tile(record).code : QString();
}

void TfrmRoomList::showDetails()
{
    Dataset *q = ADOQueryRoomList;
    if (q->isEmpty()) return;
    auto t = [q](const char *n) { return q->field(QString::fromUtf8(n)).asTrimmed(); };
    Label15->setText(t("房台名称"));
    Label16->setText(t("房台代码"));
    Label17->setText(t("房台状态描述"));
    Label18->setText(q->field(QStringLiteral("启用即付款结算")).asBool() ? QStringLiteral("即付款台") : QStringLiteral("包房"));
    Label19->setText(t("房台区域描述"));
    Label20->setText(t("帐单号"));
    Label21->setText(t("开台时间"));
    Label22->setText(t("订位人姓名"));
    Label23->setText(t("客户姓名"));
    Label24->setText(moneyText(q->value(QStringLiteral("赠送金额"))));
    Label26->setText(moneyText(q->value(QStringLiteral("应收金额"))));
}

void TfrmRoomList::clearDetails()
{
    for (QLabel *l : {Label15, Label16, Label17, Label18, Label19, Label20, Label21, Label22, Label23, Label24, Label26})
        l->clear();
}

QString TfrmRoomList::hintOf(int record) const
{
    const Dataset *q = ADOQueryRoomList;
    if (record < 1 || record > q->recordCount()) return QString();
    const int row = record - 1;
    auto t = [q, row](const char *n) { return q->valueAt(row, QString::fromUtf8(n)).toString().trimmed(); };
    const QString dashes(37, QLatin1Char('-'));
    const bool instant = q->valueAt(row, QStringLiteral("启用即付款结算")).toInt() != 0;
    return QStringList{QStringLiteral("房台名称：") + t("房台名称"),
                       QStringLiteral("房台代码：") + t("房台代码"),
                       QStringLiteral("房台类型：") + (instant ? QStringLiteral("即付款台") : QStringLiteral("包房")),
                       QStringLiteral("房台区域：") + t("房台区域描述"),
                       QStringLiteral("帐 单 号：") + t("帐单号"),
                       QStringLiteral("开台时间： ") + t("开台时间"),
                       dashes,
                       QStringLiteral("订 位 人：") + t("订位人姓名"),
                       QStringLiteral("客户姓名：") + t("客户姓名"),
                       dashes,
                       QStringLiteral("赠送金额：") + moneyText(q->valueAt(row, QStringLiteral("赠送金额"))),
                       QStringLiteral("应收金额：") + moneyText(q->valueAt(row, QStringLiteral("应收金额")))}
        .join(QLatin1Char('\n'));
}

QString TfrmRoomList::DBGridRoomListGridHint(int row, int column) const
{
    if (row < 0 || column < 0) return QString();
    const int n = row * Columns + column;
    if (n >= RoomModel->roomCount()) return QString();
    return hintOf(n + 1);
}

TfrmRoomList::~TfrmRoomList()
{
    // The grid and the other children are deleted after this body, when the
    // board is no longer whole: the grid can still lose the focus or change
    // its current cell then, and nothing of the board may answer.
    DBGridRoomList->selectionModel()->disconnect(this);
    DBGridRoomList->disconnect(this);
}

void TfrmRoomList::DBGridRoomListEnter()
{
    raise();
    QPalette pal = Panel->palette();
    pal.setColor(QPalette::Window, QColor(0x88, 0x96, 0xD9));
    Panel->setPalette(pal);
    ImageTitle->hide();
}

void TfrmRoomList::DBGridRoomListExit()
{
    QPalette pal = Panel->palette();
    pal.setColor(QPalette::Window, QColor(0xA7, 0xC7, 0xED));
    Panel->setPalette(pal);
    ImageTitle->show();
}

void TfrmRoomList::DBGridRoomListDblClickCell(int, int) {}
void TfrmRoomList::DBGridRoomListKeyDown(int) {}
void TfrmRoomList::PopupMenuPopup()
{
    m_menuRoom = selectedRoomCode();
    const int record = RoomModel->recordOfCode(m_menuRoom);
    m_menuRoomName = record ? RoomModel->tile(record).name : QString();
    m_menuState = record ? RoomModel->tile(record).state : RoomState::Free;
}

} // namespace ktv::shared
