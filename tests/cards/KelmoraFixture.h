/*
 * Runs the card printer library against a simulated printer, with a configuration file that maps
 * COM names to the printer's pseudo-terminal. The simulated device and the installation folder
 * come first, then the configuration is written, and the library is loaded last; on the way out it
 * is unloaded first. Calls go through wrappers that look up exported functions by name, and the
 * tests check the frames that reached the device. A separate helper closes message boxes that
 * would otherwise block a call.
 */
#pragma once
// The card printer library loaded from a throwaway installation whose COM
// ports lead to a simulated card printer on a pseudo-terminal.
#include "platform/cards/CardPrinterDevice.h"
#include "platform/IniFile.h"
#include "carddrivers/Kelmora/Kelmora.h"
#include "tests/support/TestDb.h"
#include <QApplication>
#include <QLibrary>
#include <QMessageBox>
#include <QTimer>
#include <memory>

namespace ktv::test {

// Each call resolves its function by name and casts it to the given type without a check, so the
// name must be exported and the type must match the library's signature.
struct KelmoraLib {
    explicit KelmoraLib(const QString &dir) : lib(dir + QStringLiteral("/libKelmora.so")) { lib.load(); }
    ~KelmoraLib() { lib.unload(); }
    template <typename Fn> Fn fn(const char *name) { return reinterpret_cast<Fn>(lib.resolve(name)); }

    // The returned C string is turned into a QString at once, so the caller does not depend on the
    // library's buffer.
    QString readCard(int port) { return QString::fromUtf8(fn<ReadCardFn>("ReadCard")(port)); }
    int writeCard(const QByteArray &text, int port) { return fn<WriteCardFn>("WriteCard")(text.constData(), port); }
    void call(const char *name) { fn<void (*)()>(name)(); }
    void callText(const char *name, const QByteArray &text) { fn<void (*)(const char *)>(name)(text.constData()); }
    void face(const char *name, const QList<QByteArray> &t, int port)
    {
        // The list must hold eight texts, t[0] to t[7], even when some of them are empty.
        fn<PrintCardFaceFn>(name)(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], port);
    }
    QLibrary lib;
};

class PrinterInstallation {
public:
    explicit PrinterInstallation(const QStringList &extra = {})
        : inst(QStringList{QStringLiteral("libKelmora.so")} + extra)
    {
        device.splitDelayMs = 20;
        IniFile ini(inst.etc(QStringLiteral("Device.config")));
        // COM3 and COM5 lead to the same simulated printer, while COM9 names a path for trying a
        // port that cannot be opened.
        ini.writeString(QStringLiteral("SerialPorts"), QStringLiteral("COM3"), device.portPath());
        ini.writeString(QStringLiteral("SerialPorts"), QStringLiteral("COM5"), device.portPath());
        ini.writeString(QStringLiteral("SerialPorts"), QStringLiteral("COM9"), inst.path(QStringLiteral("no-such-port")));
        // Waits long enough for a busy machine; a test of a device that
        // does not answer shortens them (replyTimes).
        replyTimes(20000, 2000);
        // Loaded last, so that the ports and reply times are already in the file whenever the
        // library reads them.
        lib = std::make_unique<KelmoraLib>(inst.dir());
    }
    // Unloads the library while the device and the installation folder it was loaded from still
    // exist.
    ~PrinterInstallation() { lib.reset(); }

    // Both times are in milliseconds. Only the configuration file is changed; the loaded library
    // is not told.
    void replyTimes(int timeoutMs, int gapMs)
    {
        IniFile ini(inst.etc(QStringLiteral("Device.config")));
        ini.writeInteger(QStringLiteral("CardPrinter"), QStringLiteral("ReplyTimeout"), timeoutMs);
        ini.writeInteger(QStringLiteral("CardPrinter"), QStringLiteral("ReplyGap"), gapMs);
    }

    // Lists the command bytes of the frames received, in order. The frames are not cleared, so a
    // later call returns the earlier ones again.
    QList<quint8> commands() const
    {
        QList<quint8> c;
        for (const auto &f : device.frames) c << f.command;
        return c;
    }

    ktvcards::CardPrinterDevice device;
    Installation inst;
    std::unique_ptr<KelmoraLib> lib;
};

// Records and closes the message boxes shown while `run` runs.
inline QStringList messageBoxesDuring(const std::function<void()> &run)
{
    QStringList seen;
    QTimer watcher;
    watcher.setInterval(10);
    // A modal box runs its own event loop inside `run`, and that loop lets this timer fire. `run`
    // must therefore be called on the GUI thread.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            seen << box->windowTitle() + QStringLiteral(": ") + box->text();
            // Closes the box as if OK had been pressed. done() also hides it, so the next tick
            // does not record it twice. A modal window of another type is left open.
            box->done(QMessageBox::Ok);
        }
    });
    watcher.start();
    run();
    return seen;
}

} // namespace ktv::test
