// Stand-in for the magnetic card reader library YLE300_Api over a
// simulated reader (see SimStore.h): the card last swiped is a file with
// three tracks. A read with no card swiped times out, as the device does.
#include "platform/cards/ReaderApi.h"
#include "platform/cards/SimStore.h"
#include <algorithm>
#include <cstring>
#include <string>

using namespace ktvsim;
using namespace ktvcards;

namespace {

// Shared by all calls in the process and gone when the library is unloaded. Open sets it, Close
// clears it, and Read and Write refuse to work without it.
bool g_open = false;

// The address of a function in this module leads readerDir to this module's folder. The reader is
// built anew in each call, so a card swiped since the last call is seen.
Reader reader() { return Reader(readerDir(reinterpret_cast<const void *>(&YLE300_Open)), "mag"); }

int finish(const Reader &r, const std::string &call, int status)
{
    r.trace(call + " -> " + std::to_string(status));
    return status;
}

// Characters a track holds (ISO 7811).
size_t capacity(int track) { return track == 1 ? 79 : track == 2 ? 40 : 107; }

} // namespace

extern "C" {

int YLE300_Open(int port)
{
    const Reader r = reader();
    const std::string call = "YLE300_Open port=" + std::to_string(port);
    if (g_open) return finish(r, call, MAG_ALREADY_OPEN);
    long long injected = 0;
    // An injected failure leaves the reader closed, so a later open can still succeed.
    if (r.failure("YLE300_Open", injected)) return finish(r, call, int(injected));
    g_open = true;
    return finish(r, call, MAG_OK);
}

int YLE300_Read(int track, char *buffer)
{
    const Reader r = reader();
    const std::string call = "YLE300_Read track=" + std::to_string(track);
    if (!g_open) return finish(r, call, MAG_NOT_OPEN);
    if (track < 1 || track > 3 || !buffer) return finish(r, call, MAG_BAD_ARGUMENT);
    long long injected = 0;
    if (r.failure("YLE300_Read", injected)) return finish(r, call, int(injected));
    const std::string path = r.cardPath();
    MagCard card;
    // No card, an unreadable file and a card of another kind all look like no swipe. The kind must
    // be written in the file; there is no default here.
    if (path.empty() || !card.load(path) || card.props.get("kind") != "mag") return finish(r, call, MAG_TIMEOUT);
    const std::string text = card.track(track);
    if (text.empty()) return finish(r, call, MAG_EMPTY);
    // At most 251 characters and the closing zero are copied, so the caller's buffer needs up to
    // 252 bytes.
    const size_t n = std::min<size_t>(text.size(), 251);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return finish(r, call, MAG_OK);
}

int YLE300_Write(int track, const char *text)
{
    const Reader r = reader();
    const std::string call = "YLE300_Write track=" + std::to_string(track);
    if (!g_open) return finish(r, call, MAG_NOT_OPEN);
    // The limit depends on the track: 41 characters are refused for track 2 but fit tracks 1 and
    // 3.
    if (track < 1 || track > 3 || !text || std::strlen(text) > capacity(track)) return finish(r, call, MAG_BAD_ARGUMENT);
    long long injected = 0;
    if (r.failure("YLE300_Write", injected)) return finish(r, call, int(injected));
    const std::string path = r.cardPath();
    MagCard card;
    if (path.empty() || !card.load(path) || card.props.get("kind") != "mag") return finish(r, call, MAG_TIMEOUT);
    // The card was loaded in full just before, so saving it keeps the other two tracks.
    card.setTrack(track, text);
    if (!card.save(path)) return finish(r, call, MAG_FAILED);
    return finish(r, call, MAG_OK);
}

void YLE300_Close(void)
{
    const Reader r = reader();
    g_open = false;
    r.trace("YLE300_Close");
}

} // extern "C"
