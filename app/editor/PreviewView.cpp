/*
 * Builds the preview's web view and loads it: InHost sets up a view inside the host with its own
 * page, profile and layout, and Show points that view at a local file.
 */
#include "app/editor/PreviewView.h"

#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace Tavrel {

QWebEngineView* PreviewView::InHost(QWidget* host) {
    auto* view = new QWebEngineView(host);
    // No storage name: off the record. The view, made first, goes first with its page.
    auto* profile = new QWebEngineProfile(host);
    auto* page = new QWebEnginePage(profile, view);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    // Show loads pages from local files, and this setting lets such a page reach other file URLs.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    view->setPage(page);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    view->load(QUrl(QStringLiteral("about:blank")));
    return view;
}

void PreviewView::Show(QWebEngineView* view, const QString& file) {
    view->load(QUrl::fromLocalFile(file));
}

} // namespace Tavrel
