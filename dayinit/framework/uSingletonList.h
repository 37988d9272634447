#pragma once
// TSingletonList: the registry of singletons, owning its items (removing
// one destroys it); an item is found by its exact class. Every operation
// holds the list's mutex.
#include "dayinit/framework/uSingleton.h"
#include <QMutex>
#include <memory>
#include <vector>

namespace ktv::dayinit {

class TSingletonList {
public:
    int Add(TSingleton *instance);                       // takes ownership; the index
    TSingleton *Extract(TSingleton *instance);           // taken out, not destroyed
    TSingleton *GetInstance(std::type_index type) const; // exactly that class, or none
    TSingleton *GetItems(int index) const;
    bool InstanceExist(std::type_index type) const { return GetInstance(type) != nullptr; }
    void Remove(TSingleton *instance);                   // taken out and destroyed
    int Count() const;

private:
    mutable QMutex m_mutex;
    std::vector<std::unique_ptr<TSingleton>> m_items;
};

} // namespace ktv::dayinit
