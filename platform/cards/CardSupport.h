#pragma once
// What the card programs and libraries share: the vendor reader libraries
// loaded by absolute path from the installation folder (a missing library
// or function is a clean failure), the serial port map, and the card key
// settings.
#include "platform/cards/ReaderApi.h"
#include <QString>

namespace ktvcards {

// A library opened by absolute path and closed when this goes.
class VendorLibrary {
public:
    explicit VendorLibrary(const QString &path);
    ~VendorLibrary();
    VendorLibrary(const VendorLibrary &) = delete;
    VendorLibrary &operator=(const VendorLibrary &) = delete;
    bool isLoaded() const { return m_handle != nullptr; }
    // Looks a function up; a missing one marks the library unusable.
    template <typename Fn> Fn resolve(const char *name)
    {
        Fn f = reinterpret_cast<Fn>(symbol(name));
        if (!f) m_complete = false;
        return f;
    }
    bool isComplete() const { return m_handle && m_complete; }
    QString errorString() const { return m_error; }
private:
    void *symbol(const char *name);
    void *m_handle = nullptr;
    bool m_complete = true;
    QString m_error;
};

// The contactless reader library (libmwrf32.so in `dir`).
struct Mwrf32 {
    explicit Mwrf32(const QString &dir);
    bool ok() const { return lib.isComplete(); }
    VendorLibrary lib;
    decltype(&::rf_init) rf_init;
    decltype(&::open_dev) open_dev;
    decltype(&::rf_load_key_hex) rf_load_key_hex;
    decltype(&::rf_card) rf_card;
    decltype(&::rf_authentication) rf_authentication;
    decltype(&::rf_read) rf_read;
    decltype(&::rf_write) rf_write;
    decltype(&::rf_beep) rf_beep;
    decltype(&::rf_halt) rf_halt;
    decltype(&::close_dev) close_dev;
    decltype(&::rf_exit) rf_exit;
};

// The 4442 contact reader library (libMWIC_32.so in `dir`).
struct Mwic32 {
    explicit Mwic32(const QString &dir);
    bool ok() const { return lib.isComplete(); }
    VendorLibrary lib;
    decltype(&::auto_init) auto_init;
    decltype(&::asc_hex) asc_hex;
    decltype(&::csc_4442) csc_4442;
    decltype(&::srd_4442) srd_4442;
    decltype(&::swr_4442) swr_4442;
    decltype(&::dv_beep) dv_beep;
    decltype(&::ic_exit) ic_exit;
};

// The magnetic reader library (libYLE300_Api.so in `dir`).
struct Yle300 {
    explicit Yle300(const QString &dir);
    bool ok() const { return lib.isComplete(); }
    VendorLibrary lib;
    decltype(&::YLE300_Open) YLE300_Open;
    decltype(&::YLE300_Read) YLE300_Read;
    decltype(&::YLE300_Write) YLE300_Write;
    decltype(&::YLE300_Close) YLE300_Close;
};

// Folder of the shared library or program that holds `address`: a card
// library lies beside the programs, so this is the installation folder.
QString moduleFolder(const void *address);

// The serial device of port "COM<n>": key COM<n> of section SerialPorts in
// <dir>/etc/Device.config (e.g. COM1=/dev/pts/5), else /dev/ttyS<n-1>.
QString serialDevice(const QString &installDir, int port);

// The contactless card keys shared by every program that reads or writes
// staff and member cards: <dir>/etc/CardKeys.ini, section Contactless,
// keys SectorKey (12 hexadecimal digits) and AccessCode (15 characters).
// The programs only read this file. Never log or show these values.
struct CardKeys {
    QByteArray SectorKey;
    QByteArray AccessCode;
    bool isValid() const;
    static CardKeys load(const QString &installDir);
};

} // namespace ktvcards
