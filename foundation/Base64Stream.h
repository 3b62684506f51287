#pragma once

#include <QtEndian>
#include <QtGlobal>

#include <array>
#include <cstring>

namespace Fundal {

// Base64 of bytes handed over in pieces of any size, written as 8-bit or UTF-16 characters
// into space sized in advance. A text longer than one line of 76 characters has CR LF after
// every complete line; a text of one line has none.
class Base64Stream {
public:
    static constexpr qsizetype LineLength = 76;
    static constexpr qsizetype LineBytes = 57; // the bytes of one full line

    // The length of the text of the given number of bytes, line ends included.
    static constexpr qint64 Length(qint64 bytes) {
        const qint64 chars = (bytes + 2) / 3 * 4;
        return chars + (chars > LineLength ? chars / LineLength * 2 : 0);
    }
    // Room enough for what Add writes for size bytes, or Finish (size 0), whatever came before.
    static constexpr qsizetype Room(qsizetype size) {
        const qsizetype chars = (size / 3 + 2) * 4;
        return chars + (chars / LineLength + 1) * 2;
    }

    // breakLines: whether the whole text is longer than one line, that is more than 57 bytes.
    explicit Base64Stream(bool breakLines) : breakLines_(breakLines) {}

    // Writes every whole group of three at out and keeps the rest for the next piece; gives the
    // end of what it wrote.
    template <typename Char> Char* Add(const uchar* data, qsizetype size, Char* out) {
        while (carried_ > 0 && carried_ < 3 && size > 0) {
            carry_[carried_++] = *data++;
            --size;
        }
        if (carried_ == 3) {
            out = Groups(carry_, 1, out);
            carried_ = 0;
        }
        const qsizetype groups = size / 3;
        out = Groups(data, groups, out);
        for (qsizetype i = groups * 3; i < size; ++i)
            carry_[carried_++] = data[i];
        return out;
    }

    // Writes the last, padded group; gives the end of the text.
    template <typename Char> Char* Finish(Char* out) {
        if (carried_ == 0)
            return out;
        const quint32 v = (carry_[0] << 16) | (carried_ == 2 ? carry_[1] << 8 : 0);
        out = PutGroup(v, out);
        out[-1] = Char('=');
        if (carried_ == 1)
            out[-2] = Char('=');
        carried_ = 0;
        column_ += 4;
        return EndLineIfFull(out);
    }

private:
    // The two characters of every 12 bits, so that a group of three bytes takes two look-ups.
    template <typename Char> using Pair = std::array<Char, 2>;
    template <typename Char> static constexpr std::array<Pair<Char>, 4096> MakePairs() {
        constexpr char alphabet[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::array<Pair<Char>, 4096> table{};
        for (int i = 0; i < 4096; ++i)
            table[i] = {Char(alphabet[i >> 6]), Char(alphabet[i & 63])};
        return table;
    }
    template <typename Char>
    static constexpr std::array<Pair<Char>, 4096> Pairs = MakePairs<Char>();

    template <typename Char> static Char* PutGroup(quint32 v, Char* out) {
        std::memcpy(out, Pairs<Char>[v >> 12].data(), sizeof(Pair<Char>));
        std::memcpy(out + 2, Pairs<Char>[v & 4095].data(), sizeof(Pair<Char>));
        return out + 4;
    }

    template <typename Char> static Char* PutGroups(const uchar* data, qsizetype n, Char* out) {
        for (qsizetype g = 0; g < n; ++g, data += 3)
            out = PutGroup((data[0] << 16) | (data[1] << 8) | data[2], out);
        return out;
    }

    // A full line of 57 bytes and its CR LF: six bytes, two groups, per load while the line
    // holds eight to load.
    template <typename Char> static Char* PutLine(const uchar* data, Char* out) {
        for (int pair = 0; pair < 9; ++pair, data += 6, out += 8) {
            quint64 x;
            std::memcpy(&x, data, sizeof x);
            x = qFromBigEndian(x);
            Char chars[8];
            PutGroup(static_cast<quint32>(x >> 40), chars);
            PutGroup(static_cast<quint32>(x >> 16) & 0xFFFFFF, chars + 4);
            std::memcpy(out, chars, sizeof chars);
        }
        out = PutGroups(data, 1, out);
        out[0] = Char('\r');
        out[1] = Char('\n');
        return out + 2;
    }

    template <typename Char> Char* EndLineIfFull(Char* out) {
        if (!breakLines_ || column_ < LineLength)
            return out;
        column_ = 0;
        out[0] = Char('\r');
        out[1] = Char('\n');
        return out + 2;
    }

    // Whole groups, lines broken where they fill; a line holds 19 groups, so none straddles
    // a line end.
    template <typename Char> Char* Groups(const uchar* data, qsizetype groups, Char* out) {
        if (!breakLines_)
            return PutGroups(data, groups, out);
        while (groups > 0) {
            if (column_ == 0 && groups >= LineLength / 4) {
                out = PutLine(data, out);
                data += LineBytes;
                groups -= LineLength / 4;
                continue;
            }
            const qsizetype n = qMin(groups, (LineLength - column_) / 4);
            out = PutGroups(data, n, out);
            data += n * 3;
            groups -= n;
            column_ += n * 4;
            out = EndLineIfFull(out);
        }
        return out;
    }

    bool breakLines_;
    qsizetype column_ = 0;
    uchar carry_[3] = {};
    int carried_ = 0;
};

} // namespace Fundal
