#include "Version.h"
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
    const QByteArray marker("KTV-FILEVERSION:");
    QByteArray carry;
    while (!f.atEnd()) {
        QByteArray chunk = carry + f.read(1 << 20);
        int at = chunk.indexOf(marker);
        if (at >= 0) {
            chunk += f.read(64);
            const int end = chunk.indexOf(';', at);
            if (end < 0) return QString();
            const QString v = QString::fromLatin1(chunk.mid(at + marker.size(), end - at - marker.size()));
            static const QRegularExpression re(QStringLiteral("^\\d{1,5}\\.\\d{1,5}\\.\\d{1,5}\\.\\d{1,5}$"));
            return re.match(v).hasMatch() ? v : QString();
        }
        carry = chunk.right(marker.size());
    }
    return QString();
}

} // namespace ktv
