#pragma once
// The codes of the master-data tables: how the next one is formed from the
// table's highest or last code, and where each kind stops.
#include <QStringList>

namespace ktv::config {

struct CodeOutcome {
    enum Kind { Made, AtLimit, NotANumber };
    Kind kind = Made;
    QString code;     // Made: the new code
    QString error;    // NotANumber: the conversion error to show
    bool made() const { return kind == Made; }
};

// Two digits after the table's maximum ("00" for an empty table): "01" to
// "99", refused from 100 on (pay types, card classes, open/cancel plans,
// set meals).
CodeOutcome nextCodeFromMax(const QString &maxCode);
// Menu categories, after the last one ("" for none): "01" to "99"; an item
// code keeps only two characters of it, so "99" is the last.
CodeOutcome nextCategoryCode(const QString &lastCode);
// Six digits after the last row ("" for none): "000001" to "999999".
CodeOutcome nextSixDigitCode(const QString &lastCode);
// An item or set meal of a category: the category code and the next of the
// two-digit sequence after the category's highest item code ("" for none);
// refused once the sequence has reached 99.
CodeOutcome nextItemCode(const QString &category, const QString &highestItemCode);
// Operators: "%06d" of the base code + 1 (a base that is not a number
// counts as 1); nothing after "999999".
CodeOutcome nextOperatorCode(const QString &baseCode);
// Promotion periods: after the highest code by number ("01" for none; "100"
// after "99", with no limit).
CodeOutcome nextPeriodCode(const QStringList &codes);

// Texts shown at the limits.
inline const QString ItemLimitText = QStringLiteral("已到最大菜品数量，不能继续添加！请将菜品再分细类，以便于查询。");
inline const QString ItemLimitTitle = QStringLiteral("菜品数量超出限制");
inline const QString CategoryLimitText = QStringLiteral("菜类代码已经达到99，不能再增加菜类");
inline const QString RoomLimitText = QStringLiteral("房台代码已经达到999999，不能再增加房台");

} // namespace ktv::config
