#pragma once
// TfrmQueryAccountUnit: "帐单查询", the history bills of a range of business
// dates found by bill number and room name, narrowed by kind, with the lines
// of the bill chosen and the reprint of that bill.
#include "analysis/QueryBase.h"
#include <QComboBox>
#include <QLineEdit>

namespace ktv::analysis {

class TfrmQueryAccountUnit : public TfrmQueryBase {
    Q_OBJECT
public:
    explicit TfrmQueryAccountUnit(QWidget *owner = nullptr);

    QComboBox *CBox_Room;
    QLineEdit *EditAccountNo;
    QGroupBox *GroupBoxKinds;        // "操作项"
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5;
    Dataset *ADOQueryAccountUnit, *ADOQueryConsume;
    Dataset *ADOQueryPrintConsumeDetail, *ADOQueryPrintConsume_LargessDetail, *ADOQueryPrintConsume_CancelDetail;
    QTableView *DBAdvStringGrid2, *DBAdvStringGrid1;
    // The venue name read for the reprint.
    QString VenueName;

    // Whether a query has set the base condition.
    bool HasBaseCondition() const { return m_base.set; }

    void SpeedButtonQueryClick() override;      // "查询" (SpeedButton8)
    void SpeedButtonPrintClick() override;      // "打印" (SpeedButton7): the reprint
    void KindClick(int kind);                   // SpeedButton1Click ... SpeedButton5Click
    void DBAdvStringGrid2ClickCell();

private:
    // The base condition of the last query: its dates and texts.
    struct Base {
        bool set = false;
        DateWindow window;
        QString accountNo, room;
    } m_base;
    void readBills(const QString &kindCondition, const QVariantMap &kindParams);
};

} // namespace ktv::analysis
