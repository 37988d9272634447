#pragma once
// TfrmRewardPunishEdit: a reward or penalty (the current one, or a new one
// of a file).
#include "personnel/RecordEditor.h"

namespace ktv::personnel {

class TfrmRewardPunishEdit : public TRecordEditor {
    Q_OBJECT
public:
    explicit TfrmRewardPunishEdit(QWidget *owner);
    TfrmRewardPunishEdit(QWidget *owner, const QString &fileNo);
    bool NewRewardPunishRecord(const QString &fileNo);
    bool Save() override;
    QComboBox *CBType;
    QPushButton *BtnOK, *BtnCancel;
private:
    void build();
};

} // namespace ktv::personnel
