#pragma once
// TfrmReport_DaySum: the cashier's day report (the settled bills of the
// logged-on cashier, of all cashiers, or of the hall tables, with a pivot
// of their payment lines by pay type and a total row), the room move and
// merge log, and the void bills.
#include "platform/DatasetModel.h"
#include "platform/Dialogs.h"
#include "platform/report/Report.h"
#include <QPushButton>
#include <QTableView>
#include <functional>

namespace ktv::cashier {

struct DaySumRows {
    QStringList fields;
    QStringList payColumns;                 // the pay-type columns, in order
    QVector<QVector<QVariant>> rows;        // the bills, then the total row
};

// The rows of day report n (1 the cashier's private-room bills, 2 all
// private-room bills, 3 the hall tables' instant-pay bills): one row per
// settled bill with the sum of each pay type in its own column (a pay type
// the venue added gets a column of its own), and the total row "合计：".
// Amounts are exact to the cent. The rows are computed in memory from one
// statement, so stations making reports at the same time never meet.
DaySumRows BuildDaySumRows(const QSqlDatabase &db, int reportNo, const QString &cashierCode,
                           const std::function<void(int position, int maximum)> &progress = {});

class TfrmReport_DaySum : public KDialog {
    Q_OBJECT
public:
    TfrmReport_DaySum(QWidget *owner, int reportNo);

    int ReportNo;
    QTableView *DBGridOrderedMenu;
    DatasetModel *DataSourceRoomDayReport;
    QWidget *Panel1;
    QPushButton *BitBtn5, *BitBtn4;
    report::Report *QuickRep1;

    void BuildDaySumReport(int n);

public slots:
    void BitBtn5Click();
    void BitBtn4Click();

private:
    void DesignDayReport(const QStringList &payColumns);
    void DesignListReport(const QString &title, const QList<QPair<QString, double>> &columns);
};

} // namespace ktv::cashier
