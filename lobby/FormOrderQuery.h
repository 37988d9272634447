#pragma once
// TfrmOrderQuery: the placed lines of a bill ("落单查询"), cancelled ones
// with their flag, and the count, quantity and amount of those that stand.
#include "platform/Dataset.h"
#include "platform/Dialogs.h"
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace ktv::lobby {

class TDMod;

class TfrmOrderQuery : public KDialog {
    Q_OBJECT
public:
    TfrmOrderQuery(const QString &accountNo, QWidget *owner, TDMod *dm = nullptr);

    QTableView *DBAdvStringGrid1;
    QLabel *LabelTotalInfo;
    QPushButton *BtnClose;

    void FormCreate();

private:
    QString m_accountNo;
    TDMod *m_dm;
};

} // namespace ktv::lobby
