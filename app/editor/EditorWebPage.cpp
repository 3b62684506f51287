#include "app/editor/EditorWebPage.h"

namespace Tavrel {

void EditorWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message,
                                             int, const QString&) {
    if (message == PasteUnreadLine)
        Q_EMIT PasteUnread();
}

} // namespace Tavrel
