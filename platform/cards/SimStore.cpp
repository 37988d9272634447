/*
 * Keeps simulated readers and cards in text files of name=value lines, parsed into an ordered list
 * of pairs. Reader and the three card types each wrap such a list and turn its text into keys,
 * blocks, counts and paths, with a default where a value is absent or malformed. Setters change
 * only the list in memory, and the file changes when save rewrites it whole. An edit is therefore
 * load, set, save, and when two programs edit the same file the last save wins. The folder helpers
 * decide where these files live.
 */
#include "platform/cards/SimStore.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ktvsim {

namespace {

std::string trim(const std::string &s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    // Text of blanks only has no first character to keep; substr with npos would throw.
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Returns -1 for a character that is no hex digit, so callers test for a negative result.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string upper(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

} // namespace

bool Props::load(const std::string &path)
{
    // Cleared before the file is opened, so a failed load leaves an empty list and no old values.
    // A reader without a state file thus has no card, no injected failures and no trace.
    items.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        // Only the first '=' splits the line, so a value may hold more of them: "track.2=12=34"
        // gives the key "track.2" and the value "12=34".
        const size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        // Duplicate names are all kept. get and set use the first one, erase removes every one.
        items.emplace_back(trim(t.substr(0, eq)), trim(t.substr(eq + 1)));
    }
    return true;
}

bool Props::save(const std::string &path) const
{
    // The temporary file lies in the target's folder, so the rename stays within one file system
    // and readers see the old file or the new one, not half of it. The process id keeps two
    // writing processes apart. Comment lines were dropped by load and are not written back.
    const std::string tmp = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        for (const auto &kv : items) out << kv.first << '=' << kv.second << '\n';
        out.flush();
        if (!out) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    // The block above has closed the stream by now, so all the text is in the file before it takes
    // the real name.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool Props::has(const std::string &key) const
{
    for (const auto &kv : items)
        if (kv.first == key) return true;
    return false;
}

std::string Props::get(const std::string &key, const std::string &def) const
{
    for (const auto &kv : items)
        if (kv.first == key) return kv.second;
    return def;
}

long long Props::getInt(const std::string &key, long long def) const
{
    const std::string v = get(key);
    if (v.empty()) return def;
    char *end = nullptr;
    errno = 0;
    const long long n = std::strtoll(v.c_str(), &end, 10);
    // Trailing text or a number out of range gives the default as well: "12x" is not read as 12.
    if (errno || !end || *end) return def;
    return n;
}

void Props::set(const std::string &key, const std::string &value)
{
    for (auto &kv : items)
        if (kv.first == key) {
            kv.second = value;
            return;
        }
    items.emplace_back(key, value);
}

void Props::erase(const std::string &key)
{
    // erase returns the element after the removed one, so the iterator stays valid and
    // neighbouring duplicates are not skipped.
    for (auto it = items.begin(); it != items.end();)
        it = it->first == key ? items.erase(it) : it + 1;
}

std::string moduleDir(const void *address)
{
    Dl_info info;
    std::string file;
    if (dladdr(address, &info) && info.dli_fname && *info.dli_fname) file = info.dli_fname;
    // A name without a slash, as when a program was started through PATH, tells no folder, so the
    // path of the running executable is used.
    if (file.empty() || file.find('/') == std::string::npos) {
        char buf[4096];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0) file.assign(buf, size_t(n));
    }
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    std::string dir = file.substr(0, slash);
    // A relative name is completed with the current folder, which is right only while that is
    // still the folder the name was relative to.
    if (!dir.empty() && dir[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) dir = std::string(cwd) + "/" + dir;
    }
    // The folder is empty when the file lies directly in the root: "/x.so" has its only slash at
    // 0.
    return dir.empty() ? "/" : dir;
}

std::string readerDir(const void *moduleAddress)
{
    const char *env = std::getenv("KTV_CARD_READER_DIR");
    // A variable that is set but empty counts as not set.
    if (env && *env) return env;
    return moduleDir(moduleAddress) + "/cardreader";
}

bool makeDirs(const std::string &dir)
{
    if (dir.empty()) return false;
    std::string path;
    std::stringstream ss(dir);
    std::string part;
    if (dir[0] == '/') path = "/";
    // Creates one level at a time, since mkdir makes no parents: "/a/b" makes "/a", then "/a/b".
    // Empty parts from doubled slashes are skipped.
    while (std::getline(ss, part, '/')) {
        if (part.empty()) continue;
        path += part;
        if (mkdir(path.c_str(), 0775) != 0 && errno != EEXIST) return false;
        path += "/";
    }
    return true;
}

std::string toHex(const uint8_t *data, size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

bool fromHex(const std::string &hex, std::vector<uint8_t> &out)
{
    if (hex.size() % 2) return false;
    // An odd length returns before this and leaves out as it was; a bad digit further on leaves
    // the bytes decoded so far. Use out only after true. Empty text succeeds with no bytes.
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(uint8_t(hi * 16 + lo));
    }
    return true;
}

bool isHex(const std::string &text, size_t digits)
{
    if (text.size() != digits) return false;
    for (char c : text)
        if (hexDigit(c) < 0) return false;
    return true;
}

// ---- reader

Reader::Reader(const std::string &dir, const std::string &slot) : m_dir(dir), m_slot(slot) { reload(); }

void Reader::reload() { m_props.load(stateFile()); }

std::string Reader::cardPath() const
{
    std::string p = m_props.get("card");
    if (p.empty()) return p;
    // A relative card path counts from the reader folder, not from the current one.
    if (p[0] != '/') p = m_dir + "/" + p;
    struct stat st;
    // A card whose file has been deleted counts as no card on the reader.
    if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
    return p;
}

bool Reader::failure(const std::string &function, long long &status) const
{
    const std::string key = "fail." + function;
    if (!m_props.has(key)) return false;
    // The key alone injects the failure; a value that is no number becomes status -1. Without the
    // key, status is left untouched.
    status = m_props.getInt(key, -1);
    return true;
}

void Reader::trace(const std::string &line) const
{
    if (m_props.getInt("trace", 0) == 0) return;
    // Opened and closed for each line, so no file stays open between calls; append mode keeps
    // earlier lines.
    std::ofstream out(traceFile(), std::ios::app | std::ios::binary);
    out << line << '\n';
}

// ---- contactless card

bool MifareCard::load(const std::string &path)
{
    if (!props.load(path)) return false;
    serial = uint32_t(props.getInt("serial", 0) & 0xFFFFFFFFll);
    // 4K means 32 sectors of 4 blocks and 8 of 16, 256 in all. Any other size counts as 1K, 64
    // blocks.
    blockCount = upper(props.get("size", "1K")) == "4K" ? 256 : 64;
    return true;
}

bool MifareCard::save(const std::string &path) const { return props.save(path); }

std::string MifareCard::keyA(int sector) const
{
    const std::string k = upper(props.get("key." + std::to_string(sector)));
    // A malformed key is treated like an absent one.
    return isHex(k, 12) ? k : std::string("FFFFFFFFFFFF");
}

void MifareCard::setKeyA(int sector, const std::string &hex) { props.set("key." + std::to_string(sector), upper(hex)); }

std::vector<uint8_t> MifareCard::block(int b) const
{
    std::vector<uint8_t> data;
    // A stored block counts only if it decodes to exactly 16 bytes; otherwise the default content
    // below is built.
    if (fromHex(props.get("block." + std::to_string(b)), data) && data.size() == 16) return data;
    data.assign(16, 0);
    if (b == 0) {
        // The serial goes in lowest byte first, followed by the XOR of its four bytes: 0x12345678
        // gives 78 56 34 12 and then 08.
        for (int i = 0; i < 4; ++i) data[size_t(i)] = uint8_t(serial >> (8 * i));
        data[4] = data[0] ^ data[1] ^ data[2] ^ data[3];
    } else if (isTrailer(b)) {
        // Key A reads back as zeros; access bits of a transport card; key B.
        const uint8_t access[4] = {0xFF, 0x07, 0x80, 0x69};
        for (int i = 0; i < 4; ++i) data[size_t(6 + i)] = access[i];
        for (int i = 10; i < 16; ++i) data[size_t(i)] = 0xFF;
    }
    return data;
}

void MifareCard::setBlock(int b, const std::vector<uint8_t> &data)
{
    props.set("block." + std::to_string(b), toHex(data.data(), data.size()));
}

// ---- 4442 card

bool ContactCard::load(const std::string &path) { return props.load(path); }
bool ContactCard::save(const std::string &path) const { return props.save(path); }

std::string ContactCard::code() const
{
    const std::string c = upper(props.get("code"));
    return isHex(c, 6) ? c : std::string("FFFFFF");
}

int ContactCard::errorsLeft() const { return int(props.getInt("errors", 3)); }
void ContactCard::setErrorsLeft(int n) { props.set("errors", std::to_string(n)); }

std::vector<uint8_t> ContactCard::memory() const
{
    std::vector<uint8_t> m;
    // A failed decode may leave some bytes behind, so they are dropped and the whole memory reads
    // as FF.
    if (!fromHex(props.get("memory"), m)) m.clear();
    // Pads or cuts to exactly 256 bytes, so callers may index 0 to 255 without a check: 64 hex
    // digits give 32 stored bytes and 224 of FF.
    m.resize(256, 0xFF);
    return m;
}

void ContactCard::setMemory(const std::vector<uint8_t> &m) { props.set("memory", toHex(m.data(), m.size())); }

// ---- magnetic card

bool MagCard::load(const std::string &path) { return props.load(path); }
bool MagCard::save(const std::string &path) const { return props.save(path); }
std::string MagCard::track(int n) const { return props.get("track." + std::to_string(n)); }
void MagCard::setTrack(int n, const std::string &text) { props.set("track." + std::to_string(n), text); }

} // namespace ktvsim
