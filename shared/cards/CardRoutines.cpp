#include "shared/cards/CardRoutines.h"
#include "platform/cards/CardSupport.h"
#include "platform/Dataset.h"
#include "platform/Gb2312.h"
#include "platform/IniFile.h"
#include <array>

namespace ktv::shared {

namespace {

constexpr quint8 kSector = 2;
constexpr quint8 kBlock = 9;
constexpr int kNumberLength = 6;

// One reader session, from rf_init to the clean-up of the step that ended it.
class Session {
public:
    Session(ktvcards::Mwrf32 &api, const ktvcards::CardKeys &keys) : m_api(api), m_keys(keys) {}

    // rf_init, open_dev, rf_load_key_hex, rf_card, rf_authentication: false
    // (after cleaning up) at the first step that fails.
    bool open(quint16 port, quint32 baud, quint32 &cardSerial)
    {
        m_handle = m_api.rf_init(qint16(port), long(baud));
        if (m_handle <= 0) return false;
        if (m_api.open_dev(m_handle, m_keys.AccessCode.constData()) != 0) {
            m_api.rf_exit(m_handle);
            return false;
        }
        if (m_api.rf_load_key_hex(m_handle, 0, kSector, m_keys.SectorKey.constData()) != 0) {
            fail();
            return false;
        }
        quint32 serial = 0;
        const int16_t st = m_api.rf_card(m_handle, 1, &serial);
        cardSerial = serial;
        if (st != 0 || m_api.rf_authentication(m_handle, 0, kSector) != 0) {
            fail();
            return false;
        }
        return true;
    }

    // Clean-up after a failed step.
    void fail()
    {
        m_api.rf_halt(m_handle);
        m_api.rf_exit(m_handle);
    }

    void close(bool beep)
    {
        if (beep) m_api.rf_beep(m_handle, 10);
        m_api.rf_halt(m_handle);
        m_api.close_dev(m_handle, m_keys.AccessCode.constData());
        m_api.rf_exit(m_handle);
    }

    long handle() const { return m_handle; }

private:
    ktvcards::Mwrf32 &m_api;
    const ktvcards::CardKeys &m_keys;
    long m_handle = 0;
};

} // namespace

CardReaderSettings CardReaderSettings::load()
{
    const IniFile ini(etcPath(QStringLiteral("Device.config")));
    const QString s = QStringLiteral("LocalRunCfg");
    CardReaderSettings r;
    r.UseICCardDrv = ini.readBool(s, QStringLiteral("UseICCardDrv"), false);
    r.CardType = ini.readInteger(s, QStringLiteral("CardType"), 0);
    r.ICDrvPort = ini.readInteger(s, QStringLiteral("ICDrvPort"), 0);
    r.ICDrvBaud = ini.readInteger(s, QStringLiteral("ICDrvBaud"), 9600);
    return r;
}

THolderCardRead ReadHolderCard(const QSqlDatabase &db, const CardReaderSettings &reader, TICCardKind kind, bool beep,
                               QString &cardNo, quint32 &cardSerial)
{
    QString number;
    quint32 serial = 0;
    if (!reader.UseICCardDrv
        || ReadCardNoByType(reader.CardType, quint16(reader.ICDrvPort), quint32(reader.ICDrvBaud), beep, number, serial) != 0)
        return hcrNoCard;
    number = number.trimmed();
    cardNo = number;
    cardSerial = serial;
    return CardHolderMatches(db, kind, number, serial) ? hcrAccepted : hcrRefused;
}

int ReadCardNo(quint16 port, quint32 baud, bool beep, QString &cardNo, quint32 &cardSerial)
{
    const ktvcards::CardKeys keys = ktvcards::CardKeys::load(programDir());
    if (!keys.isValid()) return -1;
    ktvcards::Mwrf32 api(programDir());
    if (!api.ok()) return -1;

    Session s(api, keys);
    if (!s.open(port, baud, cardSerial)) return -1;
    std::array<quint8, 16> block{};
    if (api.rf_read(s.handle(), kBlock, block.data()) != 0) {
        s.fail();
        return -1;
    }
    QByteArray raw;
    for (int i = 0; i < kNumberLength && block[size_t(i)] != 0; ++i) raw.append(char(block[size_t(i)]));
    if (raw.isEmpty()) {   // a blank card carries no number
        s.fail();
        return -1;
    }
    s.close(beep);
    cardNo = fromGb(raw);
    return 0;
}

int ReadCardNoByType(int readerType, quint16 port, quint32 baud, bool beep, QString &cardNo, quint32 &cardSerial)
{
    if (readerType != 0) return -1;
    return ReadCardNo(port, baud, beep, cardNo, cardSerial);
}

int WriteCardNo(quint16 port, quint32 baud, bool beep, const QString &cardNo, quint32 &cardSerial)
{
    const QByteArray number = toGb(cardNo);
    if (number.size() < kNumberLength) return -1;
    const ktvcards::CardKeys keys = ktvcards::CardKeys::load(programDir());
    if (!keys.isValid()) return -1;
    ktvcards::Mwrf32 api(programDir());
    if (!api.ok()) return -1;

    std::array<quint8, 16> block;
    block.fill(0x01);
    for (int i = 0; i < kNumberLength; ++i) block[size_t(i)] = quint8(number[i]);

    Session s(api, keys);
    if (!s.open(port, baud, cardSerial)) return -1;
    if (api.rf_write(s.handle(), kBlock, block.data()) != 0) {
        s.fail();
        return -1;
    }
    s.close(beep);
    return 0;
}

int WriteCardNoByType(int readerType, quint16 port, quint32 baud, bool beep, const QString &cardNo, quint32 &cardSerial)
{
    if (readerType != 0) return -1;
    return WriteCardNo(port, baud, beep, cardNo, cardSerial);
}

} // namespace ktv::shared
