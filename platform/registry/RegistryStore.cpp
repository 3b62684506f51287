/*
 * Keeps a registry-like tree of Node objects, read from a JSON file, with the code page keys
 * rebuilt from CodepageTable on every load and marked built-in. Reads (SubKeys, Values, SaveKey)
 * use the tree as last loaded. Each write goes through change, which takes the config folder's
 * lock, reloads the file, runs the edit on the fresh tree and saves only when the edit reports
 * success. writableAt refuses every path through a built-in key, and save leaves built-in keys
 * out, so the code pages never reach the file.
 */
#include "platform/registry/RegistryStore.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/FolderLock.h"
#include "platform/files/StoredFile.h"
#include "platform/registry/CodepageTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

namespace Platform {

namespace {

const QString kCodepagePath = QStringLiteral("HKEY_CLASSES_ROOT\\MIME\\Database\\Codepage");
// Written into every file SaveKey makes and checked by RestoreKey before it touches the tree.
const QString kKeyFileFormat = QStringLiteral("corvimo-registry-key");

QStringList splitPath(const QString& path) {
    // Empty parts are dropped, so doubled or trailing backslashes are ignored:
    // "HKEY_CURRENT_USER\\Software\" gives two parts, and an empty path gives none.
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

struct RegistryStore::Node {
    QString name;
    QList<RegistryValue> values;
    std::vector<std::unique_ptr<Node>> keys; // kept in case-insensitive order
    bool builtIn = false;

    // A linear search that ignores case, so "software" finds a key stored as "Software".
    Node* child(const QString& childName) const {
        for (const auto& k : keys)
            if (sameName(k->name, childName))
                return k.get();
        return nullptr;
    }

    Node* addChild(const QString& childName) {
        if (Node* existing = child(childName))
            return existing;
        auto node = std::make_unique<Node>();
        node->name = childName;
        // The new key goes before the first key whose name sorts after it, which keeps keys
        // ordered: "b" added to ["A", "C"] lands between them.
        auto at = std::find_if(keys.begin(), keys.end(), [&](const auto& k) {
            return k->name.compare(childName, Qt::CaseInsensitive) > 0;
        });
        return keys.insert(at, std::move(node))->get();
    }

    // True when this key or any key below it is built in; the search goes through the whole
    // subtree.
    bool holdsBuiltIn() const {
        return builtIn || std::any_of(keys.begin(), keys.end(),
                                      [](const auto& k) { return k->holdsBuiltIn(); });
    }

    // A value already there under any spelling of the name keeps its place and its spelling and
    // only takes the new type and data; a new name goes to the end, so values stay in the order
    // they were first written.
    void setValue(const RegistryValue& value) {
        for (RegistryValue& v : values)
            if (sameName(v.Name, value.Name)) {
                v.Type = value.Type;
                v.Data = value.Data;
                return;
            }
        values.append(value);
    }

    // Data go out as Base64 text, since a JSON string cannot carry arbitrary bytes.
    QJsonObject toJson(bool withBuiltIn) const {
        QJsonArray jsonValues;
        for (const RegistryValue& v : values)
            jsonValues.append(QJsonObject{{"name", v.Name},
                                          {"type", qint64(v.Type)},
                                          {"data", QString::fromLatin1(v.Data.toBase64())}});
        QJsonArray jsonKeys;
        for (const auto& k : keys)
            if (withBuiltIn || !k->builtIn)
                jsonKeys.append(k->toJson(withBuiltIn));
        return QJsonObject{{"name", name}, {"values", jsonValues}, {"keys", jsonKeys}};
    }

    // Clearing first makes a load replace the key's contents rather than merge into them.
    void fromJson(const QJsonObject& json) {
        values.clear();
        keys.clear();
        for (const QJsonValue& v : json.value("values").toArray()) {
            const QJsonObject o = v.toObject();
            setValue({o.value("name").toString(), quint32(o.value("type").toInteger()),
                      QByteArray::fromBase64(o.value("data").toString().toLatin1())});
        }
        for (const QJsonValue& k : json.value("keys").toArray()) {
            const QJsonObject o = k.toObject();
            const QString childName = o.value("name").toString();
            // An empty name or one with a backslash could never be reached by a path, so it is
            // dropped. A second entry with the same name meets the same node, and its fromJson
            // clears that node again, so the later entry wins.
            if (!childName.isEmpty() && !childName.contains(QLatin1Char('\\')))
                addChild(childName)->fromJson(o);
        }
    }
};

RegistryStore::RegistryStore() {
    load();
}

void RegistryStore::load() {
    m_top = std::make_unique<Node>();
    m_writable = true;
    const StoredFile::Result read = StoredFile::Read(FilePath(), StoredFile::Kind::Record);
    // A missing file leaves an empty, writable tree. For any other outcome the tree is filled from
    // whatever object the bytes hold, empty when they do not parse.
    if (read.status != StoredFile::Status::Missing) {
        const QJsonDocument doc = QJsonDocument::fromJson(read.bytes);
        // A store we cannot read (refused, unreadable or damaged) is never overwritten.
        m_writable = read.Ok() && doc.isObject();
        m_top->fromJson(doc.object());
    }
    // The roots exist even when the file is empty or has none; addChild leaves roots that the file
    // already held as they are.
    for (const char* root : {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG", "HKEY_CURRENT_USER",
                             "HKEY_LOCAL_MACHINE", "HKEY_USERS"})
        m_top->addChild(QString::fromLatin1(root));

    Node* codepages = m_top.get();
    for (const QString& part : splitPath(kCodepagePath))
        codepages = codepages->addChild(part);
    // The built-in subtree is rebuilt from the table on every load, dropping anything the file
    // held under it.
    codepages->builtIn = true;
    codepages->values.clear();
    codepages->keys.clear();
    for (const Codepage& page : CodepageTable()) {
        // Each key is named by its number as text, for example "65001", with BodyCharset and
        // Description stored as UTF-8 text values.
        Node* key = codepages->addChild(QString::number(page.Number));
        key->builtIn = true;
        key->setValue({"BodyCharset", Sz, page.BodyCharset.toUtf8()});
        key->setValue({"Description", Sz, page.Description.toUtf8()});
    }
}

bool RegistryStore::change(const std::function<bool()>& edit) {
    const QString folder = QFileInfo(FilePath()).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    // The config folder is limited to its owner, who can read, write and enter it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Start from the file as it is now, so values another process wrote meanwhile stay.
    const FolderLock lock(folder);
    if (!lock.IsHeld())
        return false;
    // load replaces m_top, so no Node pointer from before this call survives it; edit must look
    // nodes up afresh, as every caller's edit does.
    load();
    return edit() && save();
}

RegistryStore::~RegistryStore() = default;

QString RegistryStore::FilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Zelo/Korb/registry.json");
}

// An empty path finds nothing, so the hidden top node is never handed out.
RegistryStore::Node* RegistryStore::find(const QString& path) const {
    const QStringList parts = splitPath(path);
    if (parts.isEmpty())
        return nullptr;
    Node* node = m_top.get();
    for (const QString& part : parts) {
        node = node->child(part);
        if (!node)
            return nullptr;
    }
    return node;
}

bool RegistryStore::writableAt(const QString& path) const {
    if (!m_writable)
        return false;
    const Node* node = m_top.get();
    // The first missing part ends the walk with true, since new keys there would not be built in;
    // a built-in key anywhere on the way gives false. "HKEY_CLASSES_ROOT\MIME" is writable, but
    // "HKEY_CLASSES_ROOT\MIME\Database\Codepage\1252" stops at Codepage.
    for (const QString& part : splitPath(path)) {
        node = node->child(part);
        if (!node)
            return true;
        if (node->builtIn)
            return false;
    }
    return true;
}

std::optional<QStringList> RegistryStore::SubKeys(const QString& path) const {
    const Node* node = find(path);
    if (!node)
        return std::nullopt;
    QStringList names;
    for (const auto& k : node->keys)
        names.append(k->name);
    return names;
}

std::optional<QList<RegistryValue>> RegistryStore::Values(const QString& path) const {
    const Node* node = find(path);
    if (!node)
        return std::nullopt;
    return node->values;
}

bool RegistryStore::WriteValue(const QString& path, const RegistryValue& value) {
    return change([&] {
        const QStringList parts = splitPath(path);
        // The path must start at an existing root, so WriteValue never adds a new top-level key.
        if (parts.isEmpty() || !m_top->child(parts.first()) || !writableAt(path))
            return false;
        Node* node = m_top.get();
        for (const QString& part : parts)
            node = node->addChild(part);
        node->setValue(value);
        return true;
    });
}

bool RegistryStore::DeleteValue(const QString& path, const QString& name) {
    return change([&] {
        Node* node = find(path);
        if (!node || !writableAt(path))
            return false;
        return node->values.removeIf(
                   [&](const RegistryValue& v) { return sameName(v.Name, name); }) > 0;
    });
}

bool RegistryStore::DeleteKey(const QString& path) {
    return change([&] {
        QStringList parts = splitPath(path);
        // A path of one part is a root, and roots are never deleted.
        if (parts.size() < 2 || !writableAt(path))
            return false;
        const QString name = parts.takeLast();
        Node* parent = find(parts.join(QLatin1Char('\\')));
        Node* node = parent ? parent->child(name) : nullptr;
        // Only a key with no sub-keys goes; any values it holds go with it.
        if (!node || !node->keys.empty())
            return false;
        std::erase_if(parent->keys, [&](const auto& k) { return k.get() == node; });
        return true;
    });
}

bool RegistryStore::SaveKey(const QString& path, const QString& fileName) const {
    const Node* node = find(path);
    if (!node)
        return false;
    // toJson(true) keeps built-in keys, so saving a key that holds code pages writes them too.
    const QJsonObject doc{{"format", kKeyFileFormat}, {"version", 1}, {"key", node->toJson(true)}};
    return AtomicFile::Replace(fileName, QJsonDocument(doc).toJson());
}

bool RegistryStore::RestoreKey(const QString& path, const QString& fileName) {
    // The file is read and checked before the lock is taken, so a bad file never starts a reload
    // or a save.
    const StoredFile::Result read = StoredFile::Read(fileName, StoredFile::Kind::Record);
    if (!read.Ok())
        return false;
    const QJsonObject doc = QJsonDocument::fromJson(read.bytes).object();
    if (doc.value("format").toString() != kKeyFileFormat || !doc.value("key").isObject())
        return false;
    return change([&] {
        Node* node = find(path);
        // A key with built-in keys anywhere below it is refused: restoring over HKEY_CLASSES_ROOT
        // would otherwise wipe the code pages.
        if (!node || !writableAt(path) || node->holdsBuiltIn())
            return false;
        // fromJson never reads the name saved in the file, so the key keeps its own name and place
        // in the tree.
        node->fromJson(doc.value("key").toObject());
        return true;
    });
}

bool RegistryStore::save() const {
    // Built-in keys are left out, and a newly made file is readable by its owner only.
    return AtomicFile::Replace(FilePath(), QJsonDocument(m_top->toJson(false)).toJson(),
                               AtomicFile::NewFileMode::OwnerOnly);
}

} // namespace Platform
