#pragma once
// INI files with the Windows profile rules the programs were written for:
// a missing file, section or key gives the default; section and key names
// are case-insensitive; a value is the text after '=' with blanks trimmed
// and one pair of enclosing quotes removed (';' inside a value is kept);
// Boolean keys are whole numbers (0 false, anything else true) written as
// 1/0; a write changes only its own key and keeps every other line.
#include <QString>
#include <QStringList>

namespace ktv {

class IniFile {
public:
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }
    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    int readInteger(const QString &section, const QString &key, int def = 0) const;
    bool readBool(const QString &section, const QString &key, bool def = false) const;
    bool hasKey(const QString &section, const QString &key) const;
    QStringList sectionKeys(const QString &section) const;

    // Writes immediately; returns false when the file cannot be written or a
    // name or value holds a line break (nothing is written then).
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);

private:
    void load();
    int findSection(const QString &section) const;           // line index or -1
    int findKey(int sectionLine, const QString &key) const;  // line index or -1
    QString m_path;
    QStringList m_lines;
    bool m_crlf = true;
};

// "etc/<name>" beside the running program.
QString etcPath(const QString &fileName);
// The folder that holds the running program (overridable for tests).
QString programDir();
void setProgramDirForTests(const QString &dir);

} // namespace ktv
