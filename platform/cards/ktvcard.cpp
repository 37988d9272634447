// Makes simulated cards and puts them on or takes them off the simulated
// readers, so that every card flow can be tried by hand.
//
//   ktvcard new NAME [--kind rf|4442|mag] [--number TEXT] [--serial N] [--key SECTOR=HEX] [--code HEX]
//   ktvcard put rf|ic|mag NAME|FILE      put a card on a reader (rf: in the field, ic: in the slot, mag: swiped)
//   ktvcard take rf|ic|mag               take the card off
//   ktvcard show rf|ic|mag|NAME|FILE     show a reader or a card
//   ktvcard list                         cards and readers
//   ktvcard fail rf|ic|mag FUNCTION STATUS | clear   make a reader call fail
//   ktvcard trace rf|ic|mag on|off       record the reader calls in <slot>.trace
//
// The reader folder is $KTV_CARD_READER_DIR, else "cardreader" beside this
// program; --dir names another. A new contactless card gets the venue's
// sector key (etc/CardKeys.ini) in sector 2 unless --key says otherwise.
#include "platform/cards/CardSupport.h"
#include "platform/Gb2312.h"
#include "platform/cards/SimStore.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <cstdio>

using namespace ktvsim;

namespace {

const char *kUsage =
    "usage: ktvcard [--dir DIR] COMMAND ...\n"
    "  new NAME [--kind rf|4442|mag] [--number TEXT] [--serial N] [--key SECTOR=HEX] [--code HEX]\n"
    "  put rf|ic|mag NAME|FILE\n"
    "  take rf|ic|mag\n"
    "  show rf|ic|mag|NAME|FILE\n"
    "  list\n"
    "  fail rf|ic|mag FUNCTION STATUS    (or: fail rf|ic|mag clear)\n"
    "  trace rf|ic|mag on|off\n";

// Exit status 2 means a wrong command line; 1 means that a file could not be found or written.
int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

bool isSlot(const QString &s) { return s == QLatin1String("rf") || s == QLatin1String("ic") || s == QLatin1String("mag"); }

std::string str(const QString &s) { return s.toStdString(); }

QString cardPath(const QString &dir, const QString &nameOrFile)
{
    // A slash or an existing file of that name means a path, made absolute. Otherwise it is a card
    // name: with the folder /r, "guest1" becomes /r/cards/guest1.card.
    if (nameOrFile.contains(QLatin1Char('/')) || QFileInfo::exists(nameOrFile)) return QFileInfo(nameOrFile).absoluteFilePath();
    return dir + QStringLiteral("/cards/") + nameOrFile + QStringLiteral(".card");
}

QString option(QStringList &args, const QString &name)
{
    const int i = int(args.indexOf(name));
    // An option given last, without a value, stays in the list, where the callers' argument counts
    // then reject it. Absent and empty options look the same to the caller.
    if (i < 0 || i + 1 >= args.size()) return QString();
    const QString v = args.at(i + 1);
    // Taking out the option with its value leaves only the positional arguments, so options may
    // stand anywhere on the line.
    args.remove(i, 2);
    return v;
}

// Six characters of a card number, then 0x01 to the end of the block.
std::vector<uint8_t> numberBlock(const QString &number)
{
    std::vector<uint8_t> b(16, 0x01);
    const QByteArray gb = ktv::toGb(number).left(16);
    for (int i = 0; i < gb.size(); ++i) b[size_t(i)] = uint8_t(gb[i]);
    return b;
}

QString printable(const std::vector<uint8_t> &bytes)
{
    QByteArray raw;
    for (uint8_t c : bytes) {
        // A zero byte ends the text, so an unwritten block, all zeros, prints as nothing.
        if (c == 0) break;
        raw.append(char(c));
    }
    QString out;
    // Padding such as 0x01 is shown as a dot and does not reach the terminal raw.
    for (const QChar c : ktv::fromGb(raw)) out += c.isPrint() ? QString(c) : QStringLiteral("·");
    return out;
}

} // namespace

int runNew(const QString &dir, QStringList args)
{
    QString kind = option(args, QStringLiteral("--kind"));
    if (kind.isEmpty()) kind = QStringLiteral("rf");
    const QString number = option(args, QStringLiteral("--number"));
    const QString serialText = option(args, QStringLiteral("--serial"));
    const QString key = option(args, QStringLiteral("--key"));
    const QString code = option(args, QStringLiteral("--code"));
    // After the options only the name may be left. An unknown option also ends here, because it
    // makes the count wrong.
    if (args.size() != 1) return usage();
    const QString path = cardPath(dir, args.first());
    // The result is not checked here; if the folder is missing, the save below fails and reports
    // it.
    makeDirs(str(QFileInfo(path).absolutePath()));

    if (kind == QLatin1String("rf")) {
        MifareCard card;
        bool ok = true;
        // toUInt clears ok for a sign, for other text and for anything above 4294967295, so the
        // serial fits 32 bits.
        const quint32 serial = serialText.isEmpty() ? QRandomGenerator::global()->generate() : serialText.toUInt(&ok);
        if (!ok) {
            std::fprintf(stderr, "the serial is an unsigned whole number\n");
            return 2;
        }
        card.props.set("kind", "rf");
        // save writes only the properties, so the serial has to be set here; the field below
        // serves just this object.
        card.props.set("serial", std::to_string(serial));
        card.serial = serial;
        int sector = 2;
        // The configured key is the default for sector 2; --key replaces both the key and the
        // sector.
        QByteArray hex = ktvcards::CardKeys::load(QCoreApplication::applicationDirPath()).SectorKey;
        if (!key.isEmpty()) {
            const QStringList parts = key.split(QLatin1Char('='));
            if (parts.size() != 2 || !isHex(str(parts[1]), 12)) {
                std::fprintf(stderr, "--key takes SECTOR=12 hexadecimal digits\n");
                return 2;
            }
            sector = parts[0].toInt();
            hex = parts[1].toLatin1();
        }
        // The all-F key is not stored, because keyA returns it for a sector without an entry. A
        // configured key that is not 12 hex digits is left out too.
        if (isHex(hex.toStdString(), 12) && hex.toUpper() != "FFFFFFFFFFFF") card.setKeyA(sector, hex.toStdString());
        // Block 9 lies in sector 2 (9 / 4 = 2), the sector that gets the key by default.
        // runShowCard reads the number from the same block.
        if (!number.isEmpty()) card.setBlock(9, numberBlock(number));
        if (!card.save(str(path))) return std::fprintf(stderr, "cannot write %s\n", qPrintable(path)), 1;
    } else if (kind == QLatin1String("4442")) {
        ContactCard card;
        card.props.set("kind", "4442");
        if (!code.isEmpty()) {
            if (!isHex(str(code), 6)) {
                std::fprintf(stderr, "--code takes 6 hexadecimal digits\n");
                return 2;
            }
            card.props.set("code", str(code.toUpper()));
        }
        card.setErrorsLeft(3);
        if (!number.isEmpty()) {
            // A new card reads as 256 bytes of FF. The number overwrites at most 16 of them, bytes
            // 32 to 47, and the rest stay FF.
            std::vector<uint8_t> m = card.memory();
            const QByteArray gb = ktv::toGb(number).left(16);
            for (int i = 0; i < gb.size(); ++i) m[size_t(32 + i)] = uint8_t(gb[i]);
            card.setMemory(m);
        }
        if (!card.save(str(path))) return std::fprintf(stderr, "cannot write %s\n", qPrintable(path)), 1;
    } else if (kind == QLatin1String("mag")) {
        MagCard card;
        card.props.set("kind", "mag");
        // Without --number the track is stored empty, and YLE300_Read then answers MAG_EMPTY for
        // it.
        card.setTrack(2, str(number));
        if (!card.save(str(path))) return std::fprintf(stderr, "cannot write %s\n", qPrintable(path)), 1;
    } else {
        return usage();
    }
    // The path is the only thing written to standard output; errors go to standard error, so a
    // script can capture the path.
    std::printf("%s\n", qPrintable(path));
    return 0;
}

int runShowCard(const QString &path)
{
    Props p;
    if (!p.load(str(path))) {
        std::fprintf(stderr, "no card %s\n", qPrintable(path));
        return 1;
    }
    // A file without a kind is shown as contactless.
    const std::string kind = p.get("kind", "rf");
    std::printf("card %s\nkind %s\n", qPrintable(path), kind.c_str());
    if (kind == "rf") {
        MifareCard c;
        // The file is read a second time, because the card type also derives its serial and size
        // while loading.
        c.load(str(path));
        std::printf("serial %u\n", c.serial);
        const std::vector<uint8_t> b = c.block(9);
        // Only the first six bytes are the number. block gives 16 bytes whether or not the block
        // is stored, so the slice stays in range.
        std::printf("card number %s\n", qPrintable(printable(std::vector<uint8_t>(b.begin(), b.begin() + 6))));
        // Lists what the file holds, not the defaults. For a key only the sector is printed, the
        // text after the four characters of "key.".
        for (const auto &kv : c.props.items) {
            if (kv.first.rfind("block.", 0) == 0) std::printf("%s %s\n", kv.first.c_str(), kv.second.c_str());
            if (kv.first.rfind("key.", 0) == 0) std::printf("sector %s has its own key\n", kv.first.c_str() + 4);
        }
    } else if (kind == "4442") {
        ContactCard c;
        c.load(str(path));
        const std::vector<uint8_t> m = c.memory();
        // A count of zero or less means locked; a card file without the entry shows 3.
        std::printf("presentations left %d%s\n", c.errorsLeft(), c.errorsLeft() <= 0 ? " (locked)" : "");
        std::printf("bytes 32-47 %s\n", toHex(m.data() + 32, 16).c_str());
        std::printf("card number %s\n", qPrintable(printable(std::vector<uint8_t>(m.begin() + 32, m.begin() + 38))));
    } else {
        MagCard c;
        c.load(str(path));
        // Every kind other than rf and 4442 ends up here and is shown as three tracks.
        for (int t = 1; t <= 3; ++t) std::printf("track %d %s\n", t, c.track(t).c_str());
    }
    return 0;
}

int runShowReader(const QString &dir, const QString &slot)
{
    Reader r(str(dir), str(slot));
    // Also empty when the state file names a card that no longer exists, so that case prints
    // "none" as well.
    const std::string card = r.cardPath();
    std::printf("reader %s (%s)\n", qPrintable(slot), r.stateFile().c_str());
    std::printf("card %s\n", card.empty() ? "none" : card.c_str());
    for (const auto &kv : r.props().items)
        if (kv.first.rfind("fail.", 0) == 0) std::printf("%s fails with %s\n", kv.first.c_str() + 5, kv.second.c_str());
    std::printf("trace %s\n", r.props().getInt("trace", 0) ? "on" : "off");
    if (!card.empty()) {
        std::printf("\n");
        return runShowCard(QString::fromStdString(card));
    }
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Taken out before the command is read, so --dir may stand before or after it.
    QString dir = option(args, QStringLiteral("--dir"));
    // Uses the same rule as the reader libraries, with this program's own address. Both reach the
    // same folder if they are installed side by side or share the environment variable.
    if (dir.isEmpty()) dir = QString::fromStdString(readerDir(reinterpret_cast<const void *>(&runNew)));
    // Card paths built from this folder are stored in the state file, where Reader::cardPath would
    // put the reader folder in front of a relative one a second time.
    dir = QFileInfo(dir).absoluteFilePath();
    if (args.isEmpty()) return usage();
    const QString cmd = args.takeFirst();
    makeDirs(str(dir));

    if (cmd == QLatin1String("new")) return runNew(dir, args);
    if (cmd == QLatin1String("list")) {
        const QStringList cards = QDir(dir + QStringLiteral("/cards")).entryList({QStringLiteral("*.card")}, QDir::Files, QDir::Name);
        std::printf("reader folder %s\n", qPrintable(dir));
        for (const char *slot : {"rf", "ic", "mag"}) {
            const std::string c = Reader(str(dir), slot).cardPath();
            std::printf("  %-4s %s\n", slot, c.empty() ? "(no card)" : c.c_str());
        }
        std::printf("cards:\n");
        for (const QString &c : cards) std::printf("  %s\n", qPrintable(QFileInfo(c).completeBaseName()));
        return 0;
    }
    if (cmd == QLatin1String("show")) {
        if (args.size() != 1) return usage();
        // A slot name wins over a card of the same name; such a card can still be shown by giving
        // its path.
        if (isSlot(args[0])) return runShowReader(dir, args[0]);
        return runShowCard(cardPath(dir, args[0]));
    }
    // The commands from here on name a slot first and change that reader's state: load it, alter
    // the properties, save once at the end. A usage error returns before the save and leaves the
    // file as it was.
    if (args.isEmpty() || !isSlot(args[0])) return usage();
    Reader r(str(dir), str(args[0]));
    if (cmd == QLatin1String("put") && args.size() == 2) {
        const QString path = cardPath(dir, args[1]);
        if (!QFileInfo(path).isFile()) {
            std::fprintf(stderr, "no card %s\n", qPrintable(path));
            return 1;
        }
        // Replaces the card that was on the reader, if any. Only the path is stored, so later
        // edits to the card file are seen through the reader.
        r.props().set("card", str(path));
    } else if (cmd == QLatin1String("take") && args.size() == 1) {
        r.props().erase("card");
    } else if (cmd == QLatin1String("fail") && args.size() == 2 && args[1] == QLatin1String("clear")) {
        auto &items = r.props().items;
        // Removes every entry by its prefix, since Props::erase takes one exact name.
        for (auto it = items.begin(); it != items.end();) it = it->first.rfind("fail.", 0) == 0 ? items.erase(it) : it + 1;
    } else if (cmd == QLatin1String("fail") && args.size() == 3) {
        bool ok = false;
        // Negative statuses are accepted. The function name is not checked, so a misspelt one is
        // stored but matches no call.
        const int status = args[2].toInt(&ok);
        if (!ok) return usage();
        r.props().set("fail." + str(args[1]), std::to_string(status));
    } else if (cmd == QLatin1String("trace") && args.size() == 2) {
        // Any word other than "on" switches the trace off.
        r.props().set("trace", args[1] == QLatin1String("on") ? "1" : "0");
    } else {
        return usage();
    }
    if (!r.save()) {
        std::fprintf(stderr, "cannot write %s\n", r.stateFile().c_str());
        return 1;
    }
    return 0;
}
