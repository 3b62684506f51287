#include "platform/workbook/NumberFormat.h"

#include "platform/workbook/CellText.h"

#include <QDate>
#include <QList>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {

enum class Kind {
    Literal,
    Year,
    MonthOrMinute,
    Day,
    Hour,
    Second,
    SecondFraction,
    AmPm,
    ElapsedHours,
    ElapsedMinutes,
    ElapsedSeconds,
    Digits,
    Exponent, // "E+00" after a mantissa's digits
    Fraction, // "??/??" or "?/8"
    Percent,
    General,
};

struct Token {
    Kind kind;
    QString text; // the code's letters as written (their count matters), or the literal
};

bool IsDateKind(Kind kind) {
    return kind != Kind::Literal && kind != Kind::Digits && kind != Kind::Exponent &&
           kind != Kind::Fraction && kind != Kind::Percent && kind != Kind::General;
}

// The code's sections, split at ";" outside quotes, escapes and brackets.
QStringList Sections(const QString& code) {
    QStringList sections;
    QString current;
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'\\' && !quoted && i + 1 < code.size()) {
            current += c;
            current += code.at(++i);
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            bracket = true;
        else if (!quoted && c == u']')
            bracket = false;
        if (c == u';' && !quoted && !bracket) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

qsizetype RunOf(const QString& text, qsizetype at, QChar letter) {
    qsizetype end = at;
    while (end < text.size() && text.at(end).toLower() == letter)
        ++end;
    return end - at;
}

// A bracketed part: elapsed time, a currency or locale, a colour; a condition is not rendered.
std::optional<Token> Bracketed(const QString& inner) {
    const QString lower = inner.toLower();
    for (const auto& [letter, kind] :
         {std::pair{u'h', Kind::ElapsedHours}, std::pair{u'm', Kind::ElapsedMinutes},
          std::pair{u's', Kind::ElapsedSeconds}}) {
        if (!lower.isEmpty() && RunOf(lower, 0, QChar(letter)) == lower.size())
            return Token{kind, inner};
    }
    if (lower.startsWith(u'$')) {
        const qsizetype dash = lower.indexOf(u'-');
        return Token{Kind::Literal, inner.mid(1, dash < 0 ? -1 : dash - 1)};
    }
    if (lower.isEmpty() || QStringView(u"<>=").contains(lower.at(0)))
        return std::nullopt;
    return Token{Kind::Literal, QString()}; // a colour
}

std::optional<QList<Token>> Tokens(const QString& section) {
    QList<Token> tokens;
    const auto literal = [&tokens](const QString& text) {
        tokens.append({Kind::Literal, text});
    };
    for (qsizetype i = 0; i < section.size();) {
        const QChar c = section.at(i);
        const QChar lower = c.toLower();
        const QString rest = section.mid(i).toLower();
        if (c == u'"') {
            const qsizetype end = section.indexOf(u'"', i + 1);
            if (end < 0)
                return std::nullopt;
            literal(section.mid(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            if (i + 1 >= section.size())
                return std::nullopt;
            if (c == u'\\')
                literal(section.at(i + 1));
            else if (c == u'_')
                literal(QStringLiteral(" "));
            i += 2;
        } else if (c == u'[') {
            const qsizetype end = section.indexOf(u']', i);
            if (end < 0)
                return std::nullopt;
            const auto token = Bracketed(section.mid(i + 1, end - i - 1));
            if (!token)
                return std::nullopt;
            tokens.append(*token);
            i = end + 1;
        } else if (rest.startsWith(u"general")) {
            tokens.append({Kind::General, {}});
            i += 7;
        } else if (rest.startsWith(u"am/pm") || rest.startsWith(u"a/p")) {
            const qsizetype size = rest.startsWith(u"am/pm") ? 5 : 3;
            tokens.append({Kind::AmPm, section.mid(i, size)});
            i += size;
        } else if (QStringView(u"ymdhs").contains(lower)) {
            const qsizetype run = RunOf(section, i, lower);
            const Kind kind = lower == u'y'   ? Kind::Year
                              : lower == u'm' ? Kind::MonthOrMinute
                              : lower == u'd' ? Kind::Day
                              : lower == u'h' ? Kind::Hour
                                              : Kind::Second;
            tokens.append({kind, section.mid(i, run)});
            i += run;
        } else if (lower == u'e' && i + 1 < section.size() &&
                   QStringView(u"+-").contains(section.at(i + 1))) {
            if (tokens.isEmpty() || tokens.back().kind != Kind::Digits)
                return std::nullopt;
            qsizetype end = i + 2;
            while (end < section.size() && QStringView(u"0#").contains(section.at(end)))
                ++end;
            tokens.append({Kind::Exponent, section.mid(i, end - i)});
            i = end;
        } else if (lower == u'e') {
            tokens.append({Kind::Year, QStringLiteral("yyyy")});
            ++i;
        } else if (c == u'.' && !tokens.isEmpty() && tokens.back().kind == Kind::Second &&
                   i + 1 < section.size() && section.at(i + 1) == u'0') {
            const qsizetype run = RunOf(section, i + 1, u'0');
            if (run > 3)
                return std::nullopt;
            tokens.append({Kind::SecondFraction, section.mid(i + 1, run)});
            i += 1 + run;
        } else if (c == u'0' || c == u'#' || c == u'?' ||
                   (c == u'.' && i + 1 < section.size() &&
                    QStringView(u"0#").contains(section.at(i + 1)))) {
            qsizetype end = i;
            while (end < section.size() && QStringView(u"0#?.,").contains(section.at(end)))
                ++end;
            const QString digits = section.mid(i, end - i);
            if (end + 1 < section.size() && section.at(end) == u'/' &&
                (QStringView(u"0#?").contains(section.at(end + 1)) ||
                 section.at(end + 1).isDigit())) {
                const bool fixed = section.at(end + 1).isDigit();
                qsizetype under = end + 1;
                while (under < section.size() &&
                       (fixed ? section.at(under).isDigit()
                              : QStringView(u"0#?").contains(section.at(under))))
                    ++under;
                if (digits.contains(u'.') || digits.contains(u','))
                    return std::nullopt;
                tokens.append({Kind::Fraction, section.mid(i, under - i)});
                i = under;
                continue;
            }
            if (digits.contains(u'?'))
                return std::nullopt; // aligned decimals are not rendered
            tokens.append({Kind::Digits, digits});
            i = end;
        } else if (c == u'%') {
            tokens.append({Kind::Percent, {}});
            ++i;
        } else if (c.isLetter() || QStringView(u"?@").contains(c)) {
            return std::nullopt; // text and eras are not rendered
        } else {
            literal(c);
            ++i;
        }
    }
    return tokens;
}

QString Padded(long long number, qsizetype width) {
    return QStringLiteral("%1").arg(number, int(width), 10, QLatin1Char('0'));
}

// Whether the m-run at index is minutes: right after hours or right before seconds.
bool IsMinutes(const QList<Token>& tokens, qsizetype index) {
    if (tokens.at(index).text.size() > 2)
        return false;
    for (qsizetype i = index - 1; i >= 0; --i) {
        if (tokens.at(i).kind == Kind::Literal)
            continue;
        if (tokens.at(i).kind == Kind::Hour || tokens.at(i).kind == Kind::ElapsedHours)
            return true;
        break;
    }
    for (qsizetype i = index + 1; i < tokens.size(); ++i) {
        if (tokens.at(i).kind == Kind::Literal)
            continue;
        return tokens.at(i).kind == Kind::Second || tokens.at(i).kind == Kind::ElapsedSeconds;
    }
    return false;
}

// The serial day number as a date: day 1 is 1 January 1900 (or 2 January 1904), and the 1900
// count holds a 29 February 1900 that never was.
std::optional<QDate> DateOf(long long days, bool date1904) {
    if (date1904)
        return QDate(1904, 1, 1).addDays(days);
    if (days < 1 || days == 60)
        return std::nullopt;
    return QDate(1899, 12, days < 60 ? 31 : 30).addDays(days);
}

std::optional<QString> ShowDate(double value, const QList<Token>& tokens, bool date1904) {
    constexpr double LastDay = 2958465; // 31 December 9999
    if (!(value >= 0 && value < LastDay + 1))
        return std::nullopt;
    qsizetype fraction = 0;
    bool twelveHours = false;
    for (const Token& token : tokens) {
        if (token.kind == Kind::SecondFraction)
            fraction = std::max(fraction, token.text.size());
        twelveHours = twelveHours || token.kind == Kind::AmPm;
    }
    const long long perSecond = fraction == 0 ? 1 : fraction == 1 ? 10 : fraction == 2 ? 100 : 1000;
    const long long units = std::llround(value * 86400.0 * double(perSecond));
    const long long seconds = units / perSecond;
    const long long days = seconds / 86400;
    const long long daySeconds = seconds % 86400;
    const auto date = DateOf(days, date1904);
    const QLocale locale = QLocale::system();
    const long long hour = daySeconds / 3600;
    QString shown;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens.at(i);
        const qsizetype size = token.text.size();
        switch (token.kind) {
        case Kind::Literal:
            shown += token.text;
            break;
        case Kind::Year:
        case Kind::Day:
            if (!date)
                return std::nullopt;
            if (token.kind == Kind::Year)
                shown += size <= 2 ? Padded(date->year() % 100, 2) : Padded(date->year(), 4);
            else if (size <= 2)
                shown += Padded(date->day(), size);
            else
                shown += locale.dayName(date->dayOfWeek(),
                                        size == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case Kind::MonthOrMinute:
            if (IsMinutes(tokens, i)) {
                shown += Padded(daySeconds / 60 % 60, size);
            } else if (!date) {
                return std::nullopt;
            } else if (size <= 2) {
                shown += Padded(date->month(), size);
            } else {
                const QString name = locale.monthName(
                    date->month(), size == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
                shown += size == 5 ? name.left(1) : name;
            }
            break;
        case Kind::Hour:
            shown += Padded(twelveHours ? (hour % 12 == 0 ? 12 : hour % 12) : hour,
                            std::min<qsizetype>(size, 2));
            break;
        case Kind::Second:
            shown += Padded(daySeconds % 60, std::min<qsizetype>(size, 2));
            break;
        case Kind::SecondFraction:
            shown += u'.' + Padded(units % perSecond, fraction).left(size);
            break;
        case Kind::AmPm: {
            const qsizetype slash = token.text.indexOf(u'/');
            shown += hour < 12 ? token.text.left(slash) : token.text.mid(slash + 1);
            break;
        }
        case Kind::ElapsedHours:
            shown += Padded(seconds / 3600, size);
            break;
        case Kind::ElapsedMinutes:
            shown += Padded(seconds / 60, size);
            break;
        case Kind::ElapsedSeconds:
            shown += Padded(seconds, size);
            break;
        default:
            return std::nullopt;
        }
    }
    return shown;
}

// One digit pattern such as "#,##0.00": fixed decimals, thousands, at least the zeros' digits.
std::optional<QString> ShowDigits(double value, const QString& pattern) {
    const qsizetype point = pattern.indexOf(u'.');
    const QString whole = point < 0 ? pattern : pattern.left(point);
    const QString decimals = point < 0 ? QString() : pattern.mid(point + 1);
    if (decimals.contains(u'.') || decimals.contains(u',') || whole.endsWith(u','))
        return std::nullopt; // a second point, or scaling by thousands
    const qsizetype places = decimals.size();
    const qsizetype shownPlaces = decimals.count(u'0');
    QString text = CellText::Fixed(std::abs(value), int(places));
    if (places > shownPlaces) {
        qsizetype end = text.size();
        while (end > text.size() - (places - shownPlaces) && text.at(end - 1) == u'0')
            --end;
        text.truncate(end);
    }
    const qsizetype dot = text.indexOf(u'.');
    QString integer = dot < 0 ? text : text.left(dot);
    const QString rest = dot < 0 ? (point < 0 ? QString() : QStringLiteral(".")) : text.mid(dot);
    const qsizetype zeros = whole.count(u'0');
    if (integer == u"0" && zeros == 0)
        integer.clear();
    while (integer.size() < zeros)
        integer.prepend(u'0');
    if (whole.contains(u',')) {
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, u',');
    }
    return integer + rest;
}

// The power of ten of value's first significant digit, from its 15 significant digits.
int Magnitude(double value) {
    const QString text = QString::number(value, 'e', 14);
    return text.mid(text.indexOf(u'e') + 1).toInt();
}

// A mantissa pattern and its exponent, such as "0.00" and "E+00", or "##0.0" and "E+0": as
// many integer digits as the pattern has zeros, or, where it holds a '#', an exponent that is
// a multiple of its integer places.
std::optional<QString> ShowScientific(double value, const QString& mantissa,
                                      const QString& exponent) {
    const qsizetype point = mantissa.indexOf(u'.');
    const QString whole = point < 0 ? mantissa : mantissa.left(point);
    const int places = int(whole.count(u'0') + whole.count(u'#'));
    if (places == 0 || mantissa.contains(u','))
        return std::nullopt;
    const bool engineering = whole.contains(u'#');
    int magnitude = value == 0 ? 0 : Magnitude(value);
    for (int attempt = 0; attempt < 2; ++attempt, ++magnitude) {
        const int power = value == 0    ? 0
                          : engineering ? int(std::floor(double(magnitude) / places)) * places
                                        : magnitude - (places - 1);
        const auto digits = ShowDigits(value / std::pow(10.0, power), mantissa);
        if (!digits)
            return std::nullopt;
        const qsizetype dot = digits->indexOf(u'.');
        if ((dot < 0 ? digits->size() : dot) > places)
            continue; // rounding carried into another digit: 9.995 is 1.00E+01
        const QString sign = power < 0                ? QStringLiteral("-")
                             : exponent.at(1) == u'+' ? QStringLiteral("+")
                                                      : QString();
        return *digits + exponent.at(0) + sign + Padded(std::abs(power), exponent.count(u'0'));
    }
    return std::nullopt;
}

// The fraction nearest to part whose denominator has at most as many digits as the pattern
// gives it, or is the pattern's own number.
std::pair<long long, long long> NearestFraction(double part, const QString& denominator) {
    if (denominator.at(0).isDigit()) {
        const long long fixed = std::max(denominator.toLongLong(), 1LL);
        return {std::llround(part * double(fixed)), fixed};
    }
    const long long most =
        denominator.size() >= 5 ? 99999 : QString(denominator.size(), u'9').toLongLong();
    std::pair<long long, long long> best{std::llround(part), 1};
    double error = std::abs(part - double(best.first));
    for (long long under = 2; under <= most && error > 0; ++under) {
        const long long over = std::llround(part * double(under));
        const double off = std::abs(part - double(over) / double(under));
        if (off < error) {
            best = {over, under};
            error = off;
        }
    }
    return best;
}

// A fraction pattern such as "??/??": '?' pads with a blank, '0' with a zero.
QString FractionText(long long over, long long under, const QString& pattern) {
    const qsizetype slash = pattern.indexOf(u'/');
    const QString top = pattern.left(slash);
    const QString bottom = pattern.mid(slash + 1);
    const auto padding = [](const QString& places) {
        return places.contains(u'0') ? QChar(u'0') : places.contains(u'?') ? QChar(u' ') : QChar();
    };
    QString shownTop = QString::number(over);
    QString shownBottom = QString::number(under);
    if (!padding(top).isNull())
        shownTop = shownTop.rightJustified(top.size(), padding(top));
    if (!bottom.at(0).isDigit() && !padding(bottom).isNull())
        shownBottom = shownBottom.leftJustified(bottom.size(), u' ');
    return shownTop + u'/' + shownBottom;
}

// Digits then a fraction ("# ?/?"): the whole number and the rest as a fraction; a fraction
// alone ("?/?") takes the whole value. A rest of nothing leaves the fraction's place blank.
std::optional<QString> ShowFraction(double value, const QList<Token>& tokens, qsizetype at) {
    qsizetype wholeAt = -1;
    for (qsizetype i = 0; i < at; ++i) {
        if (tokens.at(i).kind == Kind::Digits)
            wholeAt = i;
        else if (tokens.at(i).kind != Kind::Literal)
            return std::nullopt;
    }
    const QString pattern = tokens.at(at).text;
    double whole = wholeAt < 0 ? 0 : std::floor(value);
    auto [over, under] = NearestFraction(value - whole, pattern.mid(pattern.indexOf(u'/') + 1));
    if (wholeAt >= 0 && over == under) {
        whole += 1;
        over = 0;
    }
    QString shown;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens.at(i);
        if (token.kind == Kind::Literal) {
            shown += token.text;
        } else if (i == wholeAt) {
            const auto digits = ShowDigits(whole, token.text);
            if (!digits)
                return std::nullopt;
            shown += digits->isEmpty() && over == 0 ? QStringLiteral("0") : *digits;
        } else if (i == at) {
            shown += wholeAt >= 0 && over == 0 ? QString(token.text.size(), u' ')
                                               : FractionText(over, under, token.text);
        } else {
            return std::nullopt;
        }
    }
    return shown.trimmed();
}

std::optional<QString> ShowNumber(double value, const QList<Token>& tokens, bool withSign) {
    double scaled = value;
    for (const Token& token : tokens)
        scaled *= token.kind == Kind::Percent ? 100 : 1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens.at(i).kind == Kind::Fraction) {
            const auto shown = ShowFraction(std::abs(scaled), tokens, i);
            if (!shown)
                return std::nullopt;
            return withSign && scaled < 0 ? u'-' + *shown : *shown;
        }
    }
    QString shown;
    bool digits = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens.at(i);
        switch (token.kind) {
        case Kind::Literal:
            shown += token.text;
            break;
        case Kind::Percent:
            shown += u'%';
            break;
        case Kind::General:
            if (digits)
                return std::nullopt;
            digits = true;
            shown += CellText::Number(std::abs(scaled));
            break;
        case Kind::Digits: {
            if (digits)
                return std::nullopt;
            digits = true;
            const bool scientific =
                i + 1 < tokens.size() && tokens.at(i + 1).kind == Kind::Exponent;
            const auto text =
                scientific ? ShowScientific(std::abs(scaled), token.text, tokens.at(++i).text)
                           : ShowDigits(scaled, token.text);
            if (!text)
                return std::nullopt;
            shown += *text;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return withSign && scaled < 0 ? u'-' + shown : shown;
}

// Qt's short date of the system locale as a format code, the year in four digits.
QString SystemShortDate() {
    const QString qt = QLocale::system().dateFormat(QLocale::ShortFormat);
    QString code;
    for (qsizetype i = 0; i < qt.size();) {
        const QChar c = qt.at(i);
        if (c == u'\'') {
            const qsizetype end = qt.indexOf(u'\'', i + 1);
            code += u'"' + qt.mid(i + 1, end < 0 ? -1 : end - i - 1) + u'"';
            i = end < 0 ? qt.size() : end + 1;
        } else if (c == u'y') {
            const qsizetype run = RunOf(qt, i, u'y');
            code += QStringLiteral("yyyy");
            i += run;
        } else {
            code += c == u'M' ? QChar(u'm') : c;
            ++i;
        }
    }
    return code;
}

} // namespace

QString NumberFormat::BuiltIn(int id) {
    switch (id) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 12:
        return QStringLiteral("# ?/?");
    case 13:
        return QStringLiteral("# ??/??");
    case 14:
        return SystemShortDate();
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return SystemShortDate() + QStringLiteral(" h:mm");
    case 37:
        return QStringLiteral("#,##0 ;(#,##0)");
    case 38:
        return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39:
        return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40:
        return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mmss.0");
    case 48:
        return QStringLiteral("##0.0E+0");
    default:
        return {}; // General, and the ids whose form we do not render
    }
}

std::optional<QString> NumberFormat::Show(double value, const QString& code, bool date1904) {
    if (!std::isfinite(value))
        return std::nullopt;
    const QStringList sections = Sections(code);
    if (sections.size() > 4)
        return std::nullopt;
    qsizetype pick = 0;
    double shown = value;
    if (value < 0 && sections.size() >= 2) {
        pick = 1;
        shown = -value;
    } else if (value == 0 && sections.size() >= 3) {
        pick = 2;
    }
    const auto tokens = Tokens(sections.at(pick));
    if (!tokens)
        return std::nullopt;
    if (std::any_of(tokens->begin(), tokens->end(),
                    [](const Token& token) { return IsDateKind(token.kind); }))
        return ShowDate(shown, *tokens, date1904);
    return ShowNumber(shown, *tokens, pick == 0);
}

} // namespace Platform
