/*
 * Loads the bills of a date range into one dataset and derives the grid, four totals and the
 * printed list from it. The query button runs the statement, has takingTotals add up the loaded
 * rows and writes the same four texts to the bottom bar and to the report's summary. Printing only
 * adds the heading, so the summary on paper is that of the last query.
 */
#include "analysis/FormQueryTaking.h"
#include "analysis/Queries.h"
#include "platform/Application.h"

namespace ktv::analysis {

using namespace report;

TfrmQueryTaking::TfrmQueryTaking(QWidget *owner)
    : TfrmQueryBase(owner, QStringLiteral("TfrmQueryTaking"), QStringLiteral("营业明细"))
{
    ADOQuery1 = NewQuery(QStringLiteral("ADOQuery1"));
    // A year's bills: the amounts come as binary numbers, every one read through Money.
    ADOQuery1->setBinaryNumbers(true);
    DBAdvStringGrid1 = AddGrid(this, QStringLiteral("DBAdvStringGrid1"), ADOQuery1,
                               {QStringLiteral("查询日期"), QStringLiteral("房台名称"), QStringLiteral("订位人姓名"),
                                QStringLiteral("房台费"), QStringLiteral("最低消费金额"), QStringLiteral("节目费金额"),
                                QStringLiteral("服务费金额"), QStringLiteral("小时费金额"), QStringLiteral("折扣率"),
                                QStringLiteral("折扣金额"), QStringLiteral("打折人姓名"), QStringLiteral("菜类消费金额"),
                                QStringLiteral("付款方式"), QStringLiteral("应收金额"), QStringLiteral("实收金额")});
    // Stretch 1 gives the grid all spare height; the totals bar below keeps its own.
    Body->addWidget(DBAdvStringGrid1, 1);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bar = new QHBoxLayout(Panel1);
    Label6 = new QLabel(QStringLiteral("开台总数："), Panel1);
    Label3 = new QLabel(QStringLiteral("营业总额："), Panel1);
    Label4 = new QLabel(QStringLiteral("赠送总额："), Panel1);
    Label5 = new QLabel(QStringLiteral("折扣总额："), Panel1);
    // Runs parallel to the label list of the loop below and must keep the same order. That order,
    // 6, 3, 4, 5, is also the one from left to right on the bar.
    const char *names[] = {"Label6", "Label3", "Label4", "Label5"};
    int i = 0;
    for (QLabel *l : {Label6, Label3, Label4, Label5}) {
        l->setObjectName(QString::fromLatin1(names[i++]));
        l->setFont(uiFont(10, true));
        bar->addWidget(l);
    }
    bar->addStretch(1);
    Body->addWidget(Panel1);

    QList<PrintColumn> columns;
    const struct { const char *caption, *field; double width; } cols[] = {
        {"日期", "查询日期", 18}, {"房台", "房台名称", 13}, {"房台费", "房台费", 13}, {"最低消费", "最低消费金额", 15},
        {"节目费", "节目费金额", 13}, {"服务费", "服务费金额", 13}, {"小时费", "小时费金额", 13}, {"折扣率", "折扣率", 11},
        {"折扣额", "折扣金额", 13}, {"折扣人", "打折人姓名", 13}, {"水酒消费", "菜类消费金额", 16},
        {"应收金额", "应收金额", 16}, {"实收金额", "实收金额", 16}};
    for (const auto &c : cols) columns << PrintColumn{QString::fromUtf8(c.caption), QString::fromUtf8(c.field), c.width};
    designListReport(*QuickRep1, QStringLiteral("QRLabelTitle"), columns);
    QuickRep1->summary.enabled = true;
    QuickRep1->summary.height = 9;
    // The text starts empty and is filled by the query, which finds it by the name QRLabelSum. It
    // starts at 2 and is 6 high, so it ends at 8, inside the band height of 9.
    QuickRep1->summary.addText(QRectF(0, 2, QuickRep1->contentWidth(), 6), QString())
        .setName(QStringLiteral("QRLabelSum"))
        .setFont(pixelFont(13, true));
    QuickRep1->setDataset(ADOQuery1);
    FormCreate();
}

void TfrmQueryTaking::SpeedButtonQueryClick()
{
    OpenQuery(ADOQuery1, takingSql(), BusinessWindow().params());
    // The texts are taken by position, so labels() must give at least four, in the order of the
    // captions set in the constructor. Each replaces the whole label, caption included.
    const QStringList labels = takingTotals(*ADOQuery1).labels();
    Label6->setText(labels[0]);
    Label3->setText(labels[1]);
    Label4->setText(labels[2]);
    Label5->setText(labels[3]);
    // The texts are joined with nothing between them, so any spacing on paper has to be part of
    // the texts themselves.
    SetTitle(QuickRep1, QStringLiteral("QRLabelSum"), labels.join(QString()));
}

void TfrmQueryTaking::SpeedButtonPrintClick()
{
    if (!RequireQuery(ADOQuery1)) return;
    SetTitle(QuickRep1, QStringLiteral("QRLabelTitle"), TitleText(QStringLiteral(" 营业明细报表")));
    ShowPreview(QuickRep1, {ADOQuery1});
}

} // namespace ktv::analysis
