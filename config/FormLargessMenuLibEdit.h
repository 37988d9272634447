#pragma once
// TfrmLargessMenuLibEdit "可赠菜品编辑": one giftable item of a giver, new
// or changed (item mode), or every giftable item of a category below a
// price (category mode).
#include "config/DataModule.h"
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace ktv::config {

class TfrmLargessMenuLibEdit : public KDialog {
    Q_OBJECT
public:
    // Item mode: a new row, or the row of `itemCode`.
    TfrmLargessMenuLibEdit(QWidget *owner, const QString &giver, bool newRow, const QString &itemCode);
    // Category mode (the flag is set).
    TfrmLargessMenuLibEdit(QWidget *owner, const QString &giver, bool categoryMode);

    bool categoryMode() const { return m_category; }
    DBLookupComboBox *DBLookupComboBox1 = nullptr;   // item mode
    DBEdit *DBEditLimit = nullptr;
    QComboBox *ComboMenuType = nullptr;               // category mode
    QLineEdit *EditLimit = nullptr, *EditPrice = nullptr;
    QPushButton *BtnOK, *BtnCancel;

    void done(int r) override;

public slots:
    void BtnOKClick();

private:
    void build();
    TDMod *m_dm;
    QString m_giver;
    bool m_category = false;
    bool m_new = false;
    QString m_item;
};

} // namespace ktv::config
