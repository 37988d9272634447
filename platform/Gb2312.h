#pragma once
// GB2312/GBK byte codes, used only where bytes matter: pinyin initials,
// field widths, ticket columns and card data. Text is UTF-8 everywhere else.
#include <QByteArray>
#include <QString>

namespace ktv {

// Characters with no GBK code become '?'.
QByteArray toGb(const QString &text);
QString fromGb(const QByteArray &bytes);
// Strict GB18030 (a superset of GBK and GB2312): false for bytes that are
// not GB18030, with nothing replaced.
bool decodeGb18030(const QByteArray &bytes, QString *out);
// Width in GB2312 bytes: a Chinese character counts two.
int gbWidth(const QString &text);
// Pads or cuts text to exactly `width` GB bytes (never splitting a character).
QString gbFit(const QString &text, int width, bool alignRight = false);
// Pads text with blanks to at least `width` GB bytes, as printf's "%-8s"
// and "%8s" do: a longer text is kept whole.
QString gbPad(const QString &text, int width, bool alignRight = false);

} // namespace ktv
