/*
 * Each reader wrapper builds its library path, opens it through VendorLibrary and fills its
 * function pointers by name. Failures do not throw: they leave null pointers and an error text, so
 * callers must see ok() return true before calling through a pointer. The remaining functions find
 * the installation folder and read port and key settings from files under its etc folder, opening
 * the file again on each call.
 */
#include "platform/cards/CardSupport.h"
#include "platform/IniFile.h"
#include <QFileInfo>
#include <cctype>
#include <dlfcn.h>

namespace ktvcards {

VendorLibrary::VendorLibrary(const QString &path)
{
    const QByteArray file = QFileInfo(path).absoluteFilePath().toLocal8Bit();
    if (!QFileInfo::exists(path)) {
        m_error = QString::fromLocal8Bit(file) + QString::fromLatin1(" not found");
        return;
    }
    // RTLD_NOW makes a library with unresolved functions fail here and not at a later call;
    // RTLD_LOCAL keeps its symbols from being used to resolve those of libraries loaded
    // afterwards.
    m_handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) m_error = QString::fromLocal8Bit(dlerror());
}

VendorLibrary::~VendorLibrary()
{
    if (m_handle) dlclose(m_handle);
}

void *VendorLibrary::symbol(const char *name)
{
    // Returning early keeps the load error in m_error. Otherwise the text names the last function
    // found missing.
    if (!m_handle) return nullptr;
    void *p = dlsym(m_handle, name);
    if (!p) m_error = QString::fromLatin1(name) + QString::fromLatin1(" missing");
    return p;
}

static QString libraryFile(const QString &dir, const char *base)
{
    return dir + QString::fromLatin1("/lib") + QString::fromLatin1(base) + QString::fromLatin1(".so");
}

// The member has the same name as the exported function, so one word gives the pointer, its type
// and the lookup string.
#define KTV_RESOLVE(name) name = lib.resolve<decltype(name)>(#name)

Mwrf32::Mwrf32(const QString &dir) : lib(libraryFile(dir, "mwrf32"))
{
    KTV_RESOLVE(rf_init);
    KTV_RESOLVE(open_dev);
    KTV_RESOLVE(rf_load_key_hex);
    KTV_RESOLVE(rf_card);
    KTV_RESOLVE(rf_authentication);
    KTV_RESOLVE(rf_read);
    KTV_RESOLVE(rf_write);
    KTV_RESOLVE(rf_beep);
    KTV_RESOLVE(rf_halt);
    KTV_RESOLVE(close_dev);
    KTV_RESOLVE(rf_exit);
}

Mwic32::Mwic32(const QString &dir) : lib(libraryFile(dir, "MWIC_32"))
{
    KTV_RESOLVE(auto_init);
    KTV_RESOLVE(asc_hex);
    KTV_RESOLVE(csc_4442);
    KTV_RESOLVE(srd_4442);
    KTV_RESOLVE(swr_4442);
    KTV_RESOLVE(dv_beep);
    KTV_RESOLVE(ic_exit);
}

Yle300::Yle300(const QString &dir) : lib(libraryFile(dir, "YLE300_Api"))
{
    KTV_RESOLVE(YLE300_Open);
    KTV_RESOLVE(YLE300_Read);
    KTV_RESOLVE(YLE300_Write);
    KTV_RESOLVE(YLE300_Close);
}

#undef KTV_RESOLVE

QString moduleFolder(const void *address)
{
    Dl_info info;
    if (dladdr(address, &info) && info.dli_fname && *info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    // Used when the address belongs to no known module: the folder of the running program, with
    // symbolic links resolved.
    return QFileInfo(QString::fromLatin1("/proc/self/exe")).canonicalPath();
}

QString serialDevice(const QString &installDir, int port)
{
    const ktv::IniFile ini(installDir + QString::fromLatin1("/etc/Device.config"));
    const QString device = ini.readString(QString::fromLatin1("SerialPorts"), QString::fromLatin1("COM%1").arg(port));
    if (!device.isEmpty()) return device;
    // Port numbers start at 1 and ttyS numbers at 0, so an unmapped COM1 becomes /dev/ttyS0.
    return QString::fromLatin1("/dev/ttyS%1").arg(port - 1);
}

bool CardKeys::isValid() const
{
    if (SectorKey.size() != 12 || AccessCode.size() != 15) return false;
    // The cast matters because isxdigit is undefined for negative char values.
    for (const char c : SectorKey)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Does not check what it reads; callers use isValid for that.
CardKeys CardKeys::load(const QString &installDir)
{
    const ktv::IniFile ini(installDir + QString::fromLatin1("/etc/CardKeys.ini"));
    const QString section = QString::fromLatin1("Contactless");
    CardKeys k;
    // The factory values of blank cards and readers, until the venue sets its own.
    k.SectorKey = ini.readString(section, QString::fromLatin1("SectorKey"), QString::fromLatin1("FFFFFFFFFFFF")).toLatin1();
    k.AccessCode = ini.readString(section, QString::fromLatin1("AccessCode"), QString::fromLatin1("000000000000000")).toLatin1();
    return k;
}

} // namespace ktvcards
