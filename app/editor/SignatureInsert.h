#pragma once

#include <QString>

#include <optional>

namespace Tavrel {

// Insert > Signature: which text a signature's menu entry inserts.
class SignatureInsert {
public:
    struct Text {
        QString Content;
        bool Html = false; // from a linked .htm or .html file
    };

    // The signature's own text file in the signs folder wins; else the linked file of the first
    // line of the list with exactly that name, when that file exists. Both files are read by
    // their detected encoding. None when neither is there.
    static std::optional<Text> Resolve(const QString& name, const QString& signsPath,
                                       const QString& signsFile);
};

} // namespace Tavrel
