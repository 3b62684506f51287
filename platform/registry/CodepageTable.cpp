/*
 * Builds the list of code pages on the first call, in a function-local static that C++ initializes
 * once even with several threads, and from then on hands out a reference to that one list. Each
 * entry pairs a code page number with a charset name and a description, listed in ascending number
 * order. RegistryStore copies every entry into a read-only key named by the number.
 */
#include "platform/registry/CodepageTable.h"

namespace Platform {

const QList<Codepage>& CodepageTable() {
    // Numeric order here is not the order the registry lists them in: key names are compared as
    // text, so "1250" comes before "874" there.
    static const QList<Codepage> table = {
        {874, "windows-874", "Thai (Windows)"},
        {932, "shift_jis", "Japanese (Shift-JIS)"},
        {936, "gb2312", "Chinese Simplified (GB2312)"},
        {949, "ks_c_5601-1987", "Korean"},
        {950, "big5", "Chinese Traditional (Big5)"},
        {1250, "windows-1250", "Central European (Windows)"},
        {1251, "windows-1251", "Cyrillic (Windows)"},
        {1252, "windows-1252", "Western European (Windows)"},
        {1253, "windows-1253", "Greek (Windows)"},
        {1254, "windows-1254", "Turkish (Windows)"},
        {1255, "windows-1255", "Hebrew (Windows)"},
        {1256, "windows-1256", "Arabic (Windows)"},
        {1257, "windows-1257", "Baltic (Windows)"},
        {1258, "windows-1258", "Vietnamese (Windows)"},
        {20127, "us-ascii", "US-ASCII"},
        {20866, "koi8-r", "Cyrillic (KOI8-R)"},
        {21866, "koi8-u", "Cyrillic (KOI8-U)"},
        {28591, "iso-8859-1", "Western European (ISO)"},
        {28592, "iso-8859-2", "Central European (ISO)"},
        {28593, "iso-8859-3", "Latin 3 (ISO)"},
        {28594, "iso-8859-4", "Baltic (ISO)"},
        {28595, "iso-8859-5", "Cyrillic (ISO)"},
        {28596, "iso-8859-6", "Arabic (ISO)"},
        {28597, "iso-8859-7", "Greek (ISO)"},
        {28598, "iso-8859-8", "Hebrew (ISO-Visual)"},
        {28599, "iso-8859-9", "Turkish (ISO)"},
        {28603, "iso-8859-13", "Estonian (ISO)"},
        {28605, "iso-8859-15", "Latin 9 (ISO)"},
        {50220, "iso-2022-jp", "Japanese (JIS)"},
        {51932, "euc-jp", "Japanese (EUC)"},
        {51949, "euc-kr", "Korean (EUC)"},
        {52936, "hz-gb-2312", "Chinese Simplified (HZ)"},
        {54936, "gb18030", "Chinese Simplified (GB18030)"},
        {65000, "utf-7", "Unicode (UTF-7)"},
        {65001, "utf-8", "Unicode (UTF-8)"},
    };
    // The reference stays valid for the rest of the program, since the list is a static that
    // nothing changes.
    return table;
}

} // namespace Platform
