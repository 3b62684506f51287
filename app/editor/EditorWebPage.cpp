#include "app/editor/EditorWebPage.h"

#include <QWebEngineSettings>

namespace Tavrel {

EditorWebPage::EditorWebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    // Edit > Paste runs the page's own paste from our script, in turn with our other calls;
    // the page's own scripts stay off, so only ours can.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    settings()->setAttribute(QWebEngineSettings::JavascriptCanPaste, true);
}

void EditorWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message,
                                             int, const QString&) {
    if (message == PasteUnreadLine)
        Q_EMIT PasteUnread();
}

} // namespace Tavrel
