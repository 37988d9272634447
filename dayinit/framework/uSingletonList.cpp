/*
 * Keeps the singletons in a vector of owning pointers, in the order they were added, and searches
 * it from the front.
 */
#include "dayinit/framework/uSingletonList.h"
#include <typeinfo>

namespace ktv::dayinit {

int TSingletonList::Add(TSingleton *instance)
{
    QMutexLocker lock(&m_mutex);
    m_items.emplace_back(instance);
    return int(m_items.size()) - 1;
}

TSingleton *TSingletonList::Extract(TSingleton *instance)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if (it->get() == instance) {
            TSingleton *taken = it->release();
            // The pointer was released first, so erasing the emptied slot destroys nothing. Later
            // items move down by one, which makes their indexes from Add stale.
            m_items.erase(it);
            return taken;
        }
    return nullptr;
}

TSingleton *TSingletonList::GetInstance(std::type_index type) const
{
    QMutexLocker lock(&m_mutex);
    for (const auto &item : m_items)
        if (std::type_index(typeid(*item)) == type) return item.get();
    return nullptr;
}

TSingleton *TSingletonList::GetItems(int index) const
{
    QMutexLocker lock(&m_mutex);
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].get() : nullptr;
}

void TSingletonList::Remove(TSingleton *instance)
{
    // Extract has let go of the mutex by now, so the destructor runs outside the list's lock. An
    // unknown instance gives null and nothing is destroyed.
    std::unique_ptr<TSingleton> gone(Extract(instance));
}

int TSingletonList::Count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_items.size());
}

} // namespace ktv::dayinit
