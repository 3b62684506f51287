#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform {

// Per-user protection of secrets kept in data files: an authenticated secret box whose random
// 32-byte key lives in a file only the user can read (mode 0600, in a 0700 folder), in the
// user's config folder and so outside the data folder that may be copied or shared. Both
// programs of the user reach the same key. A key file of another size or mode is refused, never
// used or replaced.
class DataProtect {
public:
    enum class KeyState { Usable, Missing, WrongSize, WrongMode, Unreadable };

    static QString KeyFile();
    static KeyState State();

    // A short text naming the current key, so a sealed field can tell which key it needs;
    // empty without a usable key.
    static QString KeyId();

    // Nonce and sealed bytes; empty when there is no usable key. Only with createKey is a
    // missing key made (mode 0600).
    static QByteArray Protect(const QByteArray& clear, bool createKey = true);

    // The clear bytes, or nothing when `sealed` was not made by Protect with this user's key.
    static std::optional<QByteArray> Unprotect(const QByteArray& sealed);

    // Overwrites the bytes of a clear secret in place (the compiler may not drop it), before
    // they go back to the allocator.
    static void Wipe(QByteArray& secret);
};

} // namespace Platform
