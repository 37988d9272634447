#pragma once
// TSingleton: one instance per class, made on the first request and kept in
// a process-wide registry keyed by the exact class (uSingletonList.h).
#include <QString>
#include <functional>
#include <stdexcept>
#include <typeindex>

namespace ktv::dayinit {

enum TSingletonAccess { saCurrent = 0, saInstance = 1, saFree = 2, saFreeAll = 3 };

// An error of the framework, with its text.
class EFrameworkError : public std::runtime_error {
public:
    explicit EFrameworkError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

class TSingleton;

// A class as the registry knows it: its exact type, its name and how to
// make one (the "virtual constructor").
struct TSingletonClass {
    std::type_index type;
    QString name;
    std::function<TSingleton *()> create;
};
template <class T> const TSingletonClass &classOf()
{
    static const TSingletonClass c{std::type_index(typeid(T)), T::ClassName(), [] { return new T; }};
    return c;
}

class TSingleton {
public:
    TSingleton() = default;
    virtual ~TSingleton() = default;
    TSingleton(const TSingleton &) = delete;
    TSingleton &operator=(const TSingleton &) = delete;
    static QString ClassName() { return QStringLiteral("TSingleton"); }

    // saCurrent: the registered instance or none; saInstance: made and
    // registered first when there is none; saFree: removed and destroyed,
    // none returned; saFreeAll: the registry and every instance destroyed,
    // none returned. Any other request throws "<class>: Illegal request
    // '<n>' in AccessInstance".
    static TSingleton *AccessInstance(const TSingletonClass &cls, int request);
    static TSingleton *Instance(const TSingletonClass &cls) { return AccessInstance(cls, saInstance); }
    static void ReleaseInstance(const TSingletonClass &cls) { AccessInstance(cls, saFree); }
    static void ReleaseAllInstance(const TSingletonClass &cls) { AccessInstance(cls, saFreeAll); }
    [[noreturn]] static void AccessExcprttion(const TSingletonClass &cls, int request);

    // The registered instance of T, checked to be a T.
    template <class T> static T *InstanceOf() { return dynamic_cast<T *>(Instance(classOf<T>())); }
};

} // namespace ktv::dayinit
