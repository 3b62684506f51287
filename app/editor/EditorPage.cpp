#include "app/editor/EditorPage.h"
#include "app/editor/EditorWebPage.h"

#include "smtp/PictureSource.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace Tavrel {

EditorPage::EditorPage(QObject* parent)
    : QObject(parent), m_Profile(new QWebEngineProfile(this)), // no storage name: off the record
      m_Page(new EditorWebPage(m_Profile, this)) {
    connect(m_Page, &QWebEnginePage::loadFinished, this, [this] { m_Loaded = true; });
    m_Page->setHtml(EmptyDocument, Qpx::PictureSource::PageBase());
}

EditorPage::~EditorPage() {
    delete m_Page; // a profile goes after its pages
    delete m_Profile;
}

namespace {

// setHtml refuses documents over 2 MB.
constexpr qsizetype kSetHtmlLimit = 2 * 1024 * 1024 - 4096;

} // namespace

// The empty page on the same base takes the large document, so its relative references resolve
// as a small document's do.
QString EditorPage::Load(QWebEnginePage* page, const QString& html) {
    const bool whole = html.toUtf8().size() <= kSetHtmlLimit;
    page->setHtml(whole ? html : QStringLiteral("<html><body></body></html>"),
                  Qpx::PictureSource::PageBase());
    return whole ? QString() : html;
}

QString EditorPage::WriteScript(const QString& given) {
    return QStringLiteral("(function (v) { document.open(); document.write(v); document.close();"
                          " return true; })(%1)")
        .arg(given);
}

void EditorPage::MoveInto(QObject* owner, QWebEngineView* view) {
    disconnect(m_Page, nullptr, this, nullptr);
    m_Profile->setParent(owner);
    m_Page->setParent(view);
    view->setPage(m_Page);
    m_Page = nullptr;
    m_Profile = nullptr;
}

} // namespace Tavrel
