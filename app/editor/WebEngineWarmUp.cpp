#include "app/editor/WebEngineWarmUp.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace Tavrel {

WebEngineWarmUp::WebEngineWarmUp(QObject* parent)
    : QObject(parent), m_Profile(new QWebEngineProfile(this)), // off the record, as the editor's
      m_Page(new QWebEnginePage(m_Profile, this)) {
    m_Page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    m_Page->setHtml(QStringLiteral("<html><head></head><body></body></html>"),
                    QUrl(QStringLiteral("file:///")));
}

WebEngineWarmUp::~WebEngineWarmUp() {
    delete m_Page; // a profile goes after its pages
    delete m_Profile;
}

} // namespace Tavrel
