#include "platform/Version.h"
#include <QFile>
#include <QRegularExpression>

#ifndef KTV_VERSION_TEXT
#define KTV_VERSION_TEXT "0.0.0.0"
#endif

namespace ktv {

// The block itself: a marker followed by the version, kept in the binary.
extern "C" __attribute__((used)) const char ktv_version_block[] = "KTV-FILEVERSION:" KTV_VERSION_TEXT ";";

// The strings: a marker, then "key=value" entries each ended by 0x1e, the
// whole ended by 0x1d.
#define KTV_FILEINFO_ENTRY(k, v) k "=" v "\x1e"
extern "C" __attribute__((used)) const char ktv_fileinfo_block[] =
    "KTV-FILEINFO:" KTV_FILEINFO_ENTRY("Translation", "080404b0") KTV_FILEINFO_ENTRY("CompanyName", "Travok")
        KTV_FILEINFO_ENTRY("FileDescription", "Travok娱乐管理系统") KTV_FILEINFO_ENTRY("FileVersion", KTV_VERSION_TEXT)
            KTV_FILEINFO_ENTRY("InternalName", "Travok") KTV_FILEINFO_ENTRY("LegalCopyright", "Travok")
                KTV_FILEINFO_ENTRY("LegalTrademarks", "") KTV_FILEINFO_ENTRY("OriginalFilename", "")
                    KTV_FILEINFO_ENTRY("ProductName", "Travok娱乐管理系统")
                        KTV_FILEINFO_ENTRY("ProductVersion", KTV_VERSION_TEXT) KTV_FILEINFO_ENTRY("Comments", "") "\x1d";

QString buildVersion() { return QString::fromLatin1(KTV_VERSION_TEXT); }

QString GetFileVersionText(const QString &filePath)
{
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    // The marker text also stands in this reader's own code: take the
    // occurrence followed by a well-formed version.
    static const QByteArray marker = QByteArray("KTV-FILE") + "VERSION:";
    static const QRegularExpression re(QStringLiteral("^(\\d{1,5}\\.\\d{1,5}\\.\\d{1,5}\\.\\d{1,5});"));
    QByteArray carry;
    while (!f.atEnd()) {
        const QByteArray chunk = carry + f.read(1 << 20) + f.peek(64);
        for (int at = chunk.indexOf(marker); at >= 0; at = chunk.indexOf(marker, at + 1)) {
            const QRegularExpressionMatch m = re.match(QString::fromLatin1(chunk.mid(at + marker.size(), 24)));
            if (m.hasMatch()) return m.captured(1);
        }
        carry = chunk.right(marker.size() + 64);
    }
    return QString();
}

FileVersionStrings GetFileVersionStrings(const QString &filePath)
{
    FileVersionStrings info;
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly)) return info;
    // As above, the marker also stands in this reader's code: take the
    // occurrence followed by a well-formed block.
    static const QByteArray marker = QByteArray("KTV-FILE") + "INFO:";
    QByteArray carry;
    while (!f.atEnd()) {
        const QByteArray chunk = carry + f.read(1 << 20) + f.peek(4096);
        for (int at = chunk.indexOf(marker); at >= 0; at = chunk.indexOf(marker, at + 1)) {
            const int start = at + marker.size();
            const int end = chunk.indexOf('\x1d', start);
            if (end < 0 || end - start > 4000) continue;
            const QList<QByteArray> entries = chunk.mid(start, end - start).split('\x1e');
            FileVersionStrings found;
            bool wellFormed = true;
            for (const QByteArray &e : entries) {
                if (e.isEmpty()) continue;
                const int eq = e.indexOf('=');
                if (eq <= 0) { wellFormed = false; break; }
                const QString key = QString::fromUtf8(e.left(eq)), value = QString::fromUtf8(e.mid(eq + 1));
                if (key == QLatin1String("Translation")) found.translation = value.toLower();
                else found.strings.insert(key, value);
            }
            if (!wellFormed) continue;
            found.present = true;
            return found;
        }
        carry = chunk.right(marker.size() + 4096);
    }
    return info;
}

} // namespace ktv
