/*
 * Encodes a WorkbookReader's names and rows into the byte layout the reader program writes, and
 * decodes that layout with a bounds check before every read. Packer gathers little-endian counts
 * and length-prefixed UTF-8 into a buffer that reaches the device in chunks of about a mebibyte.
 * Unpacker walks a byte view and fails rather than read past its end. Write and Read must agree on
 * the order: begin mark, name count, names, then for each sheet one of three marks with its data,
 * then the end mark.
 */
#include "platform/workbook/WorkbookTransfer.h"

#include <QtEndian>

namespace Platform {

namespace {

constexpr QByteArrayView BeginMark = "CWB2";
constexpr QByteArrayView EndMark = "END!";
// The Packer's buffer is reserved a little past this size, so a row that pushes it over the size
// needs no new allocation.
constexpr qsizetype ChunkBytes = 1 << 20;

class Packer {
public:
    explicit Packer(QIODevice& out) : out_(out) { buffer_.reserve(ChunkBytes + 4096); }

    void Count(quint32 value) {
        // Counts are written little-endian, the order that Unpacker::Count reads them in.
        const quint32 little = qToLittleEndian(value);
        buffer_.append(reinterpret_cast<const char*>(&little), sizeof little);
    }
    void Text(const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        Count(static_cast<quint32>(utf8.size()));
        buffer_.append(utf8);
    }
    void Raw(QByteArrayView bytes) { buffer_.append(bytes); }
    // Hands the buffer on once it is large; at the end, whatever is left.
    bool Flush(bool last = false) {
        // Below ChunkBytes nothing is written, so a small book reaches the device only in the
        // final Flush.
        if (!last && buffer_.size() < ChunkBytes)
            return true;
        const bool written = out_.write(buffer_) == buffer_.size();
        // resize(0) rather than clear, so the reserved capacity stays.
        buffer_.resize(0); // keeps the room for the next chunk
        return written;
    }

private:
    QIODevice& out_;
    QByteArray buffer_;
};

class Unpacker {
public:
    explicit Unpacker(QByteArrayView bytes) : bytes_(bytes) {}

    bool Count(quint32& value) {
        if (Left() < qsizetype(sizeof value))
            return false;
        value = qFromLittleEndian<quint32>(bytes_.data() + at_);
        at_ += sizeof value;
        return true;
    }
    bool Text(QString& text) {
        quint32 size = 0;
        // The length is checked against the bytes left, so a damaged length never slices past the
        // end.
        if (!Count(size) || size > quint64(Left()))
            return false;
        text = QString::fromUtf8(bytes_.sliced(at_, size));
        at_ += size;
        return true;
    }
    bool Mark(QByteArrayView mark) {
        // A mark that does not match leaves the position as it is, so Read can try one mark after
        // another.
        if (Left() < mark.size() || bytes_.sliced(at_, mark.size()) != mark)
            return false;
        at_ += mark.size();
        return true;
    }
    qsizetype Left() const { return bytes_.size() - at_; }

private:
    QByteArrayView bytes_;
    qsizetype at_ = 0;
};

constexpr QByteArrayView Readable = "R";
constexpr QByteArrayView Unreadable = "U";
constexpr QByteArrayView Alike = "S"; // the rows of an earlier sheet

} // namespace

bool WorkbookTransfer::Write(QIODevice& out, const WorkbookReader& book) {
    Packer packer(out);
    const QStringList names = book.SheetNames();
    packer.Raw(BeginMark);
    packer.Count(static_cast<quint32>(names.size()));
    for (const QString& name : names)
        packer.Text(name);
    for (int i = 0; i < names.size(); ++i) {
        const int alike = book.FirstAlike(i);
        // Only an earlier sheet may be referred to, so Read always has that sheet's rows already.
        if (alike >= 0 && alike < i) {
            packer.Raw(Alike);
            packer.Count(static_cast<quint32>(alike));
            continue;
        }
        const auto sheet = book.Rows(i);
        packer.Raw(sheet ? Readable : Unreadable);
        if (!sheet)
            continue;
        packer.Count(static_cast<quint32>(sheet->size()));
        for (const SheetRow& row : *sheet) {
            packer.Text(row.A);
            packer.Text(row.B);
            // After a failed write the output never gets its end mark, so Read rejects whatever
            // did arrive.
            if (!packer.Flush())
                return false;
        }
    }
    packer.Raw(EndMark);
    return packer.Flush(true);
}

std::optional<WorkbookTransfer::Book> WorkbookTransfer::Read(const QByteArray& bytes) {
    Unpacker in(bytes);
    quint32 count = 0;
    // Every name takes at least its length: a count beyond what is left is a damaged answer,
    // not a reason to reserve memory. The same for rows, of two lengths each.
    if (!in.Mark(BeginMark) || !in.Count(count) || count > quint64(in.Left()) / 4)
        return std::nullopt;
    Book book;
    book.Names.resize(count);
    for (QString& name : book.Names) {
        if (!in.Text(name))
            return std::nullopt;
    }
    for (quint32 i = 0; i < count; ++i) {
        if (in.Mark(Unreadable)) {
            book.Sheets.append(std::nullopt);
            continue;
        }
        if (in.Mark(Alike)) {
            quint32 alike = 0;
            // A reference to this sheet or a later one does not add up and rejects the whole
            // answer.
            if (!in.Count(alike) || alike >= i)
                return std::nullopt;
            auto rows = book.Sheets.at(alike); // shared, not copied
            book.Sheets.append(std::move(rows));
            continue;
        }
        quint32 rows = 0;
        // Each row takes at least two 4-byte lengths, so a row count above Left/8 cannot be real;
        // for example, 80 bytes left allow at most 10 rows.
        if (!in.Mark(Readable) || !in.Count(rows) || rows > quint64(in.Left()) / 8)
            return std::nullopt;
        QList<SheetRow> sheet(rows);
        for (SheetRow& row : sheet) {
            if (!in.Text(row.A) || !in.Text(row.B))
                return std::nullopt;
        }
        book.Sheets.append(std::move(sheet));
    }
    // Bytes after the end mark also reject the answer.
    if (!in.Mark(EndMark) || in.Left() != 0)
        return std::nullopt;
    return book;
}

} // namespace Platform
