#pragma once
// TfrmCancelOrderMenuQuery: the cancelled lines of a bill, or on request the
// statistics of its ordered items, with a summary line of counts and sums.
#include "platform/Dataset.h"
#include "platform/DatasetModel.h"
#include "platform/Dialogs.h"
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableView>
#include <QToolButton>

namespace ktv::shared {

class TDModCore;

class TfrmCancelOrderMenuQuery : public KDialog {
    Q_OBJECT
public:
    TfrmCancelOrderMenuQuery(QWidget *owner, const QString &accountNo, TDModCore *dm = nullptr);

    QTableView *DBGridOrderedMenu;      // the cancelled lines
    QTableView *DBAdvStringGrid1;       // the statistics of the ordered items
    QToolButton *SpeedButton2;          // 查看取消品
    QToolButton *SpeedButton1;          // 统计落单项
    QPushButton *BitBtn1;               // 关闭
    QLabel *LabelTotalInfo;
    Dataset *ADOQueryCancelOrderMenu, *ADOQueryTotalConsume, *ADOQuery;

    QString AccountNo;

public slots:
    void SpeedButton1Click();
    void FormClick();

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    TDModCore *m_dm;
    DatasetModel *m_cancelModel, *m_totalModel;
    QStackedLayout *m_grids;
};

} // namespace ktv::shared
