#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Fundal {

// The lines of an ANSI line file. A line ends at CR LF, LF or a lone CR, so files written by
// other tools read the same; this system writes CR LF after every line.
class LineFile {
public:
    // The lines without their ends; a line end after the last line starts no line of its own.
    static QStringList Split(const QString& text);
    // The number of line ends plus one; 0 for the empty text.
    static qint32 PieceCount(const QString& text);

    // The whole text of a line file; nothing when it cannot be opened, is refused by
    // Platform::StoredFile or holds a line longer than Platform::TextLimit::MaxLineBytes (a
    // refusal goes to standard error).
    static std::optional<QString> Read(const QString& fileName);
    // The same for bytes already read from fileName.
    static std::optional<QString> Decode(const QString& fileName, const QByteArray& bytes);

    // What an edit is given: the lines, and the piece count of the file as it was read.
    using LinesEdit = std::function<bool(QStringList& lines, qint32 pieceCount)>;
    // Reads the file under its folder's lock, lets edit change the lines and writes them back
    // in one atomic replacement. A missing file is an error unless createMissing, when it
    // reads as no lines; so is a line above the limit, read or to be written. False when reading or
    // writing failed or edit gave False; the file is then unchanged.
    static bool Edit(const QString& fileName, const LinesEdit& edit, bool createMissing = false);
    // The same edit as a step of a file group (Platform::AtomicFileGroup::Update).
    static std::function<std::optional<QByteArray>(const std::optional<QByteArray>&)>
    Editing(const QString& fileName, const LinesEdit& edit, bool createMissing = false);
};

} // namespace Fundal
