#pragma once

#include "platform/text/LineReader.h"

#include <QString>

namespace Fundal {

// An ANSI text file opened for reading.
class TextStream {
public:
    explicit TextStream(QString text);

    // The whole remaining text.
    QString ReadAll();
    // The next line without its line end (CR LF, LF or a lone CR).
    QString ReadLine();
    bool AtEndOfStream() const;
    void Close();

private:
    QString text_;
    Platform::LineReader<QStringView> lines_;
};

} // namespace Fundal
