#pragma once
// TfrmPresonnalAdjust_ExitEdit: a departure (the current one, or a new one
// of a file); saving it sets the file's state to 5.
#include "personnel/RecordEditor.h"

namespace ktv::personnel {

class TfrmPresonnalAdjust_ExitEdit : public TRecordEditor {
    Q_OBJECT
public:
    explicit TfrmPresonnalAdjust_ExitEdit(QWidget *owner);
    TfrmPresonnalAdjust_ExitEdit(QWidget *owner, const QString &fileNo);
    bool NewExitRecord(const QString &fileNo);
    bool Save() override;
    QPushButton *BtnOK, *BtnCancel;
private:
    void build();
};

} // namespace ktv::personnel
