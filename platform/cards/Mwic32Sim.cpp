// Stand-in for the 4442 contact card reader library MWIC_32 over a
// simulated reader (see SimStore.h). The card keeps its security code and
// error counter: each wrong presentation costs one of three tries, and a
// card with none left is locked for good. Writing needs the right code
// presented in the same session; reading does not.
#include "platform/cards/ReaderApi.h"
#include "platform/cards/SimStore.h"
#include <cstring>
#include <map>
#include <string>

using namespace ktvsim;
using namespace ktvcards;

namespace {

// State of one open handle. A right code sets verified, a wrong one clears it, and ic_exit
// discards it with the session.
struct Session {
    bool verified = false;
};

std::map<long, Session> g_sessions;
long g_nextHandle = 0x200;

Reader reader() { return Reader(readerDir(reinterpret_cast<const void *>(&auto_init)), "ic"); }

// Writes the trace line and hands the status back, so a call can trace and return in one
// statement. A wrong code that leaves one try reads "csc_4442 wrong errors-left=1 -> 2".
int16_t finish(const Reader &r, const std::string &call, int16_t status)
{
    r.trace(call + " -> " + std::to_string(status));
    return status;
}

// Loads the card afresh from its file and leaves the path for a later save. A card of another kind
// counts as no card.
bool cardOnReader(const Reader &r, ContactCard &card, std::string &path)
{
    path = r.cardPath();
    return !path.empty() && card.load(path) && card.props.get("kind") == "4442";
}

} // namespace

extern "C" {

long auto_init(int16_t port, long baud) { return openSession(reader(), "auto_init", port, baud, g_sessions, g_nextHandle); }

// Needs no handle and leaves no trace. The length counts output bytes, so length 3 takes exactly
// six digits; hex is written only after the whole text has been accepted.
int16_t asc_hex(const char *asc, uint8_t *hex, int16_t length)
{
    if (!asc || !hex || length <= 0) return IC_BAD_TEXT;
    std::vector<uint8_t> bytes;
    if (std::strlen(asc) != size_t(length) * 2 || !fromHex(asc, bytes)) return IC_BAD_TEXT;
    std::memcpy(hex, bytes.data(), bytes.size());
    return IC_OK;
}

int16_t csc_4442(long icdev, int16_t length, uint8_t *code)
{
    const Reader r = reader();
    auto s = g_sessions.find(icdev);
    if (s == g_sessions.end()) return finish(r, "csc_4442 dead-handle", IC_NO_DEVICE);
    long long injected = 0;
    // Injected failures come before the card is touched, so they cost no try.
    if (r.failure("csc_4442", injected)) return finish(r, "csc_4442", int16_t(injected));
    ContactCard card;
    std::string path;
    if (!cardOnReader(r, card, path)) return finish(r, "csc_4442", IC_NO_CARD);
    const int left = card.errorsLeft();
    // Tested before the code is compared, so even the right code does not reopen a locked card.
    if (left <= 0) return finish(r, "csc_4442 locked", IC_LOCKED);
    // A null code or a length other than 3 counts as a wrong presentation and uses up a try.
    const bool right = code && length == 3 && toHex(code, 3) == card.code();
    if (!right) {
        // The counter is stored with the card and not in the session, so opening a new handle does
        // not bring tries back.
        card.setErrorsLeft(left - 1);
        card.save(path);
        s->second.verified = false;
        return finish(r, "csc_4442 wrong errors-left=" + std::to_string(left - 1), IC_WRONG_CODE);
    }
    // A right code restores all three tries, for example from 1 back to 3. With the counter
    // already full the file is not rewritten.
    if (left != 3) {
        card.setErrorsLeft(3);
        card.save(path);
    }
    s->second.verified = true;
    return finish(r, "csc_4442", IC_OK);
}

int16_t srd_4442(long icdev, int16_t offset, int16_t length, uint8_t *data)
{
    const Reader r = reader();
    const std::string call = "srd_4442 offset=" + std::to_string(offset) + " length=" + std::to_string(length);
    if (!g_sessions.count(icdev)) return finish(r, call + " dead-handle", IC_NO_DEVICE);
    long long injected = 0;
    if (r.failure("srd_4442", injected)) return finish(r, call, int16_t(injected));
    ContactCard card;
    std::string path;
    if (!cardOnReader(r, card, path)) return finish(r, call, IC_NO_CARD);
    // The sum is computed as int, so two large int16_t values cannot wrap past the test. Offset
    // 250 with length 6 reaches 256 and passes; length 7 is refused.
    if (offset < 0 || length < 0 || offset + length > 256 || !data) return finish(r, call, IC_RANGE);
    const std::vector<uint8_t> m = card.memory();
    std::memcpy(data, m.data() + offset, size_t(length));
    return finish(r, call, IC_OK);
}

int16_t swr_4442(long icdev, int16_t offset, int16_t length, uint8_t *data)
{
    const Reader r = reader();
    const std::string call = "swr_4442 offset=" + std::to_string(offset) + " length=" + std::to_string(length);
    auto s = g_sessions.find(icdev);
    if (s == g_sessions.end()) return finish(r, call + " dead-handle", IC_NO_DEVICE);
    long long injected = 0;
    if (r.failure("swr_4442", injected)) return finish(r, call, int16_t(injected));
    ContactCard card;
    std::string path;
    if (!cardOnReader(r, card, path)) return finish(r, call, IC_NO_CARD);
    if (offset < 0 || length < 0 || offset + length > 256 || !data) return finish(r, call, IC_RANGE);
    // The counter is checked besides the session flag because the card may have been locked
    // through another handle since this one was verified.
    if (!s->second.verified || card.errorsLeft() <= 0) return finish(r, call, IC_NOT_VERIFIED);
    // The whole memory is read, changed in part and stored again, so bytes outside the range keep
    // their values.
    std::vector<uint8_t> m = card.memory();
    std::memcpy(m.data() + offset, data, size_t(length));
    card.setMemory(m);
    if (!card.save(path)) return finish(r, call, IC_WRITE_FAILED);
    return finish(r, call, IC_OK);
}

int16_t dv_beep(long icdev, int16_t msec)
{
    const Reader r = reader();
    const std::string call = "dv_beep msec=" + std::to_string(msec);
    if (!g_sessions.count(icdev)) return finish(r, call + " dead-handle", IC_NO_DEVICE);
    return finish(r, call, IC_OK);
}

// Erasing the session also ends its write permission; a second exit on the same handle gets
// IC_NO_DEVICE.
int16_t ic_exit(long icdev)
{
    const Reader r = reader();
    if (!g_sessions.erase(icdev)) return finish(r, "ic_exit dead-handle", IC_NO_DEVICE);
    return finish(r, "ic_exit", IC_OK);
}

} // extern "C"
