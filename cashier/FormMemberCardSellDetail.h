#pragma once
// TfrmMemeberCardSellDetail: the card sales of a period and seller, or of a
// card class, with their count and the money received, opening the member
// window for a sale.
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace ktv::cashier {

class TDMod;

class TfrmMemeberCardSellDetail : public KDialog {
    Q_OBJECT
public:
    explicit TfrmMemeberCardSellDetail(QWidget *owner);

    QDateEdit *StartDatePicker, *EndDatePicker;
    QComboBox *CBox_SellMan;
    QTreeWidget *TreeView;
    QPushButton *BitBtn3, *BtnDetail, *BtnPrint, *BitBtn1;
    QLabel *LabelTotal;
    DBGrid *DBGrid1;

public slots:
    void BitBtn3Click();
    void TreeViewClick();
    void BtnDetailClick();

    void done(int r) override;

private:
    TDMod *m_dm;
};

} // namespace ktv::cashier
