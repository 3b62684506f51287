/*
 * Formats a double for a cell the way a spreadsheet shows it. Decimal breaks the value into 15
 * significant digits and an exponent. Fixed writes a chosen number of places from those digits
 * after rounding half away from zero. Number picks fixed or exponent form so that the text fits 11
 * characters, or 12 with a minus sign.
 */
#include "platform/workbook/CellText.h"

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {

constexpr int SignificantDigits = 15;

// |value| as digits d0 d1 d2 … meaning d0.d1d2… × 10^exponent; no digits is zero.
struct Decimal {
    QString digits;
    int exponent = 0;

    static Decimal Of(double value) {
        if (value == 0)
            return {};
        // With 14 digits after the point, 'e' format gives 15 significant digits. For example,
        // 1234.5 gives "1.23450000000000e+03", which is stored as digits 123450000000000 and
        // exponent 3.
        const QString text = QString::number(std::abs(value), 'e', SignificantDigits - 1);
        const qsizetype e = text.indexOf(u'e');
        return {text.left(e).remove(u'.'), text.mid(e + 1).toInt()};
    }

    // Keeps the first keep digits, rounding half away from zero; a carry adds a leading digit.
    void Round(qsizetype keep) {
        if (keep >= digits.size())
            return;
        // A negative keep rounds to zero. Keep 0 can round up to a single 1: 0.6 kept to 0 digits
        // becomes digits "1" with exponent 0.
        const bool up = keep >= 0 && digits.at(keep) >= u'5';
        digits.truncate(std::max<qsizetype>(keep, 0));
        if (!up)
            return;
        qsizetype i = digits.size();
        // Trailing nines become zeros until a digit can take the carry. For example, 1999 kept to
        // 3 digits becomes 200.
        while (i > 0 && digits.at(i - 1) == u'9')
            digits[--i] = u'0';
        if (i == 0) {
            digits.prepend(u'1');
            ++exponent;
        } else {
            digits[i - 1] = QChar(digits.at(i - 1).unicode() + 1);
        }
    }

    // The digit standing for 10^power.
    QChar At(int power) const {
        const qsizetype index = qsizetype(exponent) - power;
        return index >= 0 && index < digits.size() ? digits.at(index) : QChar(u'0');
    }
};

QString WithoutTrailingZeros(QString text) {
    if (!text.contains(u'.'))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString Signed(double value, const QString& text) {
    const bool nonZero =
        std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    // The minus sign is added only when a nonzero digit shows, so -0.001 at two places prints
    // "0.00".
    return value < 0 && nonZero ? u'-' + text : text;
}

// Six significant digits and a two-digit exponent at least: 1.23457E+11, 5E-05.
QString Exponent(double value) {
    Decimal decimal = Decimal::Of(value);
    decimal.Round(6);
    const QString mantissa =
        WithoutTrailingZeros(decimal.digits.left(1) + u'.' + decimal.digits.mid(1));
    // The exponent is padded to at least two digits: 5 prints as 05, and 100 stays 100.
    const QString power = QStringLiteral("%1").arg(std::abs(decimal.exponent), 2, 10, QChar(u'0'));
    return Signed(value, mantissa + (decimal.exponent < 0 ? u"E-" : u"E+") + power);
}

} // namespace

QString CellText::Fixed(double value, int places) {
    Decimal decimal = Decimal::Of(value);
    // keep counts the digits down to 10^-places. For 1234.5 at 0 places it is 4, and the fifth
    // digit 5 rounds the value to 1235.
    decimal.Round(qsizetype(decimal.exponent) + places + 1);
    QString text;
    // Each power from the highest whole digit, or the units, down to 10^-places is written out,
    // with the point placed before 10^-1.
    for (int power = std::max(decimal.exponent, 0); power >= -places; --power) {
        if (power == -1)
            text += u'.';
        text += decimal.At(power);
    }
    return Signed(value, text);
}

QString CellText::Number(double value) {
    if (value == 0)
        return QStringLiteral("0");
    // Infinity and NaN fall through to QString::number's own text.
    if (!std::isfinite(value))
        return QString::number(value);
    const int magnitude = Decimal::Of(value).exponent;
    const qsizetype width = value < 0 ? 12 : 11;
    // Values from 0.0001 up to but not including 1 always get nine places with trailing zeros
    // trimmed. For example, 1/3 gives 0.333333333.
    if (magnitude >= -4 && magnitude <= -1)
        return WithoutTrailingZeros(Fixed(value, 9));
    // An 11-digit whole number still fits the width when rounded to no places.
    if (magnitude == 10)
        return Fixed(value, 0);
    if (std::abs(magnitude) > 9)
        return Exponent(value);
    // Twelve places are tried first, then fewer until the whole text should fit. For
    // 123.456789012345, twelve places gives 16 characters, and 7 places gives 123.456789.
    for (const int places : {12, 9 - magnitude}) {
        const QString text = WithoutTrailingZeros(Fixed(value, places));
        if (text.size() <= width)
            return text;
    }
    return Exponent(value);
}

} // namespace Platform
