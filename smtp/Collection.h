#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

namespace Qpx {

// A 1-based list of shared elements. An item added as nothing, or read from an empty slot,
// becomes an empty element when it is first read. Indices are int: a list of any length is
// held whole, so no recipient is ever dropped or overwritten.
template <class T> class Collection {
public:
    void Remove(int Index) {
        const int count = Count();
        if (count == 0 || Index > count)
            return;
        const int from = std::max<int>(Index, 1);
        m_slots.erase(m_slots.begin() + (from - 1));
    }

    // The stored element itself; nothing for an index outside 1 to Count.
    std::shared_ptr<T> Item(int Index) {
        if (Index < 1 || Index > Count())
            return nullptr;
        std::shared_ptr<T>& slot = m_slots[size_t(Index - 1)];
        if (!slot)
            slot = std::make_shared<T>();
        return slot;
    }

    void Add(std::shared_ptr<T> element = nullptr) { m_slots.push_back(std::move(element)); }

    void Clear() { m_slots.clear(); }
    int Count() const { return int(m_slots.size()); }

private:
    std::vector<std::shared_ptr<T>> m_slots;
};

} // namespace Qpx
