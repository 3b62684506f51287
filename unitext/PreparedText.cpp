#include "unitext/PreparedText.h"

#include "unitext/CrLfText.h"
#include "unitext/LongLines.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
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
    // The box clears every block's layout object when it takes the document: made here, as
    // making a hundred thousand of them there stops the window.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        block.layout();
    document->moveToThread(home);
    return document;
}

QString PreparedText::Text(const QTextDocument& document) {
    return CrLfText::ToInterface(LongLines::Raw(document));
}

} // namespace Lumitext
