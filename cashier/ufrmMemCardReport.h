#pragma once
// TfrmMemCardReport: the member card top-up and consumption report of the
// open business day or of a range of closed days, with a subtotal per card
// class and a grand total.
#include "cashier/ufrmReportBase.h"
#include <QDateEdit>
#include <QRadioButton>

namespace ktv::cashier {

struct MemCardReportRows {
    QStringList fields;
    QVector<QVector<QVariant>> rows;
};

// The rows of the report: every top-up or card payment of the source
// (today's view, or the history view between two business dates, both
// included), each card class's rows followed by its subtotal ("小合计",
// the count of rows followed by "条" and the sums), classes in name order,
// and the grand total "总合计" last.
MemCardReportRows BuildMemCardReportRows(const QSqlDatabase &db, bool history, const QString &start,
                                         const QString &end);

class TfrmMemCardReport : public TfrmRepBase {
    Q_OBJECT
public:
    explicit TfrmMemCardReport(QWidget *owner = nullptr);

    Dataset *GetReportDataSet() override;
    Dataset *LoadMemCardReport(bool history);

    Dataset *ADOQueryMemCardReport;
    QRadioButton *RadioButton1, *RadioButton2;
    QDateEdit *SDateTimePicker, *EDateTimePicker;
    QLabel *Label1;

private:
    void DesignReport();
};

} // namespace ktv::cashier
