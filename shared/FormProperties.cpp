/*
 * Shows one room's row of V_RoomStateDisplay as read-only text on two tabs. The constructor builds
 * a label per column and records it in `fields` under the column's name, then runs the query and
 * calls fill(), which walks that hash and copies the row into the labels and check boxes. From
 * then on the sheet works from these copies, so valueOf() still answers once the dataset is
 * closed. The dataset may belong to the data module, so done() closes it when the sheet goes away.
 */
#include "shared/FormProperties.h"
#include "platform/Application.h"
#include "shared/DModCore.h"
#include "shared/FormChildRoomList.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ktv::shared {

namespace {
const char *const kMoneyColumns[] = {"房台费", "最低消费单价", "最低消费", "节目费单价", "节目费", "小时费单价"};

// Columns listed above are formatted through asMoney() by fill(); a fee column added to the sheet
// needs its name there too, or it is shown as plain trimmed text.
bool isMoneyColumn(const QString &c)
{
    for (const char *m : kMoneyColumns)
        if (c == QString::fromUtf8(m)) return true;
    return false;
}
} // namespace

TfrmProperties::TfrmProperties(QWidget *owner, const QString &roomCode, TDModCore *dm) : KDialog(owner)
{
    setObjectName(QStringLiteral("TfrmProperties"));
    setWindowTitle(QStringLiteral("房台属性"));
    setFixedSize(360, 441);
    TDModCore *m = dm ? dm : coreDMod();
    // The dataset is looked up by object name among the data module's children. The fallback below
    // is parented to the sheet and dies with it, while a found one outlives it.
    ADOQueryRoomProperties = m ? m->findChild<Dataset *>(QStringLiteral("ADOQueryRoomProperties")) : nullptr;
    if (!ADOQueryRoomProperties) ADOQueryRoomProperties = new Dataset(this, QStringLiteral("ADOQueryRoomProperties"));
    if (m) ADOQueryRoomProperties->setDatabase(m->ADOConnection);

    ImageTop = new QLabel(this);
    ImageTop->setObjectName(QStringLiteral("ImageTop"));
    ImageTop->setFixedHeight(48);
    ImageTop->setAutoFillBackground(true);
    QPalette pal = ImageTop->palette();
    pal.setColor(QPalette::Window, QColor(0xA7, 0xC7, 0xED));
    ImageTop->setPalette(pal);
    ImageTop->setPixmap(roomStatePicture(RoomState::Free).scaled(40, 40));
    ImageTop->setContentsMargins(8, 4, 8, 4);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The column name is at once the label's object name, its key in `fields` and the column that
    // fill() reads. A column may therefore stand on one page only: a second insert would replace
    // the first label, which would then stay blank.
    auto page = [this](const QString &title, const QList<std::tuple<QString, QString, QString>> &rows) {
        auto *w = new QWidget(PageControl1);
        auto *form = new QFormLayout(w);
        form->setVerticalSpacing(10);
        for (const auto &[caption, column, suffix] : rows) {
            auto *value = new QLabel(w);
            value->setObjectName(column);
            value->setProperty("suffix", suffix);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            form->addRow(caption, value);
            fields.insert(column, value);
        }
        PageControl1->addTab(w, title);
        return form;
    };
    page(QStringLiteral("基本信息"),
         {{QStringLiteral("房台名称："), QStringLiteral("房台名称"), QString()},
          {QStringLiteral("房台代码："), QStringLiteral("房台代码"), QString()},
          {QStringLiteral("当前状态："), QStringLiteral("房台状态描述"), QString()},
          {QStringLiteral("所属区域："), QStringLiteral("房台区域描述"), QString()},
          {QStringLiteral("容纳人数："), QStringLiteral("容纳人数"), QStringLiteral("人")},
          {QStringLiteral("房台类型："), QStringLiteral("房台类型描述"), QString()},
          {QStringLiteral("开台时间："), QStringLiteral("开台时间"), QString()},
          {QStringLiteral("帐单号："), QStringLiteral("帐单号"), QString()},
          {QStringLiteral("预订服务号："), QStringLiteral("预订服务号"), QString()},
          {QStringLiteral("开台次数："), QStringLiteral("当日开台次数"), QStringLiteral("次")}});
    QFormLayout *fees = page(QStringLiteral("资费信息"),
                             {{QStringLiteral("房台费："), QStringLiteral("房台费"), QString()},
                              {QStringLiteral("最低消费单价："), QStringLiteral("最低消费单价"), QString()},
                              {QStringLiteral("最低销金额："), QStringLiteral("最低消费"), QString()},
                              {QStringLiteral("节目费单价："), QStringLiteral("节目费单价"), QString()},
                              {QStringLiteral("小时费："), QStringLiteral("小时费单价"), QString()},
                              {QStringLiteral("节目费金额："), QStringLiteral("节目费"), QString()}});
    auto check = [&](const char *name, const QString &caption) {
        // Index 1 is the fee page, so that page has to be the second one added.
        auto *cb = new QCheckBox(caption, PageControl1->widget(1));
        cb->setObjectName(QString::fromLatin1(name));
        cb->setEnabled(false);
        fees->addRow(cb);
        return cb;
    };
    CheckBoxInstantPay = check("CheckBoxInstantPay", QStringLiteral("即付款房台"));
    CheckBoxHourly = check("CheckBoxHourly", QStringLiteral("小时计费房台"));
    CheckBoxMinConsume = check("CheckBoxMinConsume", QStringLiteral("最低消费限制"));

    QFont bold = font();
    bold.setBold(true);
    // value() answers null for an unknown key, so the names used here must be among the rows given
    // to page() above.
    fields.value(QStringLiteral("预订服务号"))->setFont(bold);
    fields.value(QStringLiteral("帐单号"))->setFont(bold);
    QPalette red = fields.value(QStringLiteral("帐单号"))->palette();
    red.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    fields.value(QStringLiteral("帐单号"))->setPalette(red);

    BtnClose = new QPushButton(QStringLiteral("关闭"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setAutoDefault(false);
    connect(BtnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 8);
    l->addWidget(ImageTop);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(8, 0, 8, 0);
    inner->addWidget(PageControl1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnClose);
    inner->addLayout(buttons);
    l->addLayout(inner, 1);

    // A shared dataset may still hold an earlier query and its parameters; both go before the new
    // SQL is set and bound.
    ADOQueryRoomProperties->close();
    ADOQueryRoomProperties->clearParams();
    ADOQueryRoomProperties->setSql(QStringLiteral("SELECT * FROM V_RoomStateDisplay WHERE 房台代码 = :code"));
    ADOQueryRoomProperties->bind(QStringLiteral("code"), roomCode);
    // Without a data module there is no connection: the query stays closed, and fill() leaves the
    // texts blank and the boxes unticked.
    if (m) ADOQueryRoomProperties->open();
    fill();
}

QString TfrmProperties::valueOf(const QString &column) const
{
    // The text comes from the label, unit included: a capacity of 8 gives "8人". An unknown column
    // gives an empty string.
    QLabel *l = fields.value(column);
    return l ? l->text() : QString();
}

void TfrmProperties::fill()
{
    const bool has = ADOQueryRoomProperties->isActive() && !ADOQueryRoomProperties->isEmpty();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        QString v;
        // A column that the view does not have is skipped, and its label is left blank just as for
        // a null.
        if (has && ADOQueryRoomProperties->fieldIndex(it.key()) >= 0) {
            const Field f = ADOQueryRoomProperties->field(it.key());
            if (!f.isNull()) v = isMoneyColumn(it.key()) ? f.asMoney().toString() : f.asTrimmed();
        }
        const QString suffix = it.value()->property("suffix").toString();
        // The unit follows a value only, so a null 容纳人数 shows nothing rather than a lone "人".
        it.value()->setText(v.isEmpty() ? v : v + suffix);
    }
    auto flag = [&](const char *column) {
        // `has` is tested first so that no field is read when there is no row.
        return has && ADOQueryRoomProperties->field(QString::fromUtf8(column)).asBool();
    };
    CheckBoxInstantPay->setChecked(flag("启用即付款结算"));
    CheckBoxHourly->setChecked(flag("启用小时计费"));
    CheckBoxMinConsume->setChecked(flag("启用最低消费"));
}

void TfrmProperties::done(int r)
{
    ADOQueryRoomProperties->close();
    KDialog::done(r);
}

} // namespace ktv::shared
