/*
 * Converts text between Qt strings and GBK bytes with iconv, and measures and pads text by its GBK
 * byte count. toGb and fromGb share one loop that replaces what it cannot convert, while
 * decodeGb18030 stops at the first bad byte. The width functions build on toGb, so a width is
 * exactly the number of bytes that toGb would produce.
 */
#include "platform/Gb2312.h"
#include <iconv.h>
#include <cerrno>

namespace ktv {

namespace {
// A replacementWidth of 0 marks UTF-8 input, where a failed character is skipped whole; otherwise
// it is the number of bytes to skip. Returns an empty array when iconv lacks the encoding.
QByteArray convert(const char *to, const char *from, const QByteArray &in, char replacement, int replacementWidth)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return QByteArray();
    QByteArray out;
    out.reserve(in.size() * 2 + 8);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    char buf[512];
    while (srcLeft > 0) {
        char *dst = buf;
        size_t dstLeft = sizeof buf;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, int(dst - buf));
        if (r == size_t(-1)) {
            // The buffer is full, not the input bad: src and srcLeft have already moved on, so the
            // loop resumes there.
            if (errno == E2BIG) continue;
            // Unconvertible or broken input: skip one unit and mark it.
            const int skip = errno == EILSEQ || errno == EINVAL ? replacementWidth : 1;
            out.append(replacement);
            const size_t step = std::min(srcLeft, size_t(skip > 0 ? skip : 1));
            // For UTF-8 input skip the whole sequence.
            size_t n = step;
            if (replacementWidth == 0) {
                const unsigned char c = static_cast<unsigned char>(*src);
                // The lead byte tells the length. An emoji starting with 0xF0 skips four bytes and
                // leaves one '?', where byte-wise skipping would leave four.
                n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                n = std::min(n, srcLeft);
            }
            src += n;
            srcLeft -= n;
        }
    }
    iconv_close(cd);
    return out;
}
} // namespace

QByteArray toGb(const QString &text) { return convert("GBK", "UTF-8", text.toUtf8(), '?', 0); }

QString fromGb(const QByteArray &bytes)
{
    return QString::fromUtf8(convert("UTF-8", "GBK", bytes, '?', 1));
}

bool decodeGb18030(const QByteArray &bytes, QString *out)
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == iconv_t(-1)) return false;
    QByteArray utf8;
    utf8.reserve(bytes.size() * 2 + 8);
    char *src = const_cast<char *>(bytes.constData());
    size_t srcLeft = size_t(bytes.size());
    char buf[512];
    bool ok = true;
    while (srcLeft > 0) {
        char *dst = buf;
        size_t dstLeft = sizeof buf;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        utf8.append(buf, int(dst - buf));
        // A character cut off at the end also fails here. *out is left untouched then; empty input
        // succeeds with an empty string.
        if (r == size_t(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    if (ok) *out = QString::fromUtf8(utf8);
    return ok;
}

int gbWidth(const QString &text) { return int(toGb(text).size()); }

QString gbFit(const QString &text, int width, bool alignRight)
{
    QString out;
    int w = 0;
    for (int i = 0; i < text.size(); ++i) {
        QString ch = text.mid(i, 1);
        // A surrogate pair is measured and copied as one character, so it is never split.
        if (text[i].isHighSurrogate() && i + 1 < text.size()) ch = text.mid(i++, 2);
        const int cw = gbWidth(ch);
        // With width 5, three Chinese characters stop after two (4 bytes), and one blank fills the
        // rest.
        if (w + cw > width) break;
        out += ch;
        w += cw;
    }
    const QString pad(width - w, QLatin1Char(' '));
    return alignRight ? pad + out : out + pad;
}

QString gbPad(const QString &text, int width, bool alignRight)
{
    const int w = gbWidth(text);
    if (w >= width) return text;
    const QString pad(width - w, QLatin1Char(' '));
    return alignRight ? pad + text : text + pad;
}

} // namespace ktv
