#pragma once
// TfrmDBTools: "系统维护工具", deletes old history for a range of dates and
// the kinds of record ticked, each kind in one transaction, after a warning.
#include "platform/Dialogs.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

namespace ktv::analysis {

class TfrmDBTools : public KDialog {
    Q_OBJECT
public:
    explicit TfrmDBTools(QWidget *owner = nullptr);

    QDateEdit *DatePick1, *DatePick2;
    QList<QCheckBox *> CheckBoxes;       // CheckBox1 ... CheckBox7
    QLabel *LabelState;
    QPushButton *BitBtn1, *BitBtn2;

    void FormCreate();
    void BitBtn1Click();
};

} // namespace ktv::analysis
