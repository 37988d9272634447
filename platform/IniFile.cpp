/*
 * Reads and changes INI files held as a plain list of lines, so comments, blank lines and order
 * survive a write. Lookups scan that list for the section and then for the key, using what the
 * constructor or the latest write loaded. A write loads the file again, changes or adds one line
 * and replaces the file as a whole. The program folder used by etcPath can be overridden, first in
 * this copy of the code and then through the application object.
 */
#include "platform/IniFile.h"
#include "platform/Gb2312.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace ktv {

namespace {
QString g_programDir;

// Blanks inside the quotes survive because trimming comes first. The length test keeps a lone
// quote character from matching as both ends.
QString unquote(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
                          || (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
        v = v.mid(1, v.size() - 2);
    return v;
}

// Text after the first ']' is ignored, so "[ Db ] x" names the section "Db". A line without ']' is
// an ordinary line.
bool isSectionLine(const QString &line, QString *name = nullptr)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('['))) return false;
    const int end = t.indexOf(QLatin1Char(']'));
    if (end < 0) return false;
    if (name) *name = t.mid(1, end - 1).trimmed();
    return true;
}

// Parses a whole number as the profile readers did: decimal, or hex with 0x / $.
bool parseInt(const QString &text, int &out)
{
    // "0x1F" and "$1F" both give 31. On failure, such as "12abc" or a number too large for int,
    // out is overwritten too, so callers have to test the result.
    QString s = text.trimmed();
    bool ok = false;
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) out = s.mid(2).toInt(&ok, 16);
    else if (s.startsWith(QLatin1Char('$'))) out = s.mid(1).toInt(&ok, 16);
    else out = s.toInt(&ok, 10);
    return ok;
}
} // namespace

// A test's folder is also kept on the application object, so a library the
// test loads (with its own copy of this file) sees it too.
const char kProgramDirProperty[] = "_ktv_program_dir";

QString programDir()
{
    // The override comes first, then the folder set on the application object, then the
    // executable's folder. Without an application object only the current directory is left.
    if (!g_programDir.isEmpty()) return g_programDir;
    if (const QCoreApplication *app = QCoreApplication::instance()) {
        const QString set = app->property(kProgramDirProperty).toString();
        return set.isEmpty() ? QCoreApplication::applicationDirPath() : set;
    }
    return QDir::currentPath();
}

void setProgramDirForTests(const QString &dir)
{
    g_programDir = dir;
    if (QCoreApplication *app = QCoreApplication::instance()) app->setProperty(kProgramDirProperty, dir);
}

QString etcPath(const QString &fileName) { return programDir() + QLatin1String("/etc/") + fileName; }

IniFile::IniFile(const QString &path) : m_path(path) { load(); }

void IniFile::load()
{
    m_lines.clear();
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) return;
    QByteArray data = f.read(4 * 1024 * 1024);
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    // Stateless makes a character cut off at the end count as an error too. The decoding happens
    // on conversion to QString, so hasError() means something only after that line.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(data);
    if (utf8.hasError()) text = fromGb(data);   // files written by older tools
    // One CRLF anywhere makes the next write use CRLF throughout, and so does an empty file.
    m_crlf = text.contains(QLatin1String("\r\n")) || text.isEmpty();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_lines = text.split(QLatin1Char('\n'));
    // The final line break leaves an empty last element. Writing adds that break again, so keeping
    // the element would grow the file by a line at each write.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty()) m_lines.removeLast();
}

// The first section of that name wins; a later one with the same name is not searched.
int IniFile::findSection(const QString &section) const
{
    QString name;
    for (int i = 0; i < m_lines.size(); ++i)
        if (isSectionLine(m_lines[i], &name) && name.compare(section.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int IniFile::findKey(int sectionLine, const QString &key) const
{
    for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
        const QString &l = m_lines[i];
        if (isSectionLine(l)) break;
        const QString t = l.trimmed();
        // Tested before '=', so a commented-out ";Port=1" is neither read nor overwritten.
        if (t.startsWith(QLatin1Char(';'))) continue;
        const int eq = l.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (l.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    const int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

QStringList IniFile::sectionKeys(const QString &section) const
{
    QStringList keys;
    const int s = findSection(section);
    if (s < 0) return keys;
    for (int i = s + 1; i < m_lines.size() && !isSectionLine(m_lines[i]); ++i) {
        const int eq = m_lines[i].indexOf(QLatin1Char('='));
        // Keys come in file order with the spelling of the file, and a repeated key is listed
        // again. A line starting with '=' gives none.
        if (eq > 0 && !m_lines[i].trimmed().startsWith(QLatin1Char(';')))
            keys << m_lines[i].left(eq).trimmed();
    }
    return keys;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const int s = findSection(section);
    if (s < 0) return def;
    const int k = findKey(s, key);
    if (k < 0) return def;
    const QString &l = m_lines[k];
    // Splits at the first '=', so "a=b=c" gives "b=c". A key that is present with nothing after
    // '=' gives an empty string, not def.
    return unquote(l.mid(l.indexOf(QLatin1Char('=')) + 1));
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    int v = 0;
    // A missing key reads as empty text, which does not parse, so it gives def just as malformed
    // text does.
    return parseInt(readString(section, key), v) ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // The word "true" is not a number and therefore gives def; "2" gives true.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // A line break would end the line and could start a section or key of its own.
    for (const QString *t : {&section, &key, &value})
        if (t->contains(QLatin1Char('\n')) || t->contains(QLatin1Char('\r'))) return false;
    load();   // another program may have written meanwhile
    const QString line = key + QLatin1Char('=') + value;
    int s = findSection(section);
    if (s < 0) {
        // Sets the new section off with a blank line, unless the file is empty or already ends
        // with one.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty()) m_lines << QString();
        m_lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
    } else {
        const int k = findKey(s, key);
        if (k >= 0) {
            m_lines[k] = line;
        } else {
            // The new key goes after the section's last non-blank line. For "[A]", "x=1", "",
            // "[B]" that is index 2, so the blank line still separates the sections.
            int insertAt = s + 1;
            for (int i = s + 1; i < m_lines.size() && !isSectionLine(m_lines[i]); ++i)
                if (!m_lines[i].trimmed().isEmpty()) insertAt = i + 1;
            m_lines.insert(insertAt, line);
        }
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the old one in commit(), so a failed write
    // leaves the old file whole. commit() also reports errors from write().
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QString nl = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    // The text is saved as UTF-8 whatever encoding was read, so a GBK file changes encoding at its
    // first write.
    f.write((m_lines.join(nl) + nl).toUtf8());
    return f.commit();
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace ktv
