/*
 * Gives card tests simulated rf, ic and mag readers whose whole state lies in files under a
 * temporary folder, which an environment variable announces to the rest of the process. A test
 * makes a card file, puts its path into a reader slot, runs the code to be tested and then reads
 * back the trace or the card. The helpers load a file, change it and save it again, so nothing is
 * cached between calls. Because the variable is process-wide, one set of readers should be alive
 * at a time.
 */
#pragma once
// A reader folder of its own for a test, cards made in it, and the calls
// that the simulated readers recorded.
#include "platform/cards/SimStore.h"
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

namespace ktv::test {

// The methods are const although they change readers and cards: what they change is on disk, not
// in the object.
class CardReaders {
public:
    CardReaders()
    {
        qputenv("KTV_CARD_READER_DIR", m_dir.path().toUtf8());
        // Card files are saved into this subfolder, so it must exist before the first card is
        // made.
        QDir().mkpath(m_dir.path() + QStringLiteral("/cards"));
        for (const char *slot : {"rf", "ic", "mag"}) {
            ktvsim::Reader r(dir(), slot);
            // Without this setting takeTrace() would have no recorded calls to return.
            r.props().set("trace", "1");
            r.save();
        }
    }
    // The body runs before m_dir is destroyed, so the variable is gone before the folder it names
    // is deleted.
    ~CardReaders() { qunsetenv("KTV_CARD_READER_DIR"); }

    std::string dir() const { return m_dir.path().toStdString(); }
    QString cardFile(const QString &name) const { return m_dir.path() + QStringLiteral("/cards/") + name + QStringLiteral(".card"); }

    // A contactless card; key is sector 2's key A (empty: factory key).
    QString newRfCard(const QString &name, quint32 serial, const QByteArray &number = QByteArray(), const QByteArray &key = QByteArray()) const
    {
        ktvsim::MifareCard c;
        c.props.set("kind", "rf");
        c.props.set("serial", std::to_string(serial));
        c.serial = serial;
        if (!key.isEmpty()) c.setKeyA(2, key.toStdString());
        if (!number.isEmpty()) {
            // The number fills a 16-byte block from the left and the rest stays 0x01: "800001"
            // gives six digits and ten 0x01 bytes. Anything past 16 bytes is dropped. Block 9
            // belongs to sector 2 (blocks 8 to 11), the sector whose key is set above. With an
            // empty number the block is not written at all, which makes a blank card.
            std::vector<uint8_t> b(16, 0x01);
            for (int i = 0; i < number.size() && i < 16; ++i) b[size_t(i)] = uint8_t(number[i]);
            c.setBlock(9, b);
        }
        c.save(cardFile(name).toStdString());
        return cardFile(name);
    }
    QString newContactCard(const QString &name, const QByteArray &code = "FFFFFF") const
    {
        ktvsim::ContactCard c;
        c.props.set("kind", "4442");
        c.props.set("code", code.toStdString());
        c.setErrorsLeft(3);
        c.save(cardFile(name).toStdString());
        return cardFile(name);
    }
    QString newMagCard(const QString &name, const QByteArray &track2) const
    {
        ktvsim::MagCard c;
        c.props.set("kind", "mag");
        c.setTrack(2, track2.toStdString());
        c.save(cardFile(name).toStdString());
        return cardFile(name);
    }

    // A slot holds one card path, so putting a second card replaces the first without a take().
    void put(const char *slot, const QString &card) const { setReader(slot, "card", card.toStdString()); }
    void take(const char *slot) const { eraseReader(slot, "card"); }
    // The failure is stored under "fail." plus the function name and stays until clearFailures()
    // removes it.
    void fail(const char *slot, const char *function, int status) const
    {
        setReader(slot, std::string("fail.") + function, std::to_string(status));
    }
    void clearFailures(const char *slot) const
    {
        ktvsim::Reader r(dir(), slot);
        auto &items = r.props().items;
        // Removes just the keys that begin with "fail.", so the inserted card and the trace
        // setting survive. erase() returns the next element, so the iterator moves on only when
        // nothing was erased.
        for (auto it = items.begin(); it != items.end();) it = it->first.rfind("fail.", 0) == 0 ? items.erase(it) : it + 1;
        r.save();
    }

    // The recorded calls (full lines), and forgets them.
    QStringList takeTrace(const char *slot) const
    {
        // A missing file means no calls and gives an empty list. Removing the file makes the next
        // call return only what was recorded since.
        QFile f(m_dir.path() + QLatin1Char('/') + QLatin1String(slot) + QStringLiteral(".trace"));
        QStringList lines;
        if (f.open(QIODevice::ReadOnly)) lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        f.remove();
        return lines;
    }
    // Only the function names of the recorded calls.
    QStringList takeCalls(const char *slot) const
    {
        QStringList names;
        // This uses up the trace as well, so a test that needs the arguments must call takeTrace()
        // instead, not afterwards.
        for (const QString &l : takeTrace(slot)) names << l.section(QLatin1Char(' '), 0, 0);
        return names;
    }

    // Returns a snapshot loaded from the card's file. Load it again after a write to see the new
    // contents.
    ktvsim::MifareCard rfCard(const QString &name) const
    {
        ktvsim::MifareCard c;
        c.load(cardFile(name).toStdString());
        return c;
    }

private:
    // Loads the reader before changing one key, so the slot's other settings are kept.
    void setReader(const char *slot, const std::string &key, const std::string &value) const
    {
        ktvsim::Reader r(dir(), slot);
        r.props().set(key, value);
        r.save();
    }
    void eraseReader(const char *slot, const std::string &key) const
    {
        ktvsim::Reader r(dir(), slot);
        r.props().erase(key);
        r.save();
    }
    QTemporaryDir m_dir;
};

inline QByteArray blockBytes(const ktvsim::MifareCard &c, int block)
{
    const std::vector<uint8_t> b = c.block(block);
    // The bytes are copied, so the result outlives the local vector.
    return QByteArray(reinterpret_cast<const char *>(b.data()), int(b.size()));
}

} // namespace ktv::test
