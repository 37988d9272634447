#pragma once
// A pseudo-terminal pair for simulated serial devices: the device works on
// the master side, a program opens the slave path as its serial port. The
// slave is kept open here in raw mode, so the master never sees a hang-up
// while the program closes and reopens its port between calls.
#include <QByteArray>
#include <QString>

namespace ktvcards {

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isOpen() const { return m_master >= 0; }
    QString errorString() const { return m_error; }
    QString slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }
    // Writes all bytes to the master side (the program reads them).
    bool write(const QByteArray &bytes);
    // What the program has written so far, without waiting.
    QByteArray readAvailable();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_error;
};

} // namespace ktvcards
