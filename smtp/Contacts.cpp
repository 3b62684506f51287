/*
 * Keeps each recipient either as a byte range in one UTF-8 buffer or as an index into objects_,
 * with Slot::start telling which. Item turns a text slot into an object slot on first use, and the
 * texts are then read through the object. Neither text_ nor objects_ is ever compacted before
 * Clear, so the indexes held by the other slots stay valid.
 */
#include "smtp/Contacts.h"

namespace Qpx {

void Contacts::Remove(int Index) {
    const int count = Count();
    if (count == 0 || Index > count)
        return;
    // An Index below 1 removes the first item, as in Collection.
    const auto at = slots_.begin() + (std::max(Index, 1) - 1);
    // The object is released but its place in objects_ stays, so no other slot's split index
    // shifts; a text slot's bytes likewise stay in text_.
    if (at->start < 0)
        objects_[size_t(at->split)].reset();
    slots_.erase(at);
}

std::shared_ptr<Contact> Contacts::Item(int Index) {
    if (Index < 1 || Index > Count())
        return nullptr;
    Slot& s = slots_[size_t(Index - 1)];
    if (s.start >= 0) {
        auto contact = std::make_shared<Contact>();
        contact->DispName(DispName(Index));
        contact->EmailAddr(EmailAddr(Index));
        objects_.push_back(std::move(contact));
        // From here on the slot points at this object, so later calls return the same object; its
        // old bytes in text_ are left unused.
        s = {-1, qsizetype(objects_.size() - 1), 0};
    }
    std::shared_ptr<Contact>& element = objects_[size_t(s.split)];
    if (!element)
        element = std::make_shared<Contact>();
    return element;
}

void Contacts::Add(std::shared_ptr<Contact> element) {
    objects_.push_back(std::move(element));
    slots_.push_back({-1, qsizetype(objects_.size() - 1), 0});
}

void Contacts::Add(QStringView dispName, QStringView emailAddr) {
    // UTF-8 cannot hold a lone surrogate; such a text keeps its object, unchanged.
    if (!dispName.isValidUtf16() || !emailAddr.isValidUtf16()) {
        auto contact = std::make_shared<Contact>();
        contact->DispName(dispName.toString());
        contact->EmailAddr(emailAddr.toString());
        Add(std::move(contact));
        return;
    }
    // The name occupies text_[start, split) and the address [split, end). For example, "Ann" and
    // "a@b" added to an empty buffer give {0, 3, 6}.
    const qsizetype start = text_.size();
    text_ += dispName.toUtf8();
    const qsizetype split = text_.size();
    text_ += emailAddr.toUtf8();
    slots_.push_back({start, split, text_.size()});
}

void Contacts::Clear() {
    text_.clear();
    slots_.clear();
    objects_.clear();
}

const Contacts::Slot* Contacts::slot(int Index) const {
    return Index < 1 || Index > Count() ? nullptr : &slots_[size_t(Index - 1)];
}

QString Contacts::DispName(int Index) const {
    const Slot* s = slot(Index);
    if (!s)
        return {};
    // An object slot added as nothing reads as empty here without creating a contact; only Item
    // creates one.
    if (s->start < 0) {
        const Contact* contact = objects_[size_t(s->split)].get();
        return contact ? contact->DispName() : QString();
    }
    return QString::fromUtf8(QByteArrayView(text_).sliced(s->start, s->split - s->start));
}

QString Contacts::EmailAddr(int Index) const {
    const Slot* s = slot(Index);
    if (!s)
        return {};
    if (s->start < 0) {
        const Contact* contact = objects_[size_t(s->split)].get();
        return contact ? contact->EmailAddr() : QString();
    }
    return QString::fromUtf8(QByteArrayView(text_).sliced(s->split, s->end - s->split));
}

} // namespace Qpx
