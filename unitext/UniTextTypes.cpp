/*
 * Holds the single list of file code pages that hosts offer, pairing each stored code page number
 * with the name shown for it, in a fixed display order.
 */
#include "unitext/UniTextTypes.h"

namespace Lumitext::FileCodepage {

// Builds the list once, on the first call, and gives every caller a reference to that same list.
// The list lives until the program ends, so the reference stays valid. C++ runs the first-call
// construction only once, even when threads race to it.
const QList<Entry>& Entries() {
    // Entries follow display order, not numeric order. The first entry, 0, is
    // FileCodepage::SystemCodepage. After it come the ISO-8859 pages, GB 18030, the double-byte
    // Asian pages, the Windows, OEM and Mac pages, and Johab last. Each value appears once, so a
    // linear search by value finds at most one entry.
    static const QList<Entry> entries = {
        {0, QStringLiteral("System Codepage")},
        {28591, QStringLiteral("ISO-8859-1: Latin 1")},
        {28592, QStringLiteral("ISO-8859-2: Latin 2")},
        {28593, QStringLiteral("ISO-8859-3: Latin 3")},
        {28594, QStringLiteral("ISO-8859-4: Baltic")},
        {28595, QStringLiteral("ISO-8859-5: Cyrillic")},
        {28596, QStringLiteral("ISO-8859-6: Arabic")},
        {28597, QStringLiteral("ISO-8859-7: Greek")},
        {28598, QStringLiteral("ISO-8859-8: Hebrew")},
        {28599, QStringLiteral("ISO-8859-9: Turkish")},
        {28605, QStringLiteral("ISO-8859-15: Latin 9")},
        {54936, QStringLiteral("GB 18030: Chinese National Standard")},
        {932, QStringLiteral("CP932 DBCS: Japanese Shift-JIS")},
        {936, QStringLiteral("CP936 DBCS: Simplified Chinese GBK")},
        {949, QStringLiteral("CP949 DBCS: Korean")},
        {950, QStringLiteral("CP950 DBCS: Traditional Chinese Big5")},
        {1250, QStringLiteral("CP1250 SBCS: Central Europe")},
        {1251, QStringLiteral("CP1251 SBCS: Cyrillic")},
        {1252, QStringLiteral("CP1252 SBCS: Latin I")},
        {1253, QStringLiteral("CP1253 SBCS: Greek")},
        {1254, QStringLiteral("CP1254 SBCS: Turkish")},
        {1255, QStringLiteral("CP1255 SBCS: Hebrew")},
        {1256, QStringLiteral("CP1256 SBCS: Arabic")},
        {1257, QStringLiteral("CP1257 SBCS: Baltic")},
        {1258, QStringLiteral("CP1258 SBCS: Vietnam")},
        {874, QStringLiteral("CP874 SBCS: Thai")},
        {437, QStringLiteral("CP437 OEM: US")},
        {720, QStringLiteral("CP720 OEM: Arabic")},
        {737, QStringLiteral("CP737 OEM: Greek")},
        {775, QStringLiteral("CP775 OEM: Baltic")},
        {850, QStringLiteral("CP850 OEM: Multilingual Latin I")},
        {852, QStringLiteral("CP852 OEM: Latin II")},
        {855, QStringLiteral("CP855 OEM: Cyrillic")},
        {857, QStringLiteral("CP857 OEM: Turkish")},
        {858, QStringLiteral("CP858 OEM: Multilingual Latin I + Euro")},
        {862, QStringLiteral("CP862 OEM: Hebrew")},
        {866, QStringLiteral("CP866 OEM: Russian")},
        {10000, QStringLiteral("CP10000 Mac: Roman")},
        {10001, QStringLiteral("CP10001 Mac: Japanese")},
        {10004, QStringLiteral("CP10004 Mac: Arabic")},
        {10006, QStringLiteral("CP10006 Mac: Greek")},
        {10007, QStringLiteral("CP10007 Mac: Cyrillic")},
        {10029, QStringLiteral("CP10029 Mac: Central Europe")},
        {10081, QStringLiteral("CP10081 Mac: Turkish")},
        {1361, QStringLiteral("CP1361 Win95: Korean Johab")},
    };
    // The header's count of 45 matches these entries, so adding or removing one means updating
    // that comment too.
    return entries;
}

} // namespace Lumitext::FileCodepage
