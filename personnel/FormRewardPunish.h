/*
 * Declares a module form that shows records in a grid with a filter bar and two memos, with slots
 * for adding, deleting, modifying, filtering and refreshing the memos.
 */
#pragma once
// TfrmRewardPunish: the reward and penalty list ("考核奖惩").
#include "personnel/FormPersonnalAdjust.h"

namespace ktv::personnel {

class TfrmRewardPunish : public TModuleForm {
    Q_OBJECT
public:
    explicit TfrmRewardPunish(QWidget *owner);
    QPushButton *BtnAdd, *BtnDelete, *BtnModify, *BtnPrint, *BtnClose;
    TFilterBar *FilterBar;
    TDBGrid *DBGrid1;
    QPlainTextEdit *MemoReason, *MemoMeasure;
public slots:
    void BtnAddClick();
    void BtnDeleteClick();
    void BtnModifyClick();
    void DeptDateFilter();
    void ShowMemos();
};

} // namespace ktv::personnel
