#pragma once

#include <QString>

#include <functional>
#include <memory>

class QTextDocument;

namespace Lumitext {
class UniText;
}

namespace Tavrel {

// Reads the source box's text on a thread of its own, so that leaving a large edited body never
// stops the window: the box gives its document away and shows an empty one meanwhile.
class SourceRead {
public:
    explicit SourceRead(Lumitext::UniText& box) : m_Box(box) {}

    // done runs on the window's thread with the box's text, unless a later Start or a Stop came
    // first.
    void Start(std::function<void(const QString& text)> done);
    void Stop();
    bool Reading() const { return m_Document != nullptr; }
    // The text of the read under way, read here and now for a question that cannot wait.
    QString Text() const;

private:
    Lumitext::UniText& m_Box;
    // The document being read; whichever thread lets it go last deletes it.
    std::shared_ptr<const QTextDocument> m_Document;
    // The read under way; gone with this object, so a late one reaches no one.
    std::shared_ptr<quint64> m_Turn = std::make_shared<quint64>(0);
};

} // namespace Tavrel
