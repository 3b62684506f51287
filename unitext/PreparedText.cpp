#include "unitext/PreparedText.h"

#include "unitext/CrLfText.h"
#include "unitext/LongLines.h"

#include <QPlainTextDocumentLayout>
#include <QTextDocument>
#include <QThread>

namespace Lumitext {

std::unique_ptr<QTextDocument> PreparedText::Make(const QString& text, const Style& style,
                                                  QThread* home) {
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(style.Font);
    document->setDefaultTextOption(style.Option);
    LongLines::Fill(*document, CrLfText::ToEditor(text));
    document->setModified(false); // text set by code is no edit
    // The layout after the text, so no line is laid out here; the box lays out what it shows.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    document->moveToThread(home);
    return document;
}

QString PreparedText::Text(const QTextDocument& document) {
    return CrLfText::ToInterface(LongLines::Raw(document));
}

} // namespace Lumitext
