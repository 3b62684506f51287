#pragma once

#include <QString>

namespace Fundal {

// Reads, writes, lists and deletes keys and values of the registry store, and saves or restores
// a key's subtree as a file. Lists are joined with "*SK*" (sub-keys), "*IS*" (values) and
// "*NDS*" (between a value's name and its data). Failures give False, "" or 0.
class Registry {
public:
    enum KeyRoot : quint32 {
        HKEY_CLASSES_ROOT = 0x80000000,
        HKEY_CURRENT_CONFIG = 0x80000005,
        HKEY_CURRENT_USER = 0x80000001,
        HKEY_LOCAL_MACHINE = 0x80000002,
        HKEY_USERS = 0x80000003,
    };

    enum KeyType : quint32 {
        REG_BINARY = 3,
        REG_EXPAND_SZ = 2,
        REG_DWORD = 4,
        REG_SZ = 1,
    };

    bool ExportRegKey(KeyRoot KeyRoot, const QString& KeyPath, const QString& FileName);
    bool ImportRegKey(KeyRoot KeyRoot, const QString& KeyPath, const QString& FileName);
    QString ReadRegKey(KeyRoot KeyRoot, const QString& KeyPath, const QString& SubKey,
                       const QString& NoKeyFoundValue = QString());
    bool WriteRegKey(KeyType KeyType, KeyRoot KeyRoot, const QString& KeyPath,
                     const QString& SubKey, const QString& SubKeyValue);
    QString EnumerateRegKeys(KeyRoot KeyRoot, const QString& KeyPath);
    QString EnumerateRegKeyValues(KeyRoot KeyRoot, const QString& KeyPath);
    void DeleteRegKey(KeyRoot KeyRoot, const QString& KeyPath);
    // An empty SubKey deletes the key's default (unnamed) value.
    bool DeleteRegKeyValue(KeyRoot KeyRoot, const QString& KeyPath,
                           const QString& SubKey = QString());
    qint16 GetRegKeyItems(KeyRoot KeyRoot, const QString& KeyPath);
    QString EnumerateRegKeyItemNames(KeyRoot KeyRoot, const QString& KeyPath);
};

} // namespace Fundal
