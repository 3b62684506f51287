#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Lumitext {

// The byte side of a box's file load and save: marks, UTF-8 sniffing and the encodings a
// file can hold. Pure functions, so every rule is tested without a file or a window.
class TextFileBytes {
public:
    struct Mark {
        int Bom;       // the encoding the mark names; 0 without a mark
        int DataStart; // where the text starts
    };

    // The mark at the start of a file's bytes; a file of nothing but a mark has none.
    static Mark DetectMark(const QByteArray& bytes);
    // True when the first maxBytes bytes hold at least one complete UTF-8 sequence and no
    // broken one; a sequence cut by the sample's end is not judged.
    static bool IsUtf8(const QByteArray& bytes, int maxBytes);
    // The text of a file's bytes; sets bom to what was found (an empty file keeps it).
    // autodetectUtf8 sniffs UTF-8 in a file without a mark; codepage decodes the rest.
    static QString Decode(const QByteArray& bytes, bool autodetectUtf8, int codepage, int& bom);
    // False when Decode would need a code page this system cannot convert.
    static bool Readable(const QByteArray& bytes, bool autodetectUtf8, int codepage);
    // The bytes of a file holding text in the encoding bom names, mark included; nothing for
    // an unknown mark or a code page this system cannot write.
    static std::optional<QByteArray> Encode(const QString& text, int bom, int codepage);

    static QString Utf32ToText(const QByteArray& data, bool bigEndian);
    static QByteArray TextToUtf32(const QString& text, bool bigEndian);
};

} // namespace Lumitext
