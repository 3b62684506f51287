#include "app/shell/BodyReads.h"

#include "app/editor/HtmlEditor.h"

#include <utility>
#include <vector>

namespace Tavrel {

namespace {

// A page that works answers now and then, even on megabytes under load; one that has said
// nothing for this long while a command waits has dropped what it was asked.
constexpr qint64 kSilentMs = 90000;
// A command held longer than this is said in the status line.
constexpr qint64 kBusyMs = 500;

} // namespace

BodyReads::BodyReads(const HtmlEditor& editor, Notices notices, QObject* parent)
    : QObject(parent), m_Editor(editor), m_Notices(std::move(notices)) {
    m_Clock.start();
    // Often enough that the word shows half a second into a wait and stays over hover hints.
    m_Watch.setInterval(100);
    connect(&m_Watch, &QTimer::timeout, this, &BodyReads::Look);
}

void BodyReads::Begin(quint64 read, std::function<void()> unanswered) {
    m_Reads[read] = Read{m_Clock.elapsed(), std::move(unanswered)};
    if (!m_Watch.isActive())
        m_Watch.start();
}

bool BodyReads::End(quint64 read) {
    if (m_Reads.erase(read) == 0)
        return false;
    Settle();
    return true;
}

void BodyReads::Look() {
    qint64 oldest = m_Clock.elapsed();
    for (const auto& [read, waiting] : m_Reads)
        oldest = std::min(oldest, waiting.Since);
    const qint64 waited = m_Clock.elapsed() - oldest;
    if (waited > kSilentMs && !m_Editor.AnsweredWithin(kSilentMs)) {
        std::vector<std::function<void()>> ended;
        for (auto& [read, waiting] : std::exchange(m_Reads, {}))
            ended.push_back(std::move(waiting.Unanswered));
        Settle();
        for (const auto& unanswered : ended)
            unanswered();
        return;
    }
    if (waited >= kBusyMs)
        m_Notices.Busy();
}

void BodyReads::Settle() {
    if (!m_Reads.empty())
        return;
    m_Watch.stop();
    m_Notices.Over();
}

} // namespace Tavrel
