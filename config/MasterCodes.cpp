/*
 * Forms the next code of each master table from a code the caller has read; nothing here touches
 * the database. Text is turned into a number, raised by one, checked against the limit and padded
 * with zeros. A CodeOutcome carries either the new code or the reason there is none.
 */
#include "config/MasterCodes.h"

namespace ktv::config {

namespace {
// A whole number as the original conversion read it; refuses anything else.
bool toNumber(const QString &text, qint64 &out, CodeOutcome &refusal)
{
    bool ok = false;
    out = text.trimmed().toLongLong(&ok);
    if (!ok) {
        refusal.kind = CodeOutcome::NotANumber;
        refusal.error = QStringLiteral("'%1' 不是有效的整数值").arg(text);
    }
    return ok;
}

CodeOutcome made(qint64 n, int width)
{
    CodeOutcome c;
    // The width is a minimum, so 7 becomes "07" at width 2 while 100 stays "100".
    c.code = QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
    return c;
}

CodeOutcome atLimit()
{
    CodeOutcome c;
    c.kind = CodeOutcome::AtLimit;
    return c;
}

CodeOutcome following(const QString &last, qint64 limit, int width)
{
    CodeOutcome r;
    qint64 n = 0;
    // Blank text skips the conversion and leaves n at 0, so the first code is 1, padded.
    if (!last.trimmed().isEmpty() && !toNumber(last, n, r)) return r;
    if (n + 1 > limit) return atLimit();
    return made(n + 1, width);
}
} // namespace

CodeOutcome nextCodeFromMax(const QString &maxCode)
{
    return following(maxCode.trimmed().isEmpty() ? QStringLiteral("00") : maxCode, 99, 2);
}

CodeOutcome nextCategoryCode(const QString &lastCode) { return following(lastCode, 99, 2); }

CodeOutcome nextSixDigitCode(const QString &lastCode) { return following(lastCode, 999999, 6); }

CodeOutcome nextItemCode(const QString &category, const QString &highestItemCode)
{
    CodeOutcome r;
    qint64 n = 0;
    // The sequence sits in characters three and four: "0317" gives "17", and category "03" then
    // gets "0318". With no item yet it is empty, giving "0301".
    const QString seq = highestItemCode.trimmed().mid(2, 2);
    if (!seq.isEmpty() && !toNumber(seq, n, r)) return r;
    if (n >= 99) return atLimit();
    r = made(n + 1, 2);
    r.code = category.trimmed() + r.code;
    return r;
}

CodeOutcome nextOperatorCode(const QString &baseCode)
{
    bool ok = false;
    qint64 n = baseCode.trimmed().toLongLong(&ok);
    if (!ok) n = 1;
    if (n < 0 || n + 1 > 999999) return atLimit();
    return made(n + 1, 6);
}

CodeOutcome nextPeriodCode(const QStringList &codes)
{
    qint64 highest = 0;
    for (const QString &c : codes) {
        CodeOutcome r;
        qint64 n = 0;
        if (!toNumber(c, n, r)) return r;
        // Compared as numbers, since as text "99" would sort after "100".
        highest = qMax(highest, n);
    }
    return made(highest + 1, 2);
}

} // namespace ktv::config
