#include "platform/dataprotect/DataProtect.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sodium.h>

namespace Platform {

namespace {

constexpr qsizetype KeySize = crypto_secretbox_KEYBYTES;
constexpr qsizetype NonceSize = crypto_secretbox_NONCEBYTES;
constexpr qsizetype MacSize = crypto_secretbox_MACBYTES;

QByteArray readKey(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray key = file.read(KeySize + 1);
    return key.size() == KeySize ? key : QByteArray();
}

// Writes a new key beside the final name and links it in without replacing one that another
// process created meanwhile; the key that is in place afterwards is the one everybody uses.
QByteArray createKey(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return {};
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QByteArray fresh(KeySize, '\0');
    randombytes_buf(fresh.data(), fresh.size());
    QTemporaryFile temp(folder + QStringLiteral("/key.XXXXXX"));
    if (temp.open() && temp.write(fresh) == fresh.size() && temp.flush()) {
        temp.setAutoRemove(false);
        if (!temp.rename(path))
            temp.remove();
    }
    sodium_memzero(fresh.data(), fresh.size());
    return readKey(path);
}

// Only protecting makes a key; without one nothing can have been protected.
QByteArray key(bool create) {
    if (sodium_init() < 0)
        return {};
    const QString path = DataProtect::KeyFile();
    const QByteArray existing = readKey(path);
    return existing.isEmpty() && create && !QFile::exists(path) ? createKey(path) : existing;
}

} // namespace

QString DataProtect::KeyFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Zelo/Korb/dataprotect.key");
}

QByteArray DataProtect::Protect(const QByteArray& clear) {
    QByteArray k = key(true);
    if (k.isEmpty())
        return {};
    QByteArray sealed(NonceSize + MacSize + clear.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(out, NonceSize);
    crypto_secretbox_easy(out + NonceSize, reinterpret_cast<const unsigned char*>(clear.data()),
                          clear.size(), out, reinterpret_cast<const unsigned char*>(k.constData()));
    sodium_memzero(k.data(), k.size());
    return sealed;
}

std::optional<QByteArray> DataProtect::Unprotect(const QByteArray& sealed) {
    if (sealed.size() < NonceSize + MacSize)
        return std::nullopt;
    QByteArray k = key(false);
    if (k.isEmpty())
        return std::nullopt;
    QByteArray clear(sealed.size() - NonceSize - MacSize, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
    const bool ok =
        crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()), in + NonceSize,
                                   sealed.size() - NonceSize, in,
                                   reinterpret_cast<const unsigned char*>(k.constData())) == 0;
    sodium_memzero(k.data(), k.size());
    if (!ok)
        return std::nullopt;
    return clear;
}

} // namespace Platform
