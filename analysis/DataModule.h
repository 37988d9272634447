#pragma once
// TDMod: the analysis program's data module. Opens the connection through
// the agent, logs the back-office querier in (role 5), reads the querier's
// right for a menu item afresh on every use, reads the open day's figures
// and brings a live bill's totals up to date for the boards.
#include "shared/DModCore.h"
#include <optional>

namespace ktv::analysis {
using namespace ktv::shared;

// The twenty menu items of the main window, in order. The right of item n
// is the Boolean column "启用" + its caption of T_后台查询员.
const QStringList &menuCaptions();
QString rightColumn(const QString &caption);

// The open day's five running figures as the main window shows them: the
// count as read, amounts with two decimals, "" for a sum over no rows.
struct DayFigures {
    QString openCount, consumed, received, given, discounted;
};

class TDMod : public TDModCore {
    Q_OBJECT
public:
    explicit TDMod(QObject *parent = nullptr);
    ~TDMod() override;

    // Start-up: returns the exit code when the program must end
    // (connection failed: 0; logon cancelled: -1), nothing to go on.
    std::optional<int> DataModuleCreate();

    // Whether the logged-on querier may open the menu item of that caption:
    // read afresh, false for a missing or disabled querier row.
    bool HasRight(const QString &caption);

    DayFigures ReadDayFigures();

    // Brings a live bill's totals up to date (usp_AccountTotal).
    void AccountTotal(const QString &accountNo, const QString &roomCode);

    static QString Title() { return QStringLiteral("Travok娱乐管理"); }
};

extern TDMod *DMod;

// An amount as the windows show it: two decimals, "" for null.
QString moneyText(const QVariant &v);

} // namespace ktv::analysis
