#pragma once

#include "smtp/Contact.h"

#include <QByteArray>
#include <QStringView>

#include <memory>
#include <vector>

namespace Qpx {

// The recipients of one list (To, CC or BCC), 1-based. A recipient added by its texts is kept
// as UTF-8 in one block of the list, not as an object: a bulk message may have a hundred
// thousand. Item makes such a recipient an object the first time it is asked for, so a caller's
// later changes to it are seen; an item added as nothing becomes an empty contact then.
class Contacts {
public:
    void Remove(int Index);
    // The stored element itself; nothing for an index outside 1 to Count.
    std::shared_ptr<Contact> Item(int Index);
    void Add(std::shared_ptr<Contact> element = nullptr);
    void Add(QStringView dispName, QStringView emailAddr);
    void Clear();
    int Count() const { return int(slots_.size()); }

    // A recipient's texts, read without making it an object; empty outside 1 to Count.
    QString DispName(int Index) const;
    QString EmailAddr(int Index) const;

private:
    struct Slot {
        qsizetype start; // of the name in text_; -1 for the object objects_[split]
        qsizetype split; // where the address begins
        qsizetype end;
    };

    const Slot* slot(int Index) const;

    QByteArray text_;
    std::vector<Slot> slots_;
    std::vector<std::shared_ptr<Contact>> objects_;
};

} // namespace Qpx
