#pragma once
// TfrmPersonnalAdjust: the post change and departure lists ("人事变动"), and
// the department and date filter bar it shares with the reward list.
#include "personnel/Controls.h"

namespace ktv::personnel {

class TFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit TFilterBar(QWidget *parent);
    QLineEdit *EditName, *EditFrom, *EditTo;
    QComboBox *CBDept;
    QPushButton *BtnSearch;
signals:
    void nameChanged();
    void filterChanged();
};

// Loads the table's rows by the bar's department and dates into the
// dataset; false (the list left as it was) when only one date is given.
bool loadDeptDateFilter(Dataset *ds, const QString &table, const QString &deptColumn, const TFilterBar *bar);

class TfrmPersonnalAdjust : public TModuleForm {
    Q_OBJECT
public:
    explicit TfrmPersonnalAdjust(QWidget *owner);

    int ListMode = 0;   // 0 nothing listed, 1 post changes, 2 departures
    QPushButton *BtnChangeList, *BtnExitList, *BtnAdd, *BtnDelete, *BtnModify, *BtnPrint, *BtnQuery, *BtnClose;
    TFilterBar *FilterBar;
    TDBGrid *GridChange, *GridExit;

public slots:
    void BtnChangeListClick();
    void BtnExitListClick();
    void BtnAddClick();
    void BtnDeleteClick();
    void BtnModifyClick();
    void NameFilter();
    void DeptDateFilter();

private:
    Dataset *current() const;
    void enableLeft();
};

} // namespace ktv::personnel
