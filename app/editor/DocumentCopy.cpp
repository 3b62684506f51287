#include "app/editor/DocumentCopy.h"

#include <cmath>

namespace Tavrel {

namespace {

// How long the document rests before the page hands it over, and the oldest a copy gets while
// the user goes on typing without a rest.
constexpr int kRestMs = 1000;
constexpr int kOldestMs = 5000;

} // namespace

DocumentCopy::DocumentCopy(Reader read, QObject* parent)
    : QObject(parent), m_Read(std::move(read)) {
    m_Rest.setSingleShot(true);
    m_Rest.setInterval(kRestMs);
    connect(&m_Rest, &QTimer::timeout, this, &DocumentCopy::Take);
    m_Taken.start();
}

void DocumentCopy::Changed() {
    ++m_Changes;
    m_Rest.start(m_Taken.elapsed() > kOldestMs ? 0 : kRestMs);
}

void DocumentCopy::Loaded(const QString& html, std::optional<Selection> caret) {
    m_Html = html;
    m_Caret = caret;
    m_Copied = ++m_Changes;
    m_Taken.start();
    m_Rest.stop();
}

int DocumentCopy::SecondsBehind() const {
    return Behind() ? std::max(1, int(std::ceil(m_Taken.elapsed() / 1000.0))) : 0;
}

// One read at a time; changes made while it runs are taken by the next.
void DocumentCopy::Take() {
    if (m_Reading)
        return;
    m_Reading = true;
    const quint64 changes = m_Changes;
    auto asked = std::make_shared<QElapsedTimer>();
    asked->start();
    m_Read([this, changes, asked](const std::optional<Taken>& taken) {
        m_Reading = false;
        // A document loaded meanwhile is newer than what was read.
        if (!taken || changes < m_Copied)
            return;
        m_Html = taken->Html;
        m_Caret = taken->Caret;
        m_Copied = changes;
        m_Taken = *asked;
        if (Behind())
            m_Rest.start();
    });
}

} // namespace Tavrel
