#pragma once
// Outside libraries: "X.dll" is libX.so in the program's own folder, loaded
// by absolute path, the function looked up by name, called, and released.
#include <QString>
#include <QLibrary>
#include <functional>

namespace ktv {

// folder/lib<baseName>.so; the program's folder when none is given (a
// library names its own folder to load one beside itself).
QString libraryPath(const QString &baseName, const QString &folder = QString());

class LibraryHandle {
public:
    explicit LibraryHandle(const QString &baseName, const QString &folder = QString());
    ~LibraryHandle();
    bool isLoaded() const { return m_lib.isLoaded(); }
    QString errorString() const { return m_error; }
    template <typename Fn> Fn resolve(const char *symbol)
    {
        if (!m_lib.isLoaded()) return nullptr;
        auto f = reinterpret_cast<Fn>(m_lib.resolve(symbol));
        if (!f) m_error = m_lib.errorString();
        return f;
    }
    void unload();
private:
    QLibrary m_lib;
    QString m_error;
};

// Loads the library, looks the function up and calls `use` with it; the
// library is released before this returns. Returns false (and calls
// nothing) when the library or the function is missing.
template <typename Fn>
bool callLibrary(const QString &baseName, const char *symbol, const std::function<void(Fn)> &use)
{
    LibraryHandle lib(baseName);
    Fn f = lib.resolve<Fn>(symbol);
    if (!f) return false;
    use(f);
    return true;
}

} // namespace ktv
