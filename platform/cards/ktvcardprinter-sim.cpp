// A card printer/dispenser on a pseudo-terminal, for trying the card
// printer library by hand. Prints the serial device path on the first line,
// then one line for every frame it receives, until it is stopped.
//
//   ktvcardprinter-sim [--mode normal|silent|split|wrong-echo] [--card FILE] [--link PATH]
//
// --card keeps the card memory in FILE across runs; --link makes PATH a
// symbolic link to the device, so etc/Device.config can name a fixed path
// (section SerialPorts, e.g. COM5=/tmp/cardprinter).
#include "platform/cards/CardPrinterDevice.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using ktvcards::CardPrinterDevice;

namespace {
int g_signalPipe[2] = {-1, -1};
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Simulated card printer/dispenser on a pseudo-terminal."));
    cli.addHelpOption();
    QCommandLineOption mode(QStringLiteral("mode"), QStringLiteral("normal, silent, split or wrong-echo."),
                            QStringLiteral("mode"), QStringLiteral("normal"));
    QCommandLineOption card(QStringLiteral("card"), QStringLiteral("File that keeps the card memory."), QStringLiteral("file"));
    QCommandLineOption link(QStringLiteral("link"), QStringLiteral("Symbolic link to create to the device."), QStringLiteral("path"));
    cli.addOptions({mode, card, link});
    cli.process(app);

    bool ok = false;
    const CardPrinterDevice::Mode m = CardPrinterDevice::modeFromName(cli.value(mode), &ok);
    if (!ok) {
        std::fprintf(stderr, "unknown mode: %s\n", qPrintable(cli.value(mode)));
        return 2;
    }
    CardPrinterDevice device;
    if (!device.isOpen()) {
        std::fprintf(stderr, "cannot open a pseudo-terminal: %s\n", qPrintable(device.errorString()));
        return 1;
    }
    device.setMode(m);
    device.cardFile = cli.value(card);
    device.loadCard();
    const QString linkPath = cli.value(link);
    if (!linkPath.isEmpty()) {
        QFile::remove(linkPath);
        if (!QFile::link(device.portPath(), linkPath)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(linkPath));
            return 1;
        }
    }
    std::printf("%s\n", qPrintable(device.portPath()));
    std::fflush(stdout);

    QObject::connect(&device, &CardPrinterDevice::frameReceived, [](quint8 command, const QByteArray &data) {
        std::printf("frame %02X %s\n", command, data.toHex(' ').constData());
        std::fflush(stdout);
    });
    QObject::connect(&device, &CardPrinterDevice::printed, [](const QStringList &lines) {
        for (const QString &l : lines) std::printf("printed: %s\n", qPrintable(l));
        std::fflush(stdout);
    });
    QObject::connect(&device, &CardPrinterDevice::ejected, [] {
        std::printf("card ejected\n");
        std::fflush(stdout);
    });
    // Stop cleanly on Ctrl+C or kill, so the link is removed.
    if (::pipe(g_signalPipe) == 0) {
        auto *n = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(n, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    const int rc = app.exec();
    if (!linkPath.isEmpty()) QFile::remove(linkPath);
    return rc;
}
