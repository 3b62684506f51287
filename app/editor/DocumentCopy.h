#pragma once

#include "app/editor/HtmlEditor.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace Tavrel {

// The window's recent copy of the rich document, so a page whose render process ends loses at
// most the last seconds: the page hands its document over once it has rested a moment after
// changes. A document given whole is its own copy.
class DocumentCopy : public QObject {
    Q_OBJECT

public:
    using Reader = std::function<void(HtmlEditor::DocumentRead done)>;

    DocumentCopy(Reader read, QObject* parent = nullptr);

    // The document changed: a copy is taken once it rests.
    void Changed();
    // The document is replaced by html.
    void Loaded(const QString& html);

    QString Html() const { return m_Html; }
    // Whether the document changed after the copy was taken, and for how many seconds it may
    // have changed since.
    bool Behind() const { return m_Changes != m_Copied; }
    int SecondsBehind() const;

private:
    void Take();

    Reader m_Read;
    QTimer m_Rest;
    QString m_Html;
    // Changes counted, and the count the copy holds.
    quint64 m_Changes = 0;
    quint64 m_Copied = 0;
    bool m_Reading = false;
    // Since the moment the copy was asked for.
    QElapsedTimer m_Taken;
};

} // namespace Tavrel
