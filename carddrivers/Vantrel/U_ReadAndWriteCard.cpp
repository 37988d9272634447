/*
 * Drives one of four reader kinds, chosen by CardType in the options file, behind the same open,
 * read, write and beep calls. The constructor loads the options, Open loads the matching driver
 * library and logs in to the reader, and Read or Write then works through the handle kept in the
 * object. Both refuse to run until Open has succeeded, whereas Beep opens the reader itself.
 * Failures return false and leave a text in m_error, taken from the status tables or given
 * directly. The destructor closes what was opened, also after a failure halfway through Open.
 */
#include "carddrivers/Vantrel/U_ReadAndWriteCard.h"
#include "platform/IniFile.h"
#include "carddrivers/Vantrel/u_FrmIDCardComm.h"
#include <cctype>
#include <array>
#include <vector>

namespace vantrel {

namespace {

// Texts are heap copies: this library is unloaded after the call.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }

struct StatusText {
    int status;
    const char *text;
};

// The numbers belong to this reader kind alone: -16 is a communication error here, but a cancel by
// Esc in the magnetic table.
const StatusText kContactless[] = {
    {0, "操作成功"}, {1, "无卡"}, {2, "CRC校验错"}, {3, "值溢出"}, {4, "未验证密码"}, {5, "奇偶校验错"},
    {6, "通讯出错"}, {8, "错误的序列号"}, {10, "验证密码失败"}, {11, "接收的数据位错误"},
    {12, "接收的数据字节错误"}, {14, "Transfer错误"}, {15, "写失败"}, {16, "加值失败"}, {17, "减值失败"},
    {18, "读失败"}, {-16, "PC与读写器通讯错误"}, {-17, "通讯超时"}, {-32, "打开通信口失败"},
    {-36, "串口已被占用"}, {-48, "地址格式错误"}, {-49, "该块数据不是值格式"}, {-50, "长度错误"},
    {-64, "值操作失败"}, {-80, "卡中的值不够减"},
};

const StatusText kMagnetic[] = {
    {0, "操作成功"}, {-1, "操作错误"}, {-10, "设备未打开"}, {-11, "设备已经打开"}, {-12, "磁卡读写机未联机"},
    {-13, "错误的调用参数"}, {-14, "操作已经超时"}, {-15, "用户中断"}, {-16, "用户按下ESC键中断操作"},
    {-17, "空的输入缓冲区"}, {-100, "当前设备正忙"},
};

// Texts for failures that have no driver status, passed to failWith.
const char *const kUnsupported = "不支持该读卡器类型的操作";
const char *const kNoLibrary = "读卡器驱动程序库不可用";
const char *const kBadKey = "读卡器密钥设置错误";
const char *const kBadCode = "IC卡密码设置错误";
const char *const kTooLong = "长度错误";
const char *const kNoAnswer = "通讯超时";
const char *const kPortFailed = "打开通信口失败";

// The buffer need not hold a zero byte: max ends the search, so a completely filled card block is
// returned whole.
QByteArray upToZero(const char *data, int max)
{
    int n = 0;
    while (n < max && data[n] != 0) ++n;
    return QByteArray(data, n);
}

// The library's own secrets: DLL/ICDrvKeys.ini beside its options, read
// only; the factory values of blank cards until the venue sets its own.
struct Secrets {
    QByteArray sectorKey;
    QByteArray securityCode;
};

// Read at each Open that needs a key, so a changed file takes effect with the next call. A missing
// entry takes the default given here.
Secrets loadSecrets(const QString &dir)
{
    const ktv::IniFile ini(dir + s("/DLL/ICDrvKeys.ini"));
    return {ini.readString(s("RF"), s("SectorKey"), s("FFFFFFFFFFFF")).toLatin1(),
            ini.readString(s("4442"), s("SecurityCode"), s("FFFFFF")).toLatin1()};
}

// Checks the exact length as well as the digits, because the drivers receive the text as a bare
// pointer without a length.
bool isHex(const QByteArray &text, int digits)
{
    if (text.size() != digits) return false;
    for (const char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

} // namespace

QString optionsFile(const QString &installDir) { return installDir + s("/DLL/ICDrvConfig.ini"); }

TCardOpts LoadCardOptions(const QString &installDir)
{
    const ktv::IniFile ini(optionsFile(installDir));
    TCardOpts o;
    // The member's initial value serves as the default, so an entry missing from the file leaves
    // the option as TCardOpts declares it.
    o.CardType = ini.readInteger(s("CardType"), s("CardType"), o.CardType);
    o.Port = ini.readInteger(s("MachineConnection"), s("Port"), o.Port);
    o.Baud = ini.readInteger(s("MachineConnection"), s("baud"), o.Baud);
    o.RFSector = ini.readInteger(s("RF"), s("Sector"), o.RFSector);
    o.RFTrackNo = ini.readInteger(s("RF"), s("TrackNo"), o.RFTrackNo);
    o.RFDatalength = ini.readInteger(s("RF"), s("Datalength"), o.RFDatalength);
    o.RDOffset = ini.readInteger(s("RD"), s("Offset"), o.RDOffset);
    o.RDDatalength = ini.readInteger(s("RD"), s("Datalength"), o.RDDatalength);
    o.MagTrackNo = ini.readInteger(s("magcard"), s("TrackNo"), o.MagTrackNo);
    o.MagDatalength = ini.readInteger(s("magcard"), s("Datalength"), o.MagDatalength);
    o.IDReadTimeout = ini.readInteger(s("IDCard"), s("ReadTimeout"), o.IDReadTimeout);
    o.SwipeTimeout = ini.readInteger(s("IDCard"), s("SwipeTimeout"), o.SwipeTimeout);
    return o;
}

QString TReadAndWriteCard::ErrorText(int kind, int status)
{
    if (kind == rkContactless) {
        for (const StatusText &t : kContactless)
            if (t.status == status) return s(t.text);
    } else if (kind == rkContact4442) {
        // This kind has no table: any status but 0 gives the same general text.
        return status == 0 ? QString() : s("操作失败");
    } else if (kind == rkMagnetic) {
        for (const StatusText &t : kMagnetic)
            if (t.status == status) return s(t.text);
    }
    return QString();
}

TReadAndWriteCard::TReadAndWriteCard(const QString &installDir) : m_dir(installDir), m_opts(LoadCardOptions(installDir)) {}

TReadAndWriteCard::~TReadAndWriteCard()
{
    // The handle is positive only after a successful init, so an Open that failed earlier leaves
    // nothing to close. The card is halted first, while the handle is still valid; rf_exit then
    // gives it up.
    if (m_opts.CardType == rkContactless && m_rf && m_rf->ok() && m_handle > 0) {
        m_rf->rf_halt(m_handle);
        m_rf->rf_exit(m_handle);
    } else if (m_opts.CardType == rkContact4442 && m_ic && m_ic->ok() && m_handle > 0) {
        m_ic->ic_exit(m_handle);
    } else if (m_opts.CardType == rkMagnetic && m_mag && m_mag->ok()) {
        m_mag->YLE300_Close();
    }
}

bool TReadAndWriteCard::fail(int status)
{
    m_status = status;
    const QString t = ErrorText(m_opts.CardType, status);
    // A status without a text keeps an earlier message if there is one, and otherwise gets the
    // general text below. For a contactless reader, 4 finds its table entry, while 7 is not
    // listed.
    if (!t.isEmpty()) m_error = t;
    if (m_error.isEmpty()) m_error = s("操作失败");
    return false;
}

bool TReadAndWriteCard::failWith(const QString &text)
{
    m_error = text;
    return false;
}

bool TReadAndWriteCard::Open()
{
    switch (m_opts.CardType) {
    case rkContactless: {
        m_rf = std::make_unique<ktvcards::Mwrf32>(m_dir);
        if (!m_rf->ok()) return failWith(s(kNoLibrary));
        const Secrets secrets = loadSecrets(m_dir);
        // Checked before rf_init, so a malformed key is reported without the reader being opened.
        if (!isHex(secrets.sectorKey, 12)) return failWith(s(kBadKey));
        const long h = m_rf->rf_init(qint16(m_opts.Port), long(m_opts.Baud));
        // The return value is a handle when positive and otherwise a status.
        if (h <= 0) return fail(int(h));
        // Stored before the key is loaded, so the destructor closes the reader even if that step
        // fails.
        m_handle = h;
        const int st = m_rf->rf_load_key_hex(h, 0, quint8(m_opts.RFSector), secrets.sectorKey.constData());
        if (st != 0) return fail(st);
        break;
    }
    case rkContact4442: {
        m_ic = std::make_unique<ktvcards::Mwic32>(m_dir);
        if (!m_ic->ok()) return failWith(s(kNoLibrary));
        // A malformed code is never presented: three wrong ones lock the card.
        const Secrets secrets = loadSecrets(m_dir);
        if (!isHex(secrets.securityCode, 6)) return failWith(s(kBadCode));
        const long h = m_ic->auto_init(qint16(m_opts.Port), long(m_opts.Baud));
        if (h <= 0) return fail(int(h));
        m_handle = h;
        // The six hexadecimal digits become the three bytes that csc_4442 presents to the card.
        std::array<quint8, 3> code{};
        if (m_ic->asc_hex(secrets.securityCode.constData(), code.data(), 3) != 0) return failWith(s(kBadCode));
        const int st = m_ic->csc_4442(h, 3, code.data());
        if (st != 0) return fail(st);
        break;
    }
    case rkMagnetic: {
        m_mag = std::make_unique<ktvcards::Yle300>(m_dir);
        if (!m_mag->ok()) return failWith(s(kNoLibrary));
        // This driver gets the port number one higher than the other two do: the option value 1
        // opens port 2.
        const int st = m_mag->YLE300_Open(m_opts.Port + 1);
        if (st != 0) return fail(st);
        break;
    }
    case rkIDCard:
        // Nothing is opened yet, as readIDCard opens the serial port for the length of one read.
        break;
    default:
        return failWith(s(kUnsupported));
    }
    // Reached only when the chosen reader is ready, as every failure above has returned already.
    m_opened = true;
    return true;
}

bool TReadAndWriteCard::Read(QByteArray &data, quint32 *serial)
{
    if (!m_opened) return false;   // the open's error stands
    switch (m_opts.CardType) {
    case rkContactless: {
        quint32 snr = 0;
        int st = m_rf->rf_card(m_handle, 1, &snr);
        // Handed over even when a later step fails; it stays 0 if rf_card did not fill it in.
        if (serial) *serial = snr;
        const int block = m_opts.RFTrackNo;
        // Each step runs only while st is 0, so the first failing status is the one reported at
        // the end.
        if (st == 0 && block < 64) st = m_rf->rf_authentication(m_handle, 0, quint8(m_opts.RFSector));
        // One byte more than the 16 of a block, so the text is followed by a zero even when the
        // block is full.
        std::array<char, 17> buf{};
        if (st == 0) st = m_rf->rf_read(m_handle, quint8(block), reinterpret_cast<quint8 *>(buf.data()));
        // Halts the card after success and failure alike, so it has to come before the status
        // check.
        m_rf->rf_halt(m_handle);
        if (st != 0) return fail(st);
        data = upToZero(buf.data(), 16);
        return true;
    }
    case rkContact4442: {
        // Bounds the configured length before it sizes the buffer: a negative value becomes 0, and
        // 300 becomes 256.
        const int length = qBound(0, m_opts.RDDatalength, 256);
        std::vector<char> buf(size_t(length) + 1, 0);
        const int st = m_ic->srd_4442(m_handle, qint16(m_opts.RDOffset), qint16(length), reinterpret_cast<quint8 *>(buf.data()));
        if (st != 0) return fail(st);
        data = upToZero(buf.data(), length);
        return true;
    }
    case rkMagnetic: {
        std::array<char, 256> buf{};
        const int st = m_mag->YLE300_Read(m_opts.MagTrackNo, buf.data());
        if (st != 0) return fail(st);
        data = upToZero(buf.data(), 251);
        return true;
    }
    case rkIDCard:
        return readIDCard(data);
    default:
        return failWith(s(kUnsupported));
    }
}

bool TReadAndWriteCard::readIDCard(QByteArray &data)
{
    // Uses serial port number 1 whatever the Port option says, as the swipe dialog does.
    TfrmIDCardComm form(ktvcards::serialDevice(m_dir, 1), m_opts.IDReadTimeout);
    if (!form.opened()) return failWith(s(kPortFailed));
    form.waitUntilClosed();
    // An empty text after the wait means that no card number came, and it is reported as a
    // timeout.
    if (form.Text.isEmpty()) return failWith(s(kNoAnswer));
    data = form.Text.toUtf8();   // digits only
    return true;
}

bool TReadAndWriteCard::Write(const QByteArray &data, quint32 *serial)
{
    if (!m_opened) return false;
    const bool blockKind = m_opts.CardType == rkContactless || m_opts.CardType == rkContact4442;
    // Longer data is refused rather than cut, since part of a card number would be a different
    // number. The size counts GB2312 bytes, so eight Chinese characters fill the block.
    if (blockKind && data.size() > 16) return failWith(s(kTooLong));
    std::array<quint8, 16> block;
    // Unused bytes are 0x01, not zero: "123456" is followed by ten of them. Read stops only at a
    // zero byte, so it returns this filling too if it was stored, and readDirectly then keeps the
    // first six characters.
    block.fill(0x01);
    for (int i = 0; i < data.size() && i < 16; ++i) block[size_t(i)] = quint8(data[i]);

    switch (m_opts.CardType) {
    case rkContactless: {
        quint32 snr = 0;
        int st = m_rf->rf_card(m_handle, 1, &snr);
        if (serial) *serial = snr;
        // The sector and block options must fit together. On a card with four blocks to a sector,
        // the default sector 2 holds blocks 8 to 11, which include the default block 9.
        if (st == 0) st = m_rf->rf_authentication(m_handle, 0, quint8(m_opts.RFSector));
        if (st == 0) st = m_rf->rf_write(m_handle, quint8(m_opts.RFTrackNo), block.data());
        if (st != 0) {
            m_rf->rf_halt(m_handle);
            return fail(st);
        }
        // The beep confirms a completed write to the cashier; a failed one is halted above without
        // a sound.
        m_rf->rf_beep(m_handle, 5);
        m_rf->rf_halt(m_handle);
        return true;
    }
    case rkContact4442: {
        // The upper bound is the size of block, so the driver cannot be told to read past its end.
        // With the default length of 6, only the first six bytes go to the card and the filling
        // stays behind.
        const int length = qBound(0, m_opts.RDDatalength, 16);
        const int st = m_ic->swr_4442(m_handle, qint16(m_opts.RDOffset), qint16(length), block.data());
        if (st != 0) return fail(st);
        m_ic->dv_beep(m_handle, 5);
        return true;
    }
    case rkMagnetic: {
        // Unlike the block cards, longer text is cut here, to 250 bytes, which fits in the 251
        // that Read looks at.
        const QByteArray text = data.left(250);
        const int st = m_mag->YLE300_Write(2, text.constData());
        if (st != 0) return fail(st);
        return true;
    }
    default:   // the ID-card reader only reads
        return failWith(s(kUnsupported));
    }
}

bool TReadAndWriteCard::Beep(int duration, int count)
{
    if (!Open()) return false;
    // Arguments out of range make no sound, yet the call succeeds if the reader opened. Ten beeps
    // of 999 pass with 9990, while ten of 1000 reach 10000 and are skipped.
    if (count > 0 && count <= 10 && duration > 0 && duration * count < 10000) {
        for (int i = 0; i < count; ++i) {
            // The other two reader kinds have no beep call here, so for them the loop does nothing
            // and the result only tells whether Open succeeded.
            if (m_opts.CardType == rkContactless) m_rf->rf_beep(m_handle, quint16(duration));
            else if (m_opts.CardType == rkContact4442) m_ic->dv_beep(m_handle, qint16(duration));
        }
    }
    return true;
}

} // namespace vantrel
