#include "dayinit/framework/uSingleton.h"
#include "dayinit/framework/uSingletonList.h"
#include <QMutex>
#include <memory>

namespace ktv::dayinit {

namespace {
// The process-wide registry, made on the first request. Destroying it at
// program end destroys every registered instance.
QMutex g_registryMutex;
std::unique_ptr<TSingletonList> g_registry;
} // namespace

TSingleton *TSingleton::AccessInstance(const TSingletonClass &cls, int request)
{
    QMutexLocker lock(&g_registryMutex);
    if (request < saCurrent || request > saFreeAll) AccessExcprttion(cls, request);
    if (!g_registry) {
        if (request == saFreeAll) return nullptr;
        g_registry = std::make_unique<TSingletonList>();
    }
    TSingleton *found = g_registry->GetInstance(cls.type);
    switch (request) {
    case saCurrent: return found;
    case saInstance:
        if (!found) {
            found = cls.create();
            g_registry->Add(found);
        }
        return found;
    case saFree:
        if (found) g_registry->Remove(found);
        return nullptr;
    default:   // saFreeAll: the instance found is gone with the registry
        g_registry.reset();
        return nullptr;
    }
}

void TSingleton::AccessExcprttion(const TSingletonClass &cls, int request)
{
    throw EFrameworkError(QStringLiteral("%1: Illegal request '%2' in AccessInstance").arg(cls.name).arg(request));
}

} // namespace ktv::dayinit
