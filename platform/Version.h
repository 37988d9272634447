#pragma once
// Every binary carries a version block, embedded at build time, that
// GetFileVersionText reads back from the file.
#include <QString>

namespace ktv {

// The four-part version of the running build ("6.1.0.0").
QString buildVersion();
// The version block of a file as "a.b.c.d", or "" when it has none.
QString GetFileVersionText(const QString &filePath);

} // namespace ktv
