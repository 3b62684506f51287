/*
 * Registry operations map a root constant and key path to a full path such as
 * "HKEY_CURRENT_USER\Software\x" and pass it to Platform::RegistryStore. Values read back as text:
 * strings up to their first NUL, expandable strings with %NAME% references filled in, and numbers
 * of up to four bytes in signed decimal. Lists come back as text joined with "*SK*" between
 * subkeys, "*IS*" between items and "*NDS*" between a name and its value.
 */
#include "foundation/Registry.h"

#include "platform/registry/RegistryStore.h"

#include <QRegularExpression>
#include <QStringList>
#include <QtEndian>

namespace Fundal {

using Platform::RegistryStore;
using Platform::RegistryValue;

namespace {

QString fullPath(Registry::KeyRoot root, const QString& keyPath) {
    QString rootName;
    switch (root) {
    case Registry::HKEY_CLASSES_ROOT:
        rootName = QStringLiteral("HKEY_CLASSES_ROOT");
        break;
    case Registry::HKEY_CURRENT_CONFIG:
        rootName = QStringLiteral("HKEY_CURRENT_CONFIG");
        break;
    case Registry::HKEY_CURRENT_USER:
        rootName = QStringLiteral("HKEY_CURRENT_USER");
        break;
    case Registry::HKEY_LOCAL_MACHINE:
        rootName = QStringLiteral("HKEY_LOCAL_MACHINE");
        break;
    case Registry::HKEY_USERS:
        rootName = QStringLiteral("HKEY_USERS");
        break;
    // An unknown root gives the empty path, which every operation treats as failure.
    default:
        return QString();
    }
    return rootName + QLatin1Char('\\') + keyPath;
}

// %NAME% becomes the variable's value; an unknown variable stays as written.
QString expandEnvironment(const QString& text) {
    static const QRegularExpression variable(QStringLiteral("%([^%]+)%"));
    QString result;
    qsizetype from = 0;
    // Text between matches is copied unchanged. "%TEMP%\x" with TEMP set to "/tmp" becomes
    // "/tmp\x", and a lone "%" stays because a match needs text between two percent signs.
    for (auto it = variable.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        result += text.mid(from, match.capturedStart() - from);
        const QString name = match.captured(1);
        result += qEnvironmentVariableIsSet(name.toLocal8Bit().constData())
                      ? qEnvironmentVariable(name.toLocal8Bit().constData())
                      : match.captured(0);
        from = match.capturedEnd();
    }
    return result + text.mid(from);
}

QString cutAtNul(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QString queryValue(const RegistryValue& value) {
    // Text data is UTF-8 and is cut at the first NUL, so a stored terminator is not returned.
    if (value.Type == RegistryStore::Sz)
        return cutAtNul(QString::fromUtf8(value.Data));
    if (value.Type == RegistryStore::ExpandSz)
        return cutAtNul(expandEnvironment(cutAtNul(QString::fromUtf8(value.Data))));
    // Data longer than four bytes reads as the empty text.
    if (value.Data.size() > 4)
        return QString();
    QByteArray number = value.Data;
    // Shorter data is padded with zero bytes and read as a little-endian signed 32-bit number: the
    // single byte FF gives "255", and four FF bytes give "-1".
    number.resize(4, '\0');
    return QString::number(qFromLittleEndian<qint32>(number.constData()));
}

// The data of a number value; a text that is no number in range gives 0.
QByteArray numberData(const QString& text, qint64 lowest, qint64 highest, int bytes) {
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    QByteArray data(4, '\0');
    // Text that is no number, or a number outside lowest to highest, stores 0. A number in range
    // is cut to 32 bits, so "-1" stores FF FF FF FF.
    qToLittleEndian<quint32>(ok && number >= lowest && number <= highest ? quint32(number) : 0,
                             data.data());
    // Only the first bytes are kept, so a one-byte value holds only the lowest byte.
    return data.left(bytes);
}

std::optional<QList<RegistryValue>> valuesOf(Registry::KeyRoot root, const QString& keyPath) {
    const QString path = fullPath(root, keyPath);
    // Nothing means the key could not be read; ReadRegKey then returns NoKeyFoundValue and the
    // list functions return empty results.
    return path.isEmpty() ? std::nullopt : RegistryStore().Values(path);
}

} // namespace

bool Registry::ExportRegKey(KeyRoot KeyRoot, const QString& KeyPath, const QString& FileName) {
    const QString path = fullPath(KeyRoot, KeyPath);
    return !path.isEmpty() && !FileName.isEmpty() && RegistryStore().SaveKey(path, FileName);
}

bool Registry::ImportRegKey(KeyRoot KeyRoot, const QString& KeyPath, const QString& FileName) {
    const QString path = fullPath(KeyRoot, KeyPath);
    return !path.isEmpty() && RegistryStore().RestoreKey(path, FileName);
}

QString Registry::ReadRegKey(KeyRoot KeyRoot, const QString& KeyPath, const QString& SubKey,
                             const QString& NoKeyFoundValue) {
    const auto values = valuesOf(KeyRoot, KeyPath);
    if (!values)
        return NoKeyFoundValue;
    for (const RegistryValue& value : *values)
        if (value.Name.compare(SubKey, Qt::CaseInsensitive) == 0)
            return queryValue(value);
    return QString();
}

bool Registry::WriteRegKey(KeyType KeyType, KeyRoot KeyRoot, const QString& KeyPath,
                           const QString& SubKey, const QString& SubKeyValue) {
    const QString path = fullPath(KeyRoot, KeyPath);
    RegistryValue value{SubKey, KeyType, {}};
    switch (KeyType) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        value.Data = SubKeyValue.toUtf8();
        break;
    case REG_DWORD:
        // DWORD text is accepted from INT32_MIN to UINT32_MAX, so both signed and unsigned
        // spellings fit.
        value.Data = numberData(SubKeyValue, INT32_MIN, UINT32_MAX, 4);
        break;
    case REG_BINARY:
        // A binary value stores one byte, from a number 0 to 255.
        value.Data = numberData(SubKeyValue, 0, 255, 1);
        break;
    // Any other type writes nothing and returns False.
    default:
        return false;
    }
    // The data is built before the path check, but an unknown root still returns False without
    // writing anything.
    return !path.isEmpty() && RegistryStore().WriteValue(path, value);
}

QString Registry::EnumerateRegKeys(KeyRoot KeyRoot, const QString& KeyPath) {
    const QString path = fullPath(KeyRoot, KeyPath);
    const auto keys = path.isEmpty() ? std::nullopt : RegistryStore().SubKeys(path);
    // A missing key and a key with no subkeys both give the empty text.
    return keys ? keys->join(QStringLiteral("*SK*")) : QString();
}

QString Registry::EnumerateRegKeyValues(KeyRoot KeyRoot, const QString& KeyPath) {
    QStringList items;
    for (const RegistryValue& value : valuesOf(KeyRoot, KeyPath).value_or(QList<RegistryValue>()))
        items.append(value.Name + QStringLiteral("*NDS*") + queryValue(value));
    return items.join(QStringLiteral("*IS*"));
}

void Registry::DeleteRegKey(KeyRoot KeyRoot, const QString& KeyPath) {
    // Subkeys are deleted depth-first before the key itself, so each key is asked to go only after
    // its subkeys were.
    const QStringList keys =
        EnumerateRegKeys(KeyRoot, KeyPath).split(QStringLiteral("*SK*"), Qt::SkipEmptyParts);
    for (const QString& key : keys)
        DeleteRegKey(KeyRoot, KeyPath + QLatin1Char('\\') + key);
    const QString path = fullPath(KeyRoot, KeyPath);
    // DeleteKey's result is not checked, and this function reports nothing.
    if (!path.isEmpty())
        RegistryStore().DeleteKey(path);
}

bool Registry::DeleteRegKeyValue(KeyRoot KeyRoot, const QString& KeyPath, const QString& SubKey) {
    const QString path = fullPath(KeyRoot, KeyPath);
    return !path.isEmpty() && RegistryStore().DeleteValue(path, SubKey);
}

qint16 Registry::GetRegKeyItems(KeyRoot KeyRoot, const QString& KeyPath) {
    // A missing key counts as 0 values.
    return qint16(valuesOf(KeyRoot, KeyPath).value_or(QList<RegistryValue>()).size());
}

QString Registry::EnumerateRegKeyItemNames(KeyRoot KeyRoot, const QString& KeyPath) {
    QStringList names;
    for (const RegistryValue& value : valuesOf(KeyRoot, KeyPath).value_or(QList<RegistryValue>()))
        names.append(value.Name);
    return names.join(QStringLiteral("*IS*"));
}

} // namespace Fundal
