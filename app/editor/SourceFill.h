#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace Lumitext {
class UniText;
}

namespace Tavrel {

// Fills the source box with a text made into its document on a thread of its own, so that a
// large body never stops the window; the box shows it once made.
class SourceFill {
public:
    explicit SourceFill(Lumitext::UniText& box) : m_Box(box) {}

    // shown runs on the window's thread once the box shows text, unless a later Start or a
    // Stop came first.
    void Start(const QString& text, std::function<void()> shown);
    void Stop();
    bool Filling() const { return m_Filling; }

private:
    Lumitext::UniText& m_Box;
    bool m_Filling = false;
    // The fill under way; gone with this object, so a late one reaches no one.
    std::shared_ptr<quint64> m_Turn = std::make_shared<quint64>(0);
};

} // namespace Tavrel
