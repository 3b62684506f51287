#pragma once

#include <QLatin1StringView>
#include <QWebEnginePage>

namespace Tavrel {

// The rich editor's page: page scripts off, local files readable. Our scripts tell the window
// what it cannot see otherwise by a console line of their own; the page's own scripts are off,
// so no document can.
class EditorWebPage : public QWebEnginePage {
    Q_OBJECT

public:
    EditorWebPage(QWebEngineProfile* profile, QObject* parent);

    // A paste whose clipboard offered text that it did not hand over (its program did not answer
    // in time): nothing was pasted.
    static constexpr QLatin1StringView PasteUnreadLine{"corvimo-editor: paste unread"};

Q_SIGNALS:
    void PasteUnread();

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceID) override;
};

} // namespace Tavrel
