#pragma once
// The simulated card readers keep everything in small text files, so that
// a person (with the ktvcard command) and the programs see the same card:
//
//   <reader dir>/rf.reader   contactless reader: card=<card file>, fail.<fn>=<status>, trace=1
//   <reader dir>/ic.reader   contact (4442) reader
//   <reader dir>/mag.reader  magnetic reader
//   <reader dir>/<slot>.trace  calls made, one a line, when trace=1
//   <reader dir>/cards/<name>.card  the cards themselves
//
// The reader dir is $KTV_CARD_READER_DIR, else "cardreader" beside the
// library or program that uses it (the installation folder).
//
// A card file holds "name=value" lines:
//   contactless: kind=rf, serial=<unsigned decimal>, key.<sector>=<12 hex>
//                (key A; absent = FFFFFFFFFFFF), block.<n>=<32 hex> (absent = zeros)
//   4442:        kind=4442, code=<6 hex> (security code), errors=<presentations
//                left, 0 = locked>, memory=<512 hex> (absent = FF bytes)
//   magnetic:    kind=mag, track.1= track.2= track.3=
//
// Plain C++ only: the reader libraries are loaded and unloaded per call and
// must leave nothing behind.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ktvsim {

class Props {
public:
    bool load(const std::string &path);
    bool save(const std::string &path) const;   // whole file, replaced atomically
    bool has(const std::string &key) const;
    std::string get(const std::string &key, const std::string &def = std::string()) const;
    long long getInt(const std::string &key, long long def = 0) const;
    void set(const std::string &key, const std::string &value);
    void erase(const std::string &key);
    std::vector<std::pair<std::string, std::string>> items;
};

// Folder of the shared object (or program) that holds `address`.
std::string moduleDir(const void *address);
// $KTV_CARD_READER_DIR, else <moduleDir>/cardreader.
std::string readerDir(const void *moduleAddress);
bool makeDirs(const std::string &dir);

std::string toHex(const uint8_t *data, size_t n);
bool fromHex(const std::string &hex, std::vector<uint8_t> &out);
bool isHex(const std::string &text, size_t digits);

// One simulated reader's state file.
class Reader {
public:
    Reader(const std::string &dir, const std::string &slot);
    const std::string &dir() const { return m_dir; }
    const std::string &slot() const { return m_slot; }
    std::string stateFile() const { return m_dir + "/" + m_slot + ".reader"; }
    std::string traceFile() const { return m_dir + "/" + m_slot + ".trace"; }
    // Reads the state file again (a person may have changed it meanwhile).
    void reload();
    // Path of the card on the reader, or "" when none.
    std::string cardPath() const;
    // True when a failure is injected for the function; status is its status.
    bool failure(const std::string &function, long long &status) const;
    void trace(const std::string &line) const;
    Props &props() { return m_props; }
    bool save() const { return m_props.save(stateFile()); }
private:
    std::string m_dir, m_slot;
    Props m_props;
};

// The init call of a reader library (rf_init, auto_init): the status
// injected for `function` when there is one, else a new handle with a fresh
// session in `sessions`. The trace shows the port and the speed.
template <class Sessions>
long openSession(const Reader &r, const std::string &function, int16_t port, long baud, Sessions &sessions, long &nextHandle)
{
    const std::string call = function + " port=" + std::to_string(port) + " baud=" + std::to_string(baud);
    long long injected = 0;
    if (r.failure(function, injected)) {
        r.trace(call + " -> " + std::to_string(injected));
        return long(injected);
    }
    const long h = nextHandle++;
    sessions[h] = typename Sessions::mapped_type();
    r.trace(call + " -> handle");
    return h;
}

// ---- cards

struct MifareCard {
    uint32_t serial = 0;
    int blockCount = 64;   // 1K card
    Props props;

    bool load(const std::string &path);
    bool save(const std::string &path) const;
    static int sectorOf(int block) { return block < 128 ? block / 4 : 32 + (block - 128) / 16; }
    static bool isTrailer(int block) { return block < 128 ? block % 4 == 3 : (block - 128) % 16 == 15; }
    std::string keyA(int sector) const;   // 12 hex digits, upper case
    void setKeyA(int sector, const std::string &hex);
    std::vector<uint8_t> block(int block) const;
    void setBlock(int block, const std::vector<uint8_t> &data);
};

struct ContactCard {
    Props props;
    bool load(const std::string &path);
    bool save(const std::string &path) const;
    std::string code() const;
    int errorsLeft() const;
    void setErrorsLeft(int n);
    std::vector<uint8_t> memory() const;   // 256 bytes
    void setMemory(const std::vector<uint8_t> &m);
};

struct MagCard {
    Props props;
    bool load(const std::string &path);
    bool save(const std::string &path) const;
    std::string track(int n) const;
    void setTrack(int n, const std::string &text);
};

} // namespace ktvsim
