#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace Platform {

// One named value of a key. Data are the raw bytes: text as UTF-8 without a terminator,
// numbers little-endian.
struct RegistryValue {
    QString Name;
    quint32 Type = 0;
    QByteArray Data;
};

// A small tree of keys and values in place of the system registry, kept in one file under the
// user's config folder. A path starts with its root ("HKEY_CURRENT_USER\Software\Zelo");
// names are compared without regard to case, sub-keys are listed in case-insensitive order and
// values in the order they were first written. The built-in code pages stand read-only under
// HKEY_CLASSES_ROOT\MIME\Database\Codepage. Each object reads the file once; every change
// re-reads the file under the config folder's lock, applies the
// change and rewrites the file atomically, so writers in two processes keep each other's values.
class RegistryStore {
public:
    enum ValueType : quint32 { Sz = 1, ExpandSz = 2, Binary = 3, Dword = 4 };

    RegistryStore();
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    static QString FilePath();

    std::optional<QStringList> SubKeys(const QString& path) const;
    std::optional<QList<RegistryValue>> Values(const QString& path) const;

    // Creates the key and every missing key on its path, then sets the value.
    bool WriteValue(const QString& path, const RegistryValue& value);
    bool DeleteValue(const QString& path, const QString& name);
    // Deletes a key that has no sub-keys; roots and built-in keys stay.
    bool DeleteKey(const QString& path);

    // Writes the key with everything below it to a file of our own format, replacing the file.
    bool SaveKey(const QString& path, const QString& fileName) const;
    // Replaces the values and sub-keys of an existing key with those saved in the file.
    bool RestoreKey(const QString& path, const QString& fileName);

private:
    struct Node;
    Node* find(const QString& path) const;
    bool writableAt(const QString& path) const;
    void load();
    // Reloads the file under the lock, applies edit and saves when it succeeds.
    bool change(const std::function<bool()>& edit);
    bool save() const;

    std::unique_ptr<Node> m_top;
    bool m_writable = true;
};

} // namespace Platform
