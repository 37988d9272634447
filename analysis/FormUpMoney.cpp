/*
 * Works out commission in one of two ways: as a percentage of the consumption of the rooms a
 * person booked, or on the commission items sold. The query button computes the persons for the
 * chosen mode, keeps the date window in m_window and puts the rows into ADOQueryGroup; the current
 * row there decides what ReadDetail loads. The two modes use different person fields, so changing
 * the mode empties both lists. Printing works in the first mode only.
 */
#include "analysis/FormUpMoney.h"
#include "analysis/DataModule.h"
#include "analysis/Queries.h"
#include <QRadioButton>
#include <QSplitter>

namespace ktv::analysis {

using namespace report;

TfrmQueryUpMoney::TfrmQueryUpMoney(QWidget *owner)
    : TfrmQueryBase(owner, QStringLiteral("TfrmQueryUpMoney"), QStringLiteral("提成查询"))
{
    RadioGroupMode = new QGroupBox(QStringLiteral("提成选项"), Panel8);
    RadioGroupMode->setObjectName(QStringLiteral("RadioGroup1"));
    ModeItems = new QButtonGroup(RadioGroupMode);
    auto *ml = new QVBoxLayout(RadioGroupMode);
    ml->setContentsMargins(6, 0, 6, 0);
    ml->setSpacing(0);
    int i = 0;
    for (const char *text : {"按房台实消额百分比计算", "按提成品消费总额计算"}) {
        auto *b = new QRadioButton(QString::fromUtf8(text), RadioGroupMode);
        // The ids follow the captions: 0 is the percentage of room consumption, 1 the total of
        // commission items.
        ModeItems->addButton(b, i++);
        ml->addWidget(b);
    }
    ModeItems->button(0)->setChecked(true);
    EditAgio = new QLineEdit(QStringLiteral("20"), Panel8);
    EditAgio->setObjectName(QStringLiteral("EditAgio"));
    EditAgio->setFixedWidth(40);
    // Each insertion moves the index on, which keeps the widgets in the order written. With the
    // picker at place 4, the gap goes to 5, the group to 6, the rate to 7 and the percent sign to
    // 8.
    int at = TopBar->indexOf(DatePick2) + 1;
    TopBar->insertSpacing(at++, 8);
    TopBar->insertWidget(at++, RadioGroupMode);
    TopBar->insertWidget(at++, EditAgio);
    TopBar->insertWidget(at++, new QLabel(QStringLiteral("%"), Panel8));
    AddSumDetailPrint(BtnPrintSum, BtnPrintDetail, [this](int tag) { PrintClick(tag); });

    ADOQueryGroup = NewQuery(QStringLiteral("ADOQueryGroup"));
    ADOQueryDetail = NewQuery(QStringLiteral("ADOQueryDetail"));
    auto *split = new QSplitter(Qt::Horizontal, this);
    // Neither grid gets a column list, as the two modes fill them with different fields.
    DBAdvStringGrid1 = AddGrid(split, QStringLiteral("DBAdvStringGrid1"), ADOQueryGroup);
    DBAdvStringGrid2 = AddGrid(split, QStringLiteral("DBAdvStringGrid2"), ADOQueryDetail);
    split->setStretchFactor(1, 2);
    Body->addWidget(split, 1);
    Panel = new QLabel(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Body->addWidget(Panel);
    OnRowChange(DBAdvStringGrid1, ADOQueryGroup, [this] { ReadDetail(); });
    connect(ModeItems, &QButtonGroup::idClicked, this, [this] { RadioGroupModeClick(); });

    const double agioWidth = 22;
    // The empty field name marks the rate column, which no field of the dataset supplies; the loop
    // below finds it by that mark.
    designListReport(*QuickRep1, QStringLiteral("QRLabelTitle1"),
                     {{QStringLiteral("提成人姓名"), QStringLiteral("订位人姓名"), 34},
                      {QStringLiteral("提成人代码"), QStringLiteral("订位人代码"), 30},
                      {QStringLiteral("定位次数"), QStringLiteral("订位次数"), 24},
                      {QStringLiteral("实消总额"), QStringLiteral("实消总额"), 32},
                      {QStringLiteral("提成率"), QString(), agioWidth},
                      {QStringLiteral("提成总额"), QStringLiteral("提成金额"), 32}});
    // The rate column prints the rate label.
    for (Item &it : QuickRep1->detail.items)
        if (it.field.isEmpty() && it.kind == ItemKind::Field) {
            // Turns the empty field into a computed item. The function runs when the report is
            // produced, so it prints the text then standing in EditAgio.
            it.kind = ItemKind::Computed;
            it.compute = [this](const Context &) { return EditAgio->text() + QLatin1Char('%'); };
            it.setName(QStringLiteral("QRLabelAgio1"));
        }
    QuickRep1->setDataset(ADOQueryGroup);

    // The detail of the current booker: the person's figures, then the bills.
    QuickRep2 = new Report(this, QStringLiteral("QuickRep2"));
    designListReport(*QuickRep2, QStringLiteral("QRLabelTitle2"),
                     {{QStringLiteral("日期"), QStringLiteral("日期"), 24}, {QStringLiteral("房台名称"), QStringLiteral("房台名称"), 24},
                      {QStringLiteral("房台费"), QStringLiteral("房台费"), 22},
                      {QStringLiteral("最低消费金额"), QStringLiteral("最低消费金额"), 28},
                      {QStringLiteral("酒水消费金额"), QStringLiteral("菜类消费金额"), 28},
                      {QStringLiteral("实消总额"), QStringLiteral("实消总额"), 30},
                      {QStringLiteral("提成金额"), QStringLiteral("提成金额"), 30}});
    Report &r = *QuickRep2;
    // Makes room for what is added below: captions from 17 to 23, values from 23 to 31, and the
    // heading of the bills from 33 to 39.
    r.titleBand.height = 40;
    const QList<PrintColumn> person = {{QStringLiteral("提成人姓名"), QStringLiteral("订位人姓名"), 32},
                                       {QStringLiteral("提成人代码"), QStringLiteral("订位人代码"), 30},
                                       {QStringLiteral("定位次数"), QStringLiteral("订位次数"), 24},
                                       {QStringLiteral("实消总额"), QStringLiteral("实消总额"), 34},
                                       {QStringLiteral("提成率"), QString(), 22},
                                       {QStringLiteral("提成金额"), QStringLiteral("提成金额"), 34}};
    // The left edge grows by each width, so the columns start at 0, 32, 62, 86, 120 and 142 and
    // end at 176.
    double x = 0;
    for (const PrintColumn &c : person) {
        r.titleBand.addText(QRectF(x, 17, c.width, 6), c.caption, Qt::AlignCenter).setFont(pixelFont(12, true));
        // The report runs over ADOQueryDetail, while these figures belong to the person, so they
        // are computed from the current row of ADOQueryGroup. The field name is copied into the
        // function because the list of columns is gone by the time the report is produced.
        Item &v = c.field.isEmpty()
            ? r.titleBand.addComputed(QRectF(x, 23, c.width, 8), [this](const Context &) { return EditAgio->text() + QLatin1Char('%'); },
                                      Qt::AlignCenter)
            : r.titleBand.addComputed(QRectF(x, 23, c.width, 8),
                                      [this, f = c.field](const Context &) {
                                          // Without a person the value prints as blank.
                                          if (!ADOQueryGroup->isActive() || ADOQueryGroup->isEmpty()) return QString();
                                          const QVariant v = ADOQueryGroup->value(f);
                                          return isMoneyField(f) ? formatValue(v, Format::Money) : v.toString();
                                      },
                                      Qt::AlignCenter);
        v.setFont(pixelFont(16, true));
        if (c.field.isEmpty()) v.setName(QStringLiteral("QRLabelAgio2"));
        x += c.width;
    }
    r.titleBand.addText(QRectF(0, 33, 60, 6), QStringLiteral("提成明细项")).setFont([] {
        QFont f = pixelFont(13, true);
        f.setItalic(true);
        return f;
    }());
    QuickRep2->setDataset(ADOQueryDetail);
    FormCreate();
}

void TfrmQueryUpMoney::RadioGroupModeClick()
{
    // The rows on screen no longer fit the mode: ReadDetail would look for a code field that the
    // old list lacks. The new mode shows nothing until the next query.
    ADOQueryGroup->close();
    ADOQueryDetail->close();
    Panel->clear();
}

void TfrmQueryUpMoney::SpeedButtonQueryClick()
{
    const int rate = commissionRate(EditAgio->text());
    // The old detail belongs to a person of the list about to be replaced.
    ADOQueryDetail->close();
    if (Mode() == 0) {
        // Each mode has its own kind of window, business dates here and noon to noon below. It is
        // stored before the persons are loaded, so a ReadDetail set off by the new rows already
        // has the new dates.
        m_window = BusinessWindow();
        const RoomCommission c = roomCommission(DMod->ADOConnection, m_window, rate);
        ADOQueryGroup->setData(c.persons.fields, c.persons.rows);
        Panel->setText(c.bottomText());
    } else {
        m_window = NoonWindow();
        const ItemCommission c = itemCommission(DMod->ADOConnection, m_window, rate);
        ADOQueryGroup->setData(c.persons.fields, c.persons.rows);
        Panel->setText(c.bottomText());
    }
    // Loads the detail of the person now current without waiting for a row change. With no persons
    // it closes the detail.
    ReadDetail();
}

void TfrmQueryUpMoney::ReadDetail()
{
    if (!ADOQueryGroup->isActive() || ADOQueryGroup->isEmpty()) {
        ADOQueryDetail->close();
        return;
    }
    const int rate = commissionRate(EditAgio->text());
    // The person's code is 订位人代码 in this mode and 提成人代码 in the other. The other mode also leaves
    // m_window aside and takes its bounds from the pickers: an end date of 2024-05-03 becomes
    // 2024-05-03 23:59:59, so the whole last day counts.
    if (Mode() == 0) {
        const Rows d = roomCommissionDetail(DMod->ADOConnection, m_window,
                                            ADOQueryGroup->field(QStringLiteral("订位人代码")).asString(), rate);
        ADOQueryDetail->setData(d.fields, d.rows);
    } else {
        // Calendar days of the pickers, lines of any kind.
        OpenQuery(ADOQueryDetail, itemCommissionDetailSql(),
                  {{QStringLiteral("c"), ADOQueryGroup->field(QStringLiteral("提成人代码")).asString()},
                   {QStringLiteral("f"), DatePick1->date().toString(QStringLiteral("yyyy-MM-dd"))},
                   {QStringLiteral("t"), DatePick2->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")}});
    }
}

void TfrmQueryUpMoney::PrintClick(int tag)
{
    // Both reports are laid out with the fields of the first mode, such as 订位人姓名 and 实消总额, so the
    // buttons do nothing in the other.
    if (Mode() != 0) return;
    if (!RequireQuery(ADOQueryGroup)) return;
    // Tag 0 prints the list of persons, any other tag the bills of the current person.
    if (tag == 0) {
        SetTitle(QuickRep1, QStringLiteral("QRLabelTitle1"), TitleText(QStringLiteral(" 提成汇总报表")));
        ShowPreview(QuickRep1, {ADOQueryGroup, ADOQueryDetail});
    } else {
        SetTitle(QuickRep2, QStringLiteral("QRLabelTitle2"), TitleText(QStringLiteral(" 提成明细报表")));
        // Both datasets are needed here: the rows come from ADOQueryDetail and the person's
        // figures in the title band from ADOQueryGroup.
        ShowPreview(QuickRep2, {ADOQueryGroup, ADOQueryDetail});
    }
}

} // namespace ktv::analysis
