/*
 * Builds a month picker: a month button stores its number in SelectedMonth and closes with mrOk,
 * while cancelling closes with mrCancel and leaves SelectedMonth at 0.
 */
#include "personnel/FormSelMonth.h"
#include "platform/Clock.h"
#include <QGridLayout>
#include <QLabel>

namespace ktv::personnel {

TfrmSelMonth::TfrmSelMonth(QWidget *owner) : KDialog(owner)
{
    setObjectName(QStringLiteral("TfrmSelMonth"));
    setWindowTitle(QStringLiteral("月份选择"));
    auto *g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("今天是： ") + Clock::today(), this), 0, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("请选择月份："), this), 1, 0, 1, 4);
    for (int m = 1; m <= 12; ++m) {
        auto *b = new QPushButton(QStringLiteral("%1月").arg(m), this);
        b->setObjectName(QStringLiteral("Month%1").arg(m));
        MonthButtons << b;
        // Four months to a row, below the two label rows: month 7 lands in row 2 + 6 / 4 = 3,
        // column 6 % 4 = 2.
        g->addWidget(b, 2 + (m - 1) / 4, (m - 1) % 4);
        connect(b, &QPushButton::clicked, this, [this, m] {
            SelectedMonth = m;
            done(mrOk);
        });
    }
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    g->addWidget(BtnCancel, 5, 3);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

} // namespace ktv::personnel
