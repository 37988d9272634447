#pragma once
// The checks every write of typed input passes: the procedures' parameter
// rules (convertParam: no NUL, valid text, whole numbers, money to the cent,
// ASCII digits only) with the range and width of the field it goes to. An
// odd value is refused with a reason that names the field, and nothing is
// written; what passes is the typed value to bind (Money as exact text,
// integers as numbers), never the text as typed.
#include "platform/Money.h"
#include "platform/Outcome.h"
#include "platform/StoredProc.h"
#include <QHash>
#include <QSqlDatabase>
#include <QVariantMap>

namespace ktv {

class Dataset;

// The largest price, fee, minimum, limit or deposit (9,999,999.99): the
// most items one line may order at that price still leave a bill's totals
// within NUMERIC(14,2).
constexpr int64_t kMaxAmountCents = 999'999'999;

struct InputRule {
    enum Kind { Text, Integer, Money, Number, Date, DateTime };
    QString caption;          // names the field in a refusal
    Kind kind = Text;
    int size = 0;             // Text: the most characters (0: no limit)
    qint64 min = 0, max = 0;  // Integer; Money in cents; Number scaled by 10^scale; Date/DateTime years
    int scale = 0;            // Number: the most decimals
    bool required = false;    // an empty value is refused
    bool oneLine = false;     // Text: control characters (tab, line breaks) refused
    bool halfWidth = false;   // Text: full-width forms (ideographic space, ＡＢＣ１２３) refused

    static InputRule text(const QString &caption, int size, bool required = false);
    // Text of one line, such as a name or a code.
    static InputRule line(const QString &caption, int size, bool required = false);
    // What a keyboard types into a logon field: one line of half-width
    // characters, such as a password or a computer name.
    static InputRule typed(const QString &caption, int size, bool required = true);
    // An operator's or the day wizard's password.
    static InputRule password(const QString &caption = QStringLiteral("密码"));
    static InputRule integer(const QString &caption, qint64 min, qint64 max);
    // 0 up to `maxCents`.
    static InputRule money(const QString &caption, qint64 maxCents = kMaxAmountCents);
    // "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss", real dates of the years given.
    static InputRule date(const QString &caption, int firstYear = 2000, int lastYear = 2099);
    static InputRule dateTime(const QString &caption, int firstYear = 2000, int lastYear = 2099);
};

// Checks one value: true with the value to bind in *out (null for an empty
// optional value), or false with the refusal in *refusal.
bool checkInput(const InputRule &rule, const QVariant &in, QVariant *out, QString *refusal);

// The rule of a column as the schema declares it: VARCHAR(n) text of n
// characters, SMALLINT/INTEGER/BIGINT whole numbers from 0 within the type,
// NUMERIC(14,2) money from 0 to kMaxAmountCents, other NUMERIC(p,s) numbers
// from 0 with s decimals; anything else (TEXT) text of any length. Read
// once per database and column.
InputRule columnRule(const QSqlDatabase &db, const QString &table, const QString &column);

// Checks the values bound for columns of `table` (keys are column names)
// by their column rules, narrowed by `rules` where given; converts them in
// place. Refused: the first bad field, nothing converted further.
Outcome checkColumns(const QSqlDatabase &db, const QString &table, QVariantMap &values,
                     const QHash<QString, InputRule> &rules = {});

// A value set into a field of the dataset's pending row, checked by the
// rule of its column in the update table with the dataset's FieldRule for
// it. A dataset without an update table, a binary column and a field that
// is no column of the table take the value as it is.
bool checkFieldInput(const Dataset &ds, const QString &field, const QVariant &in, QVariant *out, QString *refusal);

} // namespace ktv
