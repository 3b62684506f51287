/*
 * Prints an HTML document on a hidden view owned by an object that deletes itself once done. Start
 * builds the object, which loads the document. Loaded then either prints at once or, for a
 * document too large for one load, hands the text over the bridge, writes it into the empty page
 * and prints. The done callback is called at most once through Answer: on a failed load, an ended
 * render process, the timeout or the end of printing. Deletion waits while the view holds the
 * printer.
 */
#include "app/editor/DocumentPrint.h"

#include "app/editor/EditorPage.h"
#include "app/editor/EditorWebPage.h"
#include "app/editor/PageBridge.h"

#include <QPrinter>
#include <QTimer>
#include <QWebEngineView>

#include <utility>

namespace Tavrel {

namespace {

// How long loading and printing may take before the print counts as failed.
constexpr int kPrintTimeoutMs = 30000;

} // namespace

void DocumentPrint::Start(const QString& html, QWebEngineProfile* profile,
                          std::shared_ptr<QPrinter> printer, Printed done, QObject* owner) {
    auto* print = new DocumentPrint(profile, std::move(printer), std::move(done), owner);
    // Load returns text only for a document too large for one load; an empty m_Large tells Loaded
    // to print at once.
    print->m_Large = EditorPage::Load(print->m_View->page(), html);
}

DocumentPrint::DocumentPrint(QWebEngineProfile* profile, std::shared_ptr<QPrinter> printer,
                             Printed done, QObject* owner)
    : QObject(owner), m_View(new QWebEngineView), m_Printer(std::move(printer)),
      m_Done(std::move(done)) {
    auto* page = new EditorWebPage(profile, m_View);
    m_View->setPage(page);
    // The bridge runs its scripts through its own Call; the third, bool argument goes unused.
    m_Bridge = new PageBridge(
        m_View,
        [this](const QString& script, PageBridge::Answer answer, bool) {
            m_Bridge->Call(script, std::move(answer));
        },
        this);
    // Single-shot, so Loaded runs for the first finished load only.
    connect(page, &QWebEnginePage::loadFinished, this, &DocumentPrint::Loaded,
            Qt::SingleShotConnection);
    // A page that ends prints nothing; one that never answers fails in time. Once the view
    // has the printer, it is kept until the view has finished with it.
    const auto fail = [this] {
        Answer(false);
        if (!m_Printing)
            deleteLater();
    };
    connect(page, &QWebEnginePage::renderProcessTerminated, this, fail);
    // The timer has this as its context, so it is dropped once the print is deleted.
    QTimer::singleShot(kPrintTimeoutMs, this, fail);
}

DocumentPrint::~DocumentPrint() {
    delete m_View; // its page goes with it, before the profile
}

void DocumentPrint::Loaded(bool ok) {
    if (!ok) {
        Answer(false);
        return deleteLater();
    }
    if (m_Large.isEmpty())
        return PrintNow();
    const auto failed = [this] {
        Answer(false);
        deleteLater();
    };
    // std::exchange empties m_Large as its text is handed to the page.
    m_Bridge->Hand(std::exchange(m_Large, {}), [this, failed](const std::optional<QString>& given) {
        if (!given)
            return failed();
        m_Bridge->Call(EditorPage::WriteScript(*given),
                       [this, failed](const std::optional<QVariant>& written) {
                           if (written)
                               return PrintNow();
                           failed();
                       });
    });
}

void DocumentPrint::PrintNow() {
    connect(
        m_View, &QWebEngineView::printFinished, this,
        [this](bool printed) {
            Answer(printed);
            deleteLater();
        },
        Qt::SingleShotConnection);
    // Set before print starts, so a timeout or ended render process from here on answers false but
    // leaves deletion to printFinished.
    m_Printing = true;
    m_View->print(m_Printer.get());
}

void DocumentPrint::Answer(bool printed) {
    // Clearing m_Done keeps later outcomes silent: a timeout answers false, and a printFinished
    // that follows calls nothing.
    if (Printed done = std::exchange(m_Done, {}))
        done(printed);
}

} // namespace Tavrel
