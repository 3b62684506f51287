#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace Tavrel {

// Writes the preview file on a thread of its own, so that a large body never stops the
// window; of writes asked for in a row only the latest is made and shown.
class PreviewWriter {
public:
    // written runs on the window's thread once the file holds html, unless a later Write
    // came first; it does not run when the file could not be written.
    void Write(const QString& file, const QString& html, std::function<void()> written);

private:
    struct Turns {
        std::atomic<quint64> Latest = 0;
        // One write of the file at a time, so an older one never lands over a newer one.
        std::mutex Writing;
    };
    std::shared_ptr<Turns> m_Turns = std::make_shared<Turns>();
    // Gone with this object, so a late write reaches no one.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

} // namespace Tavrel
