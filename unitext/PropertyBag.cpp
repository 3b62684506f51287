/*
 * A list of key and value entries, keys matched without regard to case and kept in the order they
 * came, and a text form of it. ToText writes one line per entry: the escaped key, a type tag and
 * the value's fields, joined by tabs. FromText splits the lines, unescapes the key and reads the
 * value back through ParseValue, and any line it cannot read fails the whole text. Equality
 * compares the entries in order, with exact keys.
 */
#include "unitext/PropertyBag.h"

#include "unitext/FontObject.h"

#include <QStringList>

namespace Lumitext {
namespace {

// Tabs separate fields and line feeds separate entries, so neither appears raw in a value;
// control characters and lone surrogates are written as \uXXXX to come back exactly.
QString Escape(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\')
            result.append(QLatin1String("\\\\"));
        else if (c.unicode() < 0x20 || c.isSurrogate() || c.unicode() == 0x7F)
            result.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
        else
            result.append(c);
    }
    return result;
}

// Reverses Escape; a backslash followed by neither another backslash nor 'u' and four hex digits
// fails the whole text.
std::optional<QString> Unescape(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\\') {
            result.append(text.at(i));
            continue;
        }
        if (i + 1 < text.size() && text.at(i + 1) == u'\\') {
            result.append(u'\\');
            ++i;
            continue;
        }
        // An escape needs six units, the backslash at i and the last digit at i + 5, so i + 5 must
        // still be inside the text.
        if (i + 5 >= text.size() || text.at(i + 1) != u'u')
            return std::nullopt;
        bool ok = false;
        const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
        if (!ok)
            return std::nullopt;
        result.append(QChar(code));
        // Passes the 'u' and the first three digits; the loop's ++i passes the last.
        i += 5;
    }
    return result;
}

QString Number(double value) {
    // 17 significant digits bring a double back to the same value.
    return QString::number(value, 'g', 17);
}

QStringList ValueFields(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
        return {QStringLiteral("i4"), QString::number(value.toInt())};
    case QMetaType::Short:
        return {QStringLiteral("i2"), QString::number(value.value<qint16>())};
    case QMetaType::Bool:
        return {QStringLiteral("bool"), value.toBool() ? QStringLiteral("1") : QStringLiteral("0")};
    case QMetaType::Double:
        return {QStringLiteral("r8"), Number(value.toDouble())};
    case QMetaType::Float:
        // A float is widened and written with 17 digits; toFloat rounds that back to the same
        // float.
        return {QStringLiteral("r4"), Number(value.toFloat())};
    case QMetaType::QString:
        return {QStringLiteral("str"), Escape(value.toString())};
    case QMetaType::QByteArray:
        return {QStringLiteral("bytes"), QString::fromLatin1(value.toByteArray().toHex())};
    default:
        break;
    }
    // FontObject is no built-in type, so it is checked after the switch; its eight fields follow
    // the tag.
    if (value.metaType() == QMetaType::fromType<FontObject>()) {
        const auto font = value.value<FontObject>();
        return {QStringLiteral("font"),
                Escape(font.Name),
                Number(font.Size),
                QString::number(font.Bold),
                QString::number(font.Italic),
                QString::number(font.Underline),
                QString::number(font.Strikethrough),
                QString::number(font.Weight),
                QString::number(font.Charset)};
    }
    // A value of any other type is written as empty and comes back as an invalid QVariant.
    return {QStringLiteral("empty")};
}

// fields starts at the type tag, the key already taken off; each tag needs its exact count of
// fields, and bool takes only 0 or 1.
std::optional<QVariant> ParseValue(const QStringList& fields) {
    const QString type = fields.value(0);
    const QString text = fields.value(1);
    bool ok = true;
    QVariant value;
    if (type == u"i4" && fields.size() == 2)
        value = text.toInt(&ok);
    else if (type == u"i2" && fields.size() == 2)
        value = QVariant::fromValue<qint16>(text.toShort(&ok));
    else if (type == u"bool" && fields.size() == 2 && (text == u"0" || text == u"1"))
        value = text == u"1";
    else if (type == u"r8" && fields.size() == 2)
        value = text.toDouble(&ok);
    else if (type == u"r4" && fields.size() == 2)
        value = text.toFloat(&ok);
    else if (type == u"str" && fields.size() == 2) {
        const auto unescaped = Unescape(text);
        ok = unescaped.has_value();
        value = unescaped.value_or(QString());
    } else if (type == u"bytes" && fields.size() == 2)
        value = QByteArray::fromHex(text.toLatin1());
    else if (type == u"font" && fields.size() == 9) {
        FontObject font;
        const auto name = Unescape(fields.at(1));
        bool sizeOk = false;
        bool weightOk = false;
        bool charsetOk = false;
        font.Name = name.value_or(QString());
        font.Size = fields.at(2).toDouble(&sizeOk);
        // Each flag is set only when its field is exactly 1.
        font.Bold = fields.at(3) == u"1";
        font.Italic = fields.at(4) == u"1";
        font.Underline = fields.at(5) == u"1";
        font.Strikethrough = fields.at(6) == u"1";
        font.Weight = fields.at(7).toInt(&weightOk);
        font.Charset = fields.at(8).toInt(&charsetOk);
        // The font fails when its name cannot be unescaped or any of its numbers cannot be read.
        ok = name.has_value() && sizeOk && weightOk && charsetOk;
        value = QVariant::fromValue(font);
    } else if (type == u"empty" && fields.size() == 1)
        value = QVariant();
    else
        return std::nullopt;
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

qsizetype PropertyBag::IndexOf(const QString& key) const {
    for (qsizetype i = 0; i < m_Entries.size(); ++i) {
        // A linear search that returns the first entry whose key matches without regard to case,
        // or -1.
        if (m_Entries.at(i).first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void PropertyBag::Write(const QString& key, const QVariant& value) {
    const qsizetype index = IndexOf(key);
    // Writing to a key already held, in any case, keeps that entry's spelling and place and
    // replaces only its value.
    if (index >= 0)
        m_Entries[index].second = value;
    else
        m_Entries.append({key, value});
}

QVariant PropertyBag::Read(const QString& key, const QVariant& defaultValue) const {
    const qsizetype index = IndexOf(key);
    return index >= 0 ? m_Entries.at(index).second : defaultValue;
}

bool PropertyBag::Contains(const QString& key) const {
    return IndexOf(key) >= 0;
}

QStringList PropertyBag::Keys() const {
    QStringList keys;
    for (const auto& entry : m_Entries)
        keys.append(entry.first);
    return keys;
}

QString PropertyBag::ToText() const {
    QString text;
    for (const auto& [key, value] : m_Entries)
        text += Escape(key) + u'\t' + ValueFields(value).join(u'\t') + u'\n';
    return text;
}

std::optional<PropertyBag> PropertyBag::FromText(const QString& text) {
    PropertyBag bag;
    // Empty lines are skipped, and a CR at a line's end is dropped, so CR LF text reads the same.
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        QStringList fields = line.split(u'\t');
        const auto key = Unescape(fields.takeFirst());
        const auto value = ParseValue(fields);
        // An empty key fails the whole text; a line that held only a CR comes to this.
        if (!key || key->isEmpty() || !value)
            return std::nullopt;
        // Entries are appended without Write, so two keys that differ only in case both stay, and
        // Read finds the first.
        bag.m_Entries.append({*key, *value});
    }
    return bag;
}

bool PropertyBag::operator==(const PropertyBag& other) const {
    if (m_Entries.size() != other.m_Entries.size())
        return false;
    for (qsizetype i = 0; i < m_Entries.size(); ++i) {
        const auto& [key, value] = m_Entries.at(i);
        const auto& [otherKey, otherValue] = other.m_Entries.at(i);
        // Unlike IndexOf, keys compare here with case, and the types must match before the values
        // are compared.
        if (key != otherKey || value.metaType() != otherValue.metaType())
            return false;
        // A FontObject is compared with its own operator.
        if (value.metaType() == QMetaType::fromType<FontObject>()) {
            if (value.value<FontObject>() != otherValue.value<FontObject>())
                return false;
        } else if (value != otherValue) {
            return false;
        }
    }
    return true;
}

} // namespace Lumitext
