#pragma once

#include <QString>

namespace Mailcore {

// A template head's "Subject" value: Base64 of the subject's UTF-8 bytes. A value that is not
// that form (a plain subject an older version wrote, even one whose letters Base64 would take)
// stands for itself: it is read as written, never decoded into garbage.
struct StoredSubject {
    QString Text;
    bool AsWritten = false; // the value was not in the stored form

    static StoredSubject Read(const QString& value);
};

} // namespace Mailcore
