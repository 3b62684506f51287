#pragma once

#include <QString>

namespace Platform {

// Characters that our converters and the C library's write and read back under a set's name,
// but that common readers of mail (Python's codecs, the WHATWG decoders of browsers and web
// mail) read as other text, or that make them lose what follows. Their bytes say something else
// to someone, so a message holding one is not sent in that set.
//  big5:    U+0080, a byte 0x80 no other Big5 decoder takes; U+00AF, U+2027,
//           U+2215, U+2295, U+2299, U+FE51, U+FE68, U+FF5E, U+FFE0, U+FFE1 and U+FFE5, whose
//           bytes Python reads as U+203E, U+2022, U+FF0F, U+2641, U+2609, U+FF64, U+FF3C,
//           U+223C, U+00A2, U+00A3 and U+00A5; and the private use area, where ETEN's rows
//           (kana, Cyrillic, circled numbers) stand in other readers.
//  euc-kr:  C1 controls; U+3164, the Hangul filler, with which Python starts an eight-byte
//           composed syllable and drops the words after it.
//  gb18030: what the 2005 and 2022 editions map apart (WHATWG follows 2022, Python and the C
//           library 2005): U+1E3F and U+E7C7 (Python swaps them), U+E5E5 (read as U+3000), the
//           vertical forms U+FE10 to U+FE19 and the private U+E78D to U+E796, the ideographs
//           U+9FB4 to U+9FBB and the private U+E81E, U+E826, U+E82B, U+E82C, U+E832, U+E843,
//           U+E854 and U+E864.
//  gbk:     U+20AC, byte 0x80, which Python's gbk does not read.
class MisreadCharacters {
public:
    // Whether text holds one of charset's (a MIME label, any letter case).
    static bool In(const QString& text, const QString& charset);
};

} // namespace Platform
