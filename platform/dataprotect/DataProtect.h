#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform {

// Per-user protection of secrets kept in data files: an authenticated secret box whose random
// key lives in a file only the user can read, in the user's config folder and so outside the
// data folder that may be copied or shared. Both programs of the user reach the same key.
class DataProtect {
public:
    // The key file; created with mode 0600 on first use.
    static QString KeyFile();

    // Nonce and sealed bytes; empty when no key can be had.
    static QByteArray Protect(const QByteArray& clear);

    // The clear bytes, or nothing when `sealed` was not made by Protect with this user's key.
    static std::optional<QByteArray> Unprotect(const QByteArray& sealed);
};

} // namespace Platform
