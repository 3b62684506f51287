/*
 * Normalizes the True/False values of four known flag keys to one spelling, matching section, key
 * and value in any letter case; every other key's value passes through unchanged.
 */
#include "mailcore/data/OptionFlag.h"

#include <algorithm>
#include <iterator>

namespace Mailcore {
namespace {

struct Key {
    QLatin1StringView section;
    QLatin1StringView name;
};

// The section and key pairs whose values are flags.
constexpr Key Flags[] = {{QLatin1StringView("Proxy Server"), QLatin1StringView("Use")},
                         {QLatin1StringView("Signature"), QLatin1StringView("AutoAdd")},
                         {QLatin1StringView("Other"), QLatin1StringView("Del Folder")},
                         {QLatin1StringView("Other"), QLatin1StringView("AppDataPath")}};

constexpr QLatin1StringView True("True");
constexpr QLatin1StringView False("False");

} // namespace

bool OptionFlag::IsTrue(const QString& value) {
    return value.compare(True, Qt::CaseInsensitive) == 0;
}

QString OptionFlag::Spelled(const QString& section, const QString& key, const QString& value) {
    const bool flag = std::any_of(std::begin(Flags), std::end(Flags), [&](const Key& k) {
        return section.compare(k.section, Qt::CaseInsensitive) == 0 &&
               key.compare(k.name, Qt::CaseInsensitive) == 0;
    });
    // Example: ("other", "del folder", "TRUE") gives "True"; ("Other", "Font Name", "TRUE") stays
    // "TRUE" because that key is no flag.
    if (flag && IsTrue(value))
        return True;
    if (flag && value.compare(False, Qt::CaseInsensitive) == 0)
        return False;
    return value;
}

} // namespace Mailcore
