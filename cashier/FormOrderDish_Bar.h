#pragma once
// TfrmOrderDish_Bar: the ordering screen for instant-pay tables at a
// cashier that takes the money when the order is placed. "落单交款" places
// the pending lines and then opens the instant payment for the operator.
#include "shared/FormOrderDish.h"
#include <functional>

namespace ktv::cashier {
using namespace ktv::shared;

class TfrmOrderDish_Bar : public TfrmOrderDish {
    Q_OBJECT
public:
    TfrmOrderDish_Bar(QWidget *owner, int mode, const QString &roomName, const QString &roomCode,
                      const QString &accountNo, TDModCore *dm = nullptr);

    // The instant payment of the operator's placed lines, opened right after
    // an order: TfrmInstantPayMoney confirming by itself.
    static std::function<void(QWidget *owner, const QString &userId, const QString &userName)> OpenInstantPayMoney;

public slots:
    void BtnInstantSellClick() override;
};

} // namespace ktv::cashier
