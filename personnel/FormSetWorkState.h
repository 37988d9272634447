#pragma once
// TfrmSetWorkState: edits a day of the current monthly attendance sheet
// ("月考勤记录编辑"); TStateButtons: the eight day-code buttons it shares
// with the plan day editor.
#include "personnel/RecordEditor.h"
#include <QGroupBox>
#include <QSpinBox>

namespace ktv::personnel {

class TStateButtons : public QGroupBox {
    Q_OBJECT
public:
    TStateButtons(QWidget *parent, const QString &title);
    // Presses the button of the code; any other code releases them all.
    void setCode(const QVariant &code);
    int code() const;                 // -1 when no button is down
    QList<QToolButton *> buttons;
signals:
    void codeClicked(int code);
};

class TfrmSetWorkState : public TRecordEditor {
    Q_OBJECT
public:
    explicit TfrmSetWorkState(QWidget *owner);
    bool Save() override;
    QLabel *LabelName, *LabelCode;
    QSpinBox *SpinDay;
    TStateButtons *GroupState;
    QPushButton *BtnOK, *BtnCancel, *BtnApply;
public slots:
    void SpinDayChange();
    void BtnApplyClick();
private:
    bool hasSheet() const;
    int m_day = 1;
};

} // namespace ktv::personnel
