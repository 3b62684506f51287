/*
 * Takes the box's document away, extracts its text on a pool thread and delivers it through a
 * queued call on the application object. A shared turn counter drops any result that a later Start
 * or a Stop has overtaken, and m_Document keeps the document alive so that Text can answer at
 * once.
 */
#include "app/editor/SourceRead.h"

#include "unitext/PreparedText.h"
#include "unitext/UniText.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <QThreadPool>

namespace Tavrel {

void SourceRead::Start(std::function<void(const QString& text)> done) {
    const quint64 turn = ++*m_Turn;
    std::shared_ptr<const QTextDocument> document = m_Box.GiveDocument();
    // When the box has no document to give, it is read at once on this thread, before Start
    // returns.
    if (!document) {
        m_Document.reset();
        return done(m_Box.Text());
    }
    m_Document = document;
    QThreadPool::globalInstance()->start(
        [this, document, turn, done = std::move(done), alive = std::weak_ptr<quint64>(m_Turn)] {
            auto text = std::make_shared<const QString>(Lumitext::PreparedText::Text(*document));
            QCoreApplication* app = QCoreApplication::instance();
            if (!app) // the program has ended meanwhile
                return;
            QMetaObject::invokeMethod(
                app,
                [this, text, turn, done, alive] {
                    const auto live = alive.lock();
                    if (!live || *live != turn)
                        return;
                    // Cleared before done runs, so Reading is already false inside done.
                    m_Document.reset();
                    done(*text);
                },
                Qt::QueuedConnection);
        });
}

void SourceRead::Stop() {
    ++*m_Turn;
    m_Document.reset();
}

QString SourceRead::Text() const {
    return m_Document ? Lumitext::PreparedText::Text(*m_Document) : QString();
}

} // namespace Tavrel
