#pragma once
// TfrmAccountReport: the business-day revenue report: one row per bill,
// all bills, one cashier's or one room area's, of private rooms, instant-pay
// tables or both, normal income or void bills.
#include "cashier/ufrmReportBase.h"
#include <QComboBox>

namespace ktv::cashier {

class TfrmAccountReport : public TfrmRepBase {
    Q_OBJECT
public:
    explicit TfrmAccountReport(QWidget *owner = nullptr);

    Dataset *GetReportDataSet() override;

    // Filter state: report kind 0 all bills, 1 by cashier, 2 by room area;
    // room class 0 private rooms, 1 instant-pay tables, 2 all; bill kind
    // 1 normal income, 2 void bills; the cashier or area code.
    int ReportKind = 0;
    int RoomClass = 0;
    int BillKind = 0;
    QString Code;

    Dataset *ADOQueryReport;       // the rows
    QLabel *lblAccountReportType, *lblReportType, *lblAccountType, *lblBalance, *lblRoomRect;
    QComboBox *cbbAccountReportType, *cbbReportType, *cbbAccountType, *cbbBalance, *cbbRoomRect;

public slots:
    void cbbAccountReportTypeChange();
    void cbbReportTypeChange();
    void cbbAccountTypeChange();
    void cbbBalanceChange();
    void cbbRoomRectChange();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void DesignReport();
};

// The items of a list box from a list whose entries follow "@" signs: each
// "@" becomes a line break and the lines are the items.
QStringList listEntries(const QString &atList);

} // namespace ktv::cashier
