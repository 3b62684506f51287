#pragma once

#include "app/editor/HtmlEditor.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

namespace Tavrel {

// The window's recent copy of the rich document, so a page whose render process ends loses at
// most the last seconds: the page hands its document over once it has rested a moment after
// changes, with the selection of that moment. A document given whole is its own copy.
class DocumentCopy : public QObject {
    Q_OBJECT

public:
    // The selection's start and end as the editor counts them.
    using Selection = std::pair<int, int>;
    struct Taken {
        QString Html;
        Selection Caret;
    };
    using Reader = std::function<void(std::function<void(const std::optional<Taken>&)> done)>;

    DocumentCopy(Reader read, QObject* parent = nullptr);

    // The document changed: a copy is taken once it rests.
    void Changed();
    // The document is replaced by html, with the selection at caret when known.
    void Loaded(const QString& html, std::optional<Selection> caret = std::nullopt);

    QString Html() const { return m_Html; }
    // Where the selection was in the copy; none in a document given whole.
    std::optional<Selection> Caret() const { return m_Caret; }
    // Whether the document changed after the copy was taken, and for how many seconds it may
    // have changed since.
    bool Behind() const { return m_Changes != m_Copied; }
    int SecondsBehind() const;

private:
    void Take();

    Reader m_Read;
    QTimer m_Rest;
    QString m_Html;
    std::optional<Selection> m_Caret;
    // Changes counted, and the count the copy holds.
    quint64 m_Changes = 0;
    quint64 m_Copied = 0;
    bool m_Reading = false;
    // Since the moment the copy was asked for.
    QElapsedTimer m_Taken;
};

} // namespace Tavrel
