#pragma once
// TfrmMoneySet: the currencies and their rates. Closing drops a pending
// change (nothing is posted unseen); a rate must be above 0.
#include "config/FormMasterData.h"

namespace ktv::config {

class TfrmMoneySet : public TfrmMasterData {
    Q_OBJECT
public:
    explicit TfrmMoneySet(QWidget *owner);
    DBEdit *EditName, *EditRate;
    void done(int r) override;
protected:
    bool canSave() override;
};

inline const QString RateText = QStringLiteral("汇率必须大于0。");

} // namespace ktv::config
