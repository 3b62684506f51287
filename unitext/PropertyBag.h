#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace Lumitext {

// The named values a host keeps for one box: ordered, keys matched without regard to case.
// Values are qint32, qint16, bool, double, float, QString, QByteArray or FontObject. The text
// form round-trips exactly, so a host can keep a stored set as a resource.
class PropertyBag {
public:
    // Replaces the value of an existing key in place, or appends the key.
    void Write(const QString& key, const QVariant& value);
    // The value of a key, or the default when the bag lacks it.
    QVariant Read(const QString& key, const QVariant& defaultValue = {}) const;
    bool Contains(const QString& key) const;
    QStringList Keys() const;
    qsizetype Count() const { return m_Entries.size(); }

    QString ToText() const;
    // The bag of a text form; none when a line cannot be read.
    static std::optional<PropertyBag> FromText(const QString& text);

    bool operator==(const PropertyBag& other) const;

private:
    qsizetype IndexOf(const QString& key) const;

    QList<std::pair<QString, QVariant>> m_Entries;
};

} // namespace Lumitext
