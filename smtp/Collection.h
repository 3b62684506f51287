#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

namespace Qpx {

// A 1-based list of shared elements. An item added as nothing, or read from an empty slot,
// becomes an empty element when it is first read. Holds at most 32767 items.
template <class T> class Collection {
public:
    void Remove(qint16 Index) {
        const int count = Count();
        if (count == 0 || Index > count)
            return;
        const int from = std::max<int>(Index, 1);
        m_slots.erase(m_slots.begin() + (from - 1));
    }

    // The stored element itself; nothing for an index outside 1 to Count.
    std::shared_ptr<T> Item(qint16 Index) {
        if (Index < 1 || Index > Count())
            return nullptr;
        std::shared_ptr<T>& slot = m_slots[size_t(Index - 1)];
        if (!slot)
            slot = std::make_shared<T>();
        return slot;
    }

    void Add(std::shared_ptr<T> element = nullptr) {
        if (Count() < 32767)
            m_slots.push_back(std::move(element));
    }

    void Clear() { m_slots.clear(); }
    qint16 Count() const { return qint16(m_slots.size()); }

private:
    std::vector<std::shared_ptr<T>> m_slots;
};

} // namespace Qpx
