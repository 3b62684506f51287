#include "platform/workbook/NumberFormat.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

using Platform::NumberFormat;

namespace {

// 46371 is 15 December 2026 in the 1900 count, 44909 in the 1904 count.
TEST(NumberFormat, CellsReadAsTheSpreadsheetShowsThem) {
    const struct {
        double value;
        QString code;
        std::optional<QString> shown;
        bool date1904 = false;
    } cases[] = {
        {46371, "yyyy-mm-dd", "2026-12-15"},
        {46371, NumberFormat::BuiltIn(15), "15-Dec-26"},
        {46371, NumberFormat::BuiltIn(16), "15-Dec"},
        {46371, NumberFormat::BuiltIn(17), "Dec-26"},
        {46371, "dddd, mmmm d, yyyy", "Tuesday, December 15, 2026"},
        {46371, "[$-409]ddd d mmm yy;@", "Tue 15 Dec 26"},
        {46371, "d\\.m\\.yyyy", "15.12.2026"},
        {46371, "mmmmm", "D"},
        {44909, "yyyy-mm-dd", "2026-12-15", true},
        {59, "yyyy-mm-dd", "1900-02-28"},
        {61, "yyyy-mm-dd", "1900-03-01"},
        {46371.58691, "yyyy-mm-dd hh:mm:ss", "2026-12-15 14:05:09"},
        {46371.58691, "[$-409]h:mm AM/PM", "2:05 PM"},
        {0.25, NumberFormat::BuiltIn(18), "6:00 AM"},
        {0.5, NumberFormat::BuiltIn(19), "12:00:00 PM"},
        {0.0425, NumberFormat::BuiltIn(20), "1:01"},
        {0.0425, NumberFormat::BuiltIn(21), "1:01:12"},
        {1.5, NumberFormat::BuiltIn(46), "36:00:00"},
        {0.000011, "mm:ss.00", "00:00.95"},
        {0.99999999, "hh:mm", "00:00"}, // rounds up into the next day
        {1234.5, NumberFormat::BuiltIn(4), "1,234.50"},
        {1234567, NumberFormat::BuiltIn(3), "1,234,567"},
        {0.255, NumberFormat::BuiltIn(10), "25.50%"},
        {-1234.5, NumberFormat::BuiltIn(39), "(1,234.50)"},
        {-3, NumberFormat::BuiltIn(1), "-3"},
        {0.5, "#.##", ".5"},
        {42, "\"No. \"000", "No. 042"},
        {42, "General", "42"},
        {1.005, "0.00", "1.01"}, // rounds from the decimal 1.005, not the binary 1.00499…
        {2.675, "#,##0.00", "2.68"},
        {0.125, "0.00%", "12.50%"},
        {0.9995, "0.000", "1.000"},
        {100000, "\"#\"General", "#100000"},
        // scientific: as many integer digits as zeros, or an exponent in steps of the places
        {42, "0.00E+00", "4.20E+01"},
        {12345, NumberFormat::BuiltIn(11), "1.23E+04"},
        {0.000123, "0.00E+00", "1.23E-04"},
        {-42, "0.00E+00", "-4.20E+01"},
        {0, "0.00E+00", "0.00E+00"},
        {9.995, "0.00E+00", "1.00E+01"},  // the carry moves the exponent
        {100500, "0.00E+00", "1.01E+05"}, // rounds from the decimal, as fixed decimals do
        {12345, "00.0E+0", "12.3E+3"},
        {12345, NumberFormat::BuiltIn(48), "12.3E+3"},
        {999.96, "##0.0E+0", "1.0E+3"},
        {0.0012, "##0.0E+0", "1.2E-3"},
        {1234, "0.0E-00", "1.2E03"},
        {0.0012, "0.0e-0", "1.2e-3"},
        // fractions: the nearest one whose denominator fits its places, or the given one
        {0.5, "# ?/?", "1/2"},
        {1.25, NumberFormat::BuiltIn(12), "1 1/4"},
        {0.3, "# ?/?", "2/7"},
        {3.14159265358979, NumberFormat::BuiltIn(13), "3 14/99"},
        {1.25, "# ??/??", "1  1/4"},
        {-1.5, "# ?/?", "-1 1/2"},
        {3, "# ?/?", "3"},
        {0.999, "# ?/?", "1"},
        {0, "# ?/?", "0"},
        {1.75, "?/?", "7/4"},
        {0.3, "# ?/8", "2/8"},
        // what is not rendered falls back to the plain value
        {0.5, "0.0??", std::nullopt},
        {42, "E+00", std::nullopt},
        {42, "[>100]0;0", std::nullopt},
        {60, "yyyy-mm-dd", std::nullopt},   // the 29 February 1900 that never was
        {-1, "yyyy-mm-dd", std::nullopt},   // no date before the count's first
        {1e12, "yyyy-mm-dd", std::nullopt}, // past the year 9999
        {46371, "\"open", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString() + " " + std::to_string(c.value));
        EXPECT_EQ(NumberFormat::Show(c.value, c.code, c.date1904), c.shown);
    }
    // Id 14 is the system's short date, with the year in four digits.
    const auto shortDate = NumberFormat::Show(46371, NumberFormat::BuiltIn(14));
    ASSERT_TRUE(shortDate);
    EXPECT_TRUE(shortDate->contains("2026") && shortDate->contains("15"))
        << shortDate->toStdString();
    EXPECT_EQ(NumberFormat::BuiltIn(0), QString());
}

// General in a standard column: the plain form up to 11 characters, the exponent only where
// it does not fit.
TEST(NumberFormat, GeneralShowsThePlainNumberWhereItFits) {
    const struct {
        double value;
        const char* shown;
    } cases[] = {
        {100000, "100000"},
        {1e6, "1000000"},
        {4.9e7, "49000000"},
        {1e10, "10000000000"},
        {12345678901.4, "12345678901"},
        {123456789012, "1.23457E+11"},
        {1e15, "1E+15"},
        {0.0005, "0.0005"},
        {0.000123456789, "0.000123457"},
        {0.00001, "0.00001"},
        {0.0000123456, "1.23456E-05"},
        {1e-10, "1E-10"},
        {3.14159265358979, "3.141592654"},
        {-3.14159265358979, "-3.141592654"},
        {1234567.891, "1234567.891"},
        {0.1 + 0.2, "0.3"},
        {-42, "-42"},
        {0, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(NumberFormat::Show(c.value, "General"), QString(c.shown));
    }
}

} // namespace
