#pragma once

#include <QFont>
#include <QString>
#include <QTextOption>

#include <memory>

class QTextDocument;
class QThread;

namespace Lumitext {

// A multi-line box's text made into its document on another thread: laying out megabytes
// of text stops the window's thread. Made from the box's style on any thread, then handed to
// the box on the window's thread.
class PreparedText {
public:
    struct Style {
        QFont Font;
        QTextOption Option;
    };

    // text with CR LF line ends, as the box's Text takes it; the document ends up owned by
    // the thread home.
    static std::unique_ptr<QTextDocument> Make(const QString& text, const Style& style,
                                               QThread* home);
    // The text of a box's document, as the box's Text gives it; on any thread while no other
    // changes the document.
    static QString Text(const QTextDocument& document);
};

} // namespace Lumitext
