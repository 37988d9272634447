/*
 * Opens the master, unlocks its slave, sets the slave raw and then makes the master non-blocking.
 * Reading and writing rely on that last step: readAvailable stops when nothing is waiting, and
 * write polls for room when the buffer is full. A failure in getting the master or the slave's
 * name leaves m_master at -1, which isOpen reports.
 */
#include "platform/cards/PseudoTerminal.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace ktvcards {

PseudoTerminal::PseudoTerminal()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        // The text is taken before close, which may overwrite errno.
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        if (m_master >= 0) ::close(m_master);
        m_master = -1;
        return;
    }
    char name[256];
    if (ptsname_r(m_master, name, sizeof name) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(m_master);
        m_master = -1;
        return;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave >= 0) {
        termios t;
        if (tcgetattr(m_slave, &t) == 0) {
            // In the default mode the terminal would echo bytes, hold input until a newline and
            // treat 0x03, the ETX of a frame, as the interrupt key.
            cfmakeraw(&t);
            tcsetattr(m_slave, TCSANOW, &t);
        }
    }
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal()
{
    if (m_slave >= 0) ::close(m_slave);
    if (m_master >= 0) ::close(m_master);
}

bool PseudoTerminal::write(const QByteArray &bytes)
{
    if (m_master < 0) return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        // The kernel may take only part of the bytes, so done marks where the next attempt starts.
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{m_master, POLLOUT, 0};
            ::poll(&p, 1, 1000);
            continue;
        }
        return false;
    }
    return true;
}

QByteArray PseudoTerminal::readAvailable()
{
    QByteArray out;
    if (m_master < 0) return out;
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    return out;
}

} // namespace ktvcards
