#pragma once

#include <QString>

namespace Fundal {

// Line files (ANSI text, CR LF after every line) and whole texts in a named character set.
// Rewrites go to a new file beside the target that then replaces it, so a reader never sees a
// half-written file and a failed rewrite leaves the old one as it was. Members that write give
// True when the file was written.
class TxtFile {
public:
    bool AppendLine(const QString& FileName, const QString& Content) const;
    // Head and Content as one line, never joined as text: Content may be a whole recipient list.
    bool AppendLine(const QString& FileName, QStringView Head, QStringView Content) const;
    QString ReadLastLine(const QString& FileName) const;
    qint32 GetLineQty(const QString& FileName) const;
    bool DeleteLine(const QString& FileName, const QString& Content,
                    const QString& Separator = QString(), qint16 FieldNo = 0) const;
    bool ModifyLine(const QString& FileName, const QString& OldString, const QString& NewString,
                    const QString& Separator = QString(), qint16 FieldNo = 0) const;
    bool FindLine(const QString& FileName, const QString& Line) const;
    qint32 GetLineNoByFind(const QString& FileName, const QString& FindString,
                           bool MatchCase = true) const;
    QString GetLineStrByFind(const QString& FileName, const QString& FindString,
                             bool MatchCase = true) const;
    bool WriteByCharset(const QString& FileName, const QString& Content,
                        const QString& CharSet = QStringLiteral("utf-8")) const;
    QString ReadByCharset(const QString& FileName,
                          const QString& CharSet = QStringLiteral("utf-8")) const;
    QString AutoRead(const QString& FileName) const;
    // "Unicode", "UnicodeBigEndian", "UTF-8" or "ANSI".
    QString GetEncoding(const QString& FileName) const;
};

} // namespace Fundal
