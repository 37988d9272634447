// Stand-in for the contactless reader library mwrf32 over a simulated
// reader (see SimStore.h): the card in the field is a file, sector keys are
// checked against the card's key A, and every call reads the reader state
// again, so a card put on or taken off by hand is seen at the next call.
// Keys and access codes never reach the trace.
#include "platform/cards/ReaderApi.h"
#include "platform/cards/SimStore.h"
#include <cstring>
#include <map>
#include <string>

using namespace ktvsim;
using namespace ktvcards;

namespace {

struct Session {
    std::map<int, std::string> keys;   // (mode << 8 | sector) -> key
    bool selected = false;
    uint32_t serial = 0;
    int authSector = -1;
};

std::map<long, Session> g_sessions;
long g_nextHandle = 0x100;

Reader reader() { return Reader(readerDir(reinterpret_cast<const void *>(&rf_init)), "rf"); }

int16_t finish(const Reader &r, const std::string &call, int16_t status)
{
    r.trace(call + " -> " + std::to_string(status));
    return status;
}

Session *session(long icdev) {
    auto it = g_sessions.find(icdev);
    return it == g_sessions.end() ? nullptr : &it->second;
}

// One call on a handle: its trace text, and what it works on once begin()
// has found a live handle and no failure injected for the function.
struct Call {
    Call(const char *function, std::string text) : function(function), text(std::move(text)) {}
    const Reader r = reader();
    const char *function;
    std::string text;
    Session *s = nullptr;
    MifareCard card;
    std::string path;
    int16_t status = RF_OK;   // what the call answers when begin() fails

    bool begin(long icdev)
    {
        s = session(icdev);
        if (!s) {
            status = finish(r, text + " dead-handle", RF_COMM_ERROR);
            return false;
        }
        long long injected = 0;
        if (r.failure(function, injected)) {
            status = finish(r, text, int16_t(injected));
            return false;
        }
        return true;
    }
    // The selected card, read again from its file; false when it left the field.
    bool cardSelected()
    {
        path = r.cardPath();
        if (!s->selected || path.empty() || !card.load(path) || card.serial != s->serial) {
            s->selected = false;
            s->authSector = -1;
            return false;
        }
        return true;
    }
    int16_t end(int16_t result) const { return finish(r, text, result); }
};

} // namespace

extern "C" {

long rf_init(int16_t port, long baud) { return openSession(reader(), "rf_init", port, baud, g_sessions, g_nextHandle); }

int16_t open_dev(long icdev, const char *accessCode)
{
    Call c("open_dev", "open_dev");
    if (!c.begin(icdev)) return c.status;
    if (!accessCode || !*accessCode) return c.end(RF_LENGTH_ERROR);
    return c.end(RF_OK);
}

int16_t rf_load_key_hex(long icdev, uint8_t mode, uint8_t sector, const char *keyHex)
{
    Call c("rf_load_key_hex", "rf_load_key_hex mode=" + std::to_string(mode) + " sector=" + std::to_string(sector));
    if (!c.begin(icdev)) return c.status;
    if (sector >= 40 || mode > 2) return c.end(RF_ADDRESS_ERROR);
    if (!keyHex || !isHex(keyHex, 12)) return c.end(RF_LENGTH_ERROR);
    std::string key(keyHex);
    for (char &ch : key)
        if (ch >= 'a' && ch <= 'f') ch = char(ch - 'a' + 'A');
    c.s->keys[mode << 8 | sector] = key;
    return c.end(RF_OK);
}

int16_t rf_card(long icdev, uint8_t mode, uint32_t *serial)
{
    const Reader r = reader();
    const std::string call = "rf_card mode=" + std::to_string(mode);
    Session *s = session(icdev);
    if (!s) return finish(r, call + " dead-handle", RF_COMM_ERROR);
    if (serial) *serial = 0;
    s->selected = false;
    s->authSector = -1;
    long long injected = 0;
    if (r.failure("rf_card", injected)) return finish(r, call, int16_t(injected));
    const std::string path = r.cardPath();
    MifareCard card;
    if (path.empty() || !card.load(path) || card.props.get("kind", "rf") != "rf") return finish(r, call, RF_NO_CARD);
    s->selected = true;
    s->serial = card.serial;
    if (serial) *serial = card.serial;
    return finish(r, call + " serial=" + std::to_string(card.serial), RF_OK);
}

int16_t rf_authentication(long icdev, uint8_t mode, uint8_t sector)
{
    Call c("rf_authentication", "rf_authentication mode=" + std::to_string(mode) + " sector=" + std::to_string(sector));
    if (!c.begin(icdev)) return c.status;
    if (!c.cardSelected()) return c.end(RF_NO_CARD);
    const auto key = c.s->keys.find(mode << 8 | sector);
    if (key == c.s->keys.end() || key->second != c.card.keyA(sector)) {
        // A failed authentication halts the card, as a real one does.
        c.s->selected = false;
        c.s->authSector = -1;
        return c.end(RF_AUTH_FAILED);
    }
    c.s->authSector = sector;
    return c.end(RF_OK);
}

int16_t rf_read(long icdev, uint8_t block, uint8_t *data)
{
    Call c("rf_read", "rf_read block=" + std::to_string(block));
    if (!c.begin(icdev)) return c.status;
    if (!c.cardSelected()) return c.end(RF_NO_CARD);
    if (block >= c.card.blockCount) return c.end(RF_READ_FAILED);
    if (MifareCard::sectorOf(block) != c.s->authSector) return c.end(RF_NOT_AUTHENTICATED);
    std::vector<uint8_t> b = c.card.block(block);
    if (MifareCard::isTrailer(block)) std::memset(b.data(), 0, 6);   // key A is never readable
    if (data) std::memcpy(data, b.data(), 16);
    return c.end(RF_OK);
}

int16_t rf_write(long icdev, uint8_t block, uint8_t *data)
{
    Call c("rf_write", "rf_write block=" + std::to_string(block));
    if (!c.begin(icdev)) return c.status;
    if (!c.cardSelected()) return c.end(RF_NO_CARD);
    if (!data || block == 0 || block >= c.card.blockCount) return c.end(RF_WRITE_FAILED);
    if (MifareCard::sectorOf(block) != c.s->authSector) return c.end(RF_NOT_AUTHENTICATED);
    std::vector<uint8_t> b(data, data + 16);
    if (MifareCard::isTrailer(block)) {
        c.card.setKeyA(MifareCard::sectorOf(block), toHex(b.data(), 6));
        std::memset(b.data(), 0, 6);
    }
    c.card.setBlock(block, b);
    if (!c.card.save(c.path)) return c.end(RF_WRITE_FAILED);
    return c.end(RF_OK);
}

int16_t rf_beep(long icdev, uint16_t msec)
{
    const Reader r = reader();
    const std::string call = "rf_beep msec=" + std::to_string(msec);
    if (!session(icdev)) return finish(r, call + " dead-handle", RF_COMM_ERROR);
    return finish(r, call, RF_OK);
}

int16_t rf_halt(long icdev)
{
    const Reader r = reader();
    Session *s = session(icdev);
    if (!s) return finish(r, "rf_halt dead-handle", RF_COMM_ERROR);
    s->selected = false;
    s->authSector = -1;
    return finish(r, "rf_halt", RF_OK);
}

int16_t close_dev(long icdev, const char *)
{
    const Reader r = reader();
    if (!session(icdev)) return finish(r, "close_dev dead-handle", RF_COMM_ERROR);
    return finish(r, "close_dev", RF_OK);
}

int16_t rf_exit(long icdev)
{
    const Reader r = reader();
    if (!session(icdev)) return finish(r, "rf_exit dead-handle", RF_COMM_ERROR);
    g_sessions.erase(icdev);
    return finish(r, "rf_exit", RF_OK);
}

} // extern "C"
