#pragma once

#include <QString>

class QWebEngineView;
class QWidget;

namespace Tavrel {

// The Preview view of a rich body: a page without scripts, blank until it shows a file.
class PreviewView {
public:
    // A view that fills host.
    static QWebEngineView* InHost(QWidget* host);
    static void Show(QWebEngineView* view, const QString& file);
};

} // namespace Tavrel
