/*
 * Seals and opens secrets with libsodium's secretbox under a per-user key kept in a file. readKey
 * checks the file's owner, mode and size before reading it. usableKey initialises libsodium, reads
 * the key and, only when asked, creates a missing key and reads again. Protect writes nonce, MAC
 * and ciphertext in that order, and Unprotect splits the same layout. Every caller zeroes its copy
 * of the key after use.
 */
#include "platform/dataprotect/DataProtect.h"

#include "platform/files/FolderLock.h"
#include "platform/files/StagedFile.h"
#include "platform/files/StoredFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr qsizetype KeySize = crypto_secretbox_KEYBYTES;
constexpr qsizetype NonceSize = crypto_secretbox_NONCEBYTES;
constexpr qsizetype MacSize = crypto_secretbox_MACBYTES;

// The key file's bytes when it is a usable key, and its state.
DataProtect::KeyState readKey(const QString& path, QByteArray& key) {
    // Cleared first, so any failure leaves the key empty, which the callers read as no key.
    key.clear();
    // Opened without waiting and refused by name when no regular file: a pipe in its place
    // would hold both programs at their first password.
    struct stat info {};
    const int fd = StoredFile::Open(path, StoredFile::Kind::Key, info);
    // Only an absent file counts as Missing, so only then does usableKey create a key. Any other
    // open failure is Unreadable.
    if (fd < 0)
        return errno == ENOENT ? DataProtect::KeyState::Missing : DataProtect::KeyState::Unreadable;
    DataProtect::KeyState state = DataProtect::KeyState::Usable;
    // The first failing check decides: owner, then mode exactly 0600 (0644 is WrongMode), then
    // size exactly KeySize.
    if (info.st_uid != ::geteuid())
        state = DataProtect::KeyState::Unreadable;
    else if ((info.st_mode & 0777) != 0600)
        state = DataProtect::KeyState::WrongMode;
    else if (info.st_size != KeySize)
        state = DataProtect::KeyState::WrongSize;
    if (state == DataProtect::KeyState::Usable) {
        key.resize(KeySize);
        // A short read is zeroed and cleared rather than used as a key.
        if (::read(fd, key.data(), KeySize) != KeySize) {
            sodium_memzero(key.data(), key.size());
            key.clear();
            state = DataProtect::KeyState::Unreadable;
        }
    }
    ::close(fd);
    return state;
}

// Writes a new key beside the final name and links it in without replacing one that another
// process created meanwhile; the key that is in place afterwards is the one everybody uses.
void createKey(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    // On failure no key is made, and the second readKey in usableKey again finds the file Missing.
    if (!QDir().mkpath(folder))
        return;
    // The folder becomes 0700, open to its owner only.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The folder lock is held until the function returns.
    const FolderLock lock(folder);
    QByteArray fresh(KeySize, '\0');
    randombytes_buf(fresh.data(), fresh.size());
    auto staged = StagedFile::Write(path, QStringLiteral(".corvimo-tmp-key."), fresh,
                                    AtomicFile::NewFileMode::OwnerOnly);
    // A link, never a rename: a key that another process put there meanwhile stays.
    if (staged && !staged->LinkAsTarget() && errno != EEXIST)
        qWarning("could not store a new password key");
    // The fresh key is zeroed whether or not the link succeeded.
    sodium_memzero(fresh.data(), fresh.size());
}

QByteArray usableKey(bool create) {
    // libsodium must be initialised before its random and crypto calls.
    if (sodium_init() < 0)
        return {};
    const QString path = DataProtect::KeyFile();
    QByteArray key;
    const DataProtect::KeyState state = readKey(path, key);
    // Only a missing key is created. WrongSize, WrongMode and Unreadable leave the key empty. The
    // second read takes whatever key is in place, possibly another process's.
    if (state == DataProtect::KeyState::Missing && create) {
        createKey(path);
        readKey(path, key);
    }
    return key;
}

} // namespace

QString DataProtect::KeyFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Zelo/Korb/dataprotect.key");
}

DataProtect::KeyState DataProtect::State() {
    QByteArray key;
    const KeyState state = readKey(KeyFile(), key);
    sodium_memzero(key.data(), key.size());
    return state;
}

QString DataProtect::KeyId() {
    // Never creates a key.
    QByteArray key = usableKey(false);
    if (key.isEmpty())
        return {};
    // An unkeyed 8-byte BLAKE2b hash of the key, which gives 16 hex characters.
    unsigned char hash[8];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(key.constData()),
                       key.size(), nullptr, 0);
    sodium_memzero(key.data(), key.size());
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(hash), sizeof hash).toHex());
}

QByteArray DataProtect::Protect(const QByteArray& clear, bool createKey) {
    QByteArray k = usableKey(createKey);
    if (k.isEmpty())
        return {};
    // 24-byte nonce, 16-byte MAC, then the ciphertext. For example, 10 clear bytes seal to 50.
    QByteArray sealed(NonceSize + MacSize + clear.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    // A fresh random nonce each call, so the same clear bytes seal differently every time.
    randombytes_buf(out, NonceSize);
    crypto_secretbox_easy(out + NonceSize, reinterpret_cast<const unsigned char*>(clear.data()),
                          clear.size(), out, reinterpret_cast<const unsigned char*>(k.constData()));
    sodium_memzero(k.data(), k.size());
    return sealed;
}

std::optional<QByteArray> DataProtect::Unprotect(const QByteArray& sealed) {
    // Anything shorter cannot hold a box. Exactly 40 bytes opens to empty clear bytes.
    if (sealed.size() < NonceSize + MacSize)
        return std::nullopt;
    QByteArray k = usableKey(false);
    if (k.isEmpty())
        return std::nullopt;
    QByteArray clear(sealed.size() - NonceSize - MacSize, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
    // The MAC check fails for a wrong key or any changed byte.
    const bool ok =
        crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()), in + NonceSize,
                                   sealed.size() - NonceSize, in,
                                   reinterpret_cast<const unsigned char*>(k.constData())) == 0;
    sodium_memzero(k.data(), k.size());
    if (!ok)
        return std::nullopt;
    return clear;
}

void DataProtect::Wipe(QByteArray& secret) {
    if (!secret.isEmpty() && !secret.isDetached())
        secret.detach(); // never a shared buffer that another holder still reads
    // Zeroed first, then released by clear().
    sodium_memzero(secret.data(), static_cast<size_t>(secret.size()));
    secret.clear();
}

} // namespace Platform
