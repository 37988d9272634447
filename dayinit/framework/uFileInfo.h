#pragma once
// TFileInfo: the version strings of a module, read once when made and
// whenever FileName is set; the running executable when the name is empty.
#include "dayinit/framework/uSingleton.h"
#include <QHash>

namespace ktv::dayinit {

class TFileInfo : public TSingleton {
public:
    TFileInfo();
    static QString ClassName() { return QStringLiteral("TFileInfo"); }
    static TFileInfo *Instance() { return InstanceOf<TFileInfo>(); }

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName);
    void GetFileInfo(const QString &fileName) { SetFileName(fileName); }
    bool HasVersionInfo() const { return m_present; }
    // "lllpppp": the language and code page of the first Translation entry.
    QString Translation() const { return m_translation; }

    QString GetCompanyName() const;       // "&" doubled
    QString GetLegalCopyright() const;    // "&" doubled
    QString GetFileDescription() const { return value("FileDescription"); }
    QString GetFileVersion() const { return value("FileVersion"); }
    QString GetInternalName() const { return value("InternalName"); }
    QString GetLegalTrademarks() const { return value("LegalTrademarks"); }
    QString GetOriginalFilename() const { return value("OriginalFilename"); }
    QString GetProductName() const { return value("ProductName"); }
    QString GetProductVersion() const { return value("ProductVersion"); }
    QString GetComments() const { return value("Comments"); }

private:
    QString value(const char *key) const { return m_strings.value(QLatin1String(key)); }
    QString m_fileName;
    bool m_present = false;
    QString m_translation;
    QHash<QString, QString> m_strings;
};

} // namespace ktv::dayinit
