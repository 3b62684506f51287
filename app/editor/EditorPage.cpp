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

void EditorPage::MoveInto(QObject* owner, QWebEngineView* view) {
    disconnect(m_Page, nullptr, this, nullptr);
    m_Profile->setParent(owner);
    m_Page->setParent(view);
    view->setPage(m_Page);
    m_Page = nullptr;
    m_Profile = nullptr;
}

} // namespace Tavrel
