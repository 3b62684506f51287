/*
 * Runs each preview write on the global thread pool, numbered in the shared Turns. A write drops
 * itself once a newer one is numbered, and its callback is posted to the application object's
 * thread.
 */
#include "app/editor/PreviewWriter.h"

#include "foundation/TxtFile.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace Tavrel {

void PreviewWriter::Write(const QString& file, const QString& html, std::function<void()> written) {
    const quint64 turn = ++m_Turns->Latest;
    QThreadPool::globalInstance()->start([file, html, turn, turns = m_Turns,
                                          alive = std::weak_ptr<bool>(m_Alive),
                                          written = std::move(written)] {
        {
            const std::lock_guard<std::mutex> one(turns->Writing);
            if (turns->Latest != turn ||
                !Fundal::TxtFile().WriteByCharset(file, html, QStringLiteral("utf-8")))
                return;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [turn, turns, alive, written] {
                // Checked again here, because a newer Write may have come after this file was
                // written.
                if (!alive.expired() && turns->Latest == turn)
                    written();
            },
            Qt::QueuedConnection);
    });
}

} // namespace Tavrel
