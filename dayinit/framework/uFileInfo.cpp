/*
 * Reads a module's version strings in one pass and keeps them, so the getters are plain lookups
 * that open no file. The constructor goes through SetFileName with an empty name, which selects
 * the running executable; a later SetFileName drops the old results before it reads again.
 */
#include "dayinit/framework/uFileInfo.h"
#include "platform/Version.h"
#include <QCoreApplication>

namespace ktv::dayinit {

namespace {
const char *const kKeys[] = {"CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
                             "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments"};
// "A & B" becomes "A && B", which Qt labels and buttons with mnemonics show as "A & B".
QString doubledAmpersands(QString s) { return s.replace(QLatin1Char('&'), QStringLiteral("&&")); }
} // namespace

TFileInfo::TFileInfo() { SetFileName(QString()); }

void TFileInfo::SetFileName(const QString &fileName)
{
    m_fileName = fileName;
    m_strings.clear();
    m_translation.clear();
    const FileVersionStrings v =
        GetFileVersionStrings(fileName.isEmpty() ? QCoreApplication::applicationFilePath() : fileName);
    m_present = v.present;
    // Without version data the hash stays empty and the getters answer null strings.
    if (!m_present) return;
    m_translation = v.translation;
    for (const char *k : kKeys) m_strings.insert(QLatin1String(k), v.strings.value(QLatin1String(k)));
}

QString TFileInfo::GetCompanyName() const { return doubledAmpersands(value("CompanyName")); }
QString TFileInfo::GetLegalCopyright() const { return doubledAmpersands(value("LegalCopyright")); }

} // namespace ktv::dayinit
