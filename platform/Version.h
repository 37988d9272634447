#pragma once
// Every binary carries a version block, embedded at build time, that
// GetFileVersionText reads back from the file.
#include <QHash>
#include <QString>

namespace ktv {

// The four-part version of the running build ("6.1.0.0").
QString buildVersion();
// The version block of a file as "a.b.c.d", or "" when it has none.
QString GetFileVersionText(const QString &filePath);

// The version strings every binary carries beside its version: the language
// and code page entry "Translation" (eight hexadecimal digits, "080404b0")
// and the ten strings CompanyName, FileDescription, FileVersion,
// InternalName, LegalCopyright, LegalTrademarks, OriginalFilename,
// ProductName, ProductVersion and Comments.
struct FileVersionStrings {
    bool present = false;           // the file has the block
    QString translation;
    QHash<QString, QString> strings;
};
FileVersionStrings GetFileVersionStrings(const QString &filePath);

} // namespace ktv
