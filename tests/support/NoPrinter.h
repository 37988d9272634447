#pragma once
// A station with no printer at all: no spool folder and a print server that
// is not there. The print settings are restored when it goes.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace ktv::test {

class NoPrinter
{
public:
    NoPrinter()
    {
        qunsetenv("KTV_PRINT_SPOOL");
        qputenv("CUPS_SERVER", QFile::encodeName(QDir(m_dir.path()).filePath(QStringLiteral("no-print-server.sock"))));
    }
    ~NoPrinter()
    {
        restore("KTV_PRINT_SPOOL", m_spool);
        restore("CUPS_SERVER", m_server);
    }
    NoPrinter(const NoPrinter &) = delete;
    NoPrinter &operator=(const NoPrinter &) = delete;

private:
    struct Saved {
        bool set;
        QByteArray value;
    };
    static Saved save(const char *name) { return {qEnvironmentVariableIsSet(name), qgetenv(name)}; }
    static void restore(const char *name, const Saved &s)
    {
        if (s.set) qputenv(name, s.value);
        else qunsetenv(name);
    }
    Saved m_spool = save("KTV_PRINT_SPOOL");
    Saved m_server = save("CUPS_SERVER");
    QTemporaryDir m_dir;
};

} // namespace ktv::test
