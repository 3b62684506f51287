/*
 * Builds the box's document on a pool thread and returns it through a queued call on the
 * application object. A turn counter behind a weak pointer lets a later Start or a Stop cancel an
 * earlier fill, and a result that arrives after the object is gone is dropped.
 */
#include "app/editor/SourceFill.h"

#include "unitext/PreparedText.h"
#include "unitext/UniText.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>

namespace Tavrel {

void SourceFill::Start(const QString& text, std::function<void()> shown) {
    const quint64 turn = ++*m_Turn;
    const auto style = m_Box.PreparedStyle();
    // Without a prepared style, the text goes in directly and shown runs before Start returns.
    if (!style) {
        m_Box.Text(text);
        m_Filling = false;
        return shown();
    }
    m_Filling = true;
    QThreadPool::globalInstance()->start([this, text, style = *style, turn,
                                          home = QThread::currentThread(), shown = std::move(shown),
                                          alive = std::weak_ptr<quint64>(m_Turn)] {
        // Handed over whole: the window's thread is the document's from here, and deletes it.
        auto made = std::make_shared<std::unique_ptr<QTextDocument>>(
            Lumitext::PreparedText::Make(text, style, home));
        // The program may have ended meanwhile.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [this, text, turn, shown, alive, made = std::move(made)] {
                const auto live = alive.lock();
                if (!live || *live != turn)
                    return;
                m_Filling = false;
                // If the box refuses the prepared document, the plain text is set on this thread
                // instead.
                if (!m_Box.TakePrepared(*made))
                    m_Box.Text(text);
                shown();
            },
            Qt::QueuedConnection);
    });
}

void SourceFill::Stop() {
    ++*m_Turn;
    m_Filling = false;
}

} // namespace Tavrel
