#include "platform/Version.h"
#include <QFile>
#include <QRegularExpression>

#ifndef KTV_VERSION_TEXT
#define KTV_VERSION_TEXT "0.0.0.0"
#endif

namespace ktv {

// The block itself: a marker followed by the version, kept in the binary.
extern "C" __attribute__((used)) const char ktv_version_block[] = "KTV-FILEVERSION:" KTV_VERSION_TEXT ";";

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

} // namespace ktv
