#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>

namespace Qpx {

// Decodes the character references of an attribute value as a browser's tokenizer does: every
// named reference of the HTML standard, the longest name first, the legacy ones also without
// ";" unless "=" or a letter or digit follows; numeric ones with or without ";", the code
// points a browser replaces replaced.
class CharacterReferences {
public:
    static QString InAttribute(QStringView value);

    struct Named {
        const char* name; // with its ";" where the standard has one
        char32_t first;
        char32_t second; // 0 when the reference stands for one code point
    };
    static const Named Table[]; // sorted by name
    static const std::size_t TableSize;
};

} // namespace Qpx
