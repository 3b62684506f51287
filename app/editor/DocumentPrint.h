#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QWebEngineProfile;
class QWebEngineView;

namespace Tavrel {

class PageBridge;

// Prints a rich document on a hidden page of its own, in a render process apart from the
// editor's: Qt WebEngine ends the whole program when a page's render process ends while that
// page prints, and the editor's page may end at any moment.
class DocumentPrint : public QObject {
    Q_OBJECT

public:
    using Printed = std::function<void(bool printed)>;

    // done is answered once; the printer stays until the page has finished with it. The print
    // goes with owner, which must go before profile.
    static void Start(const QString& html, QWebEngineProfile* profile,
                      std::shared_ptr<QPrinter> printer, Printed done, QObject* owner);
    ~DocumentPrint() override;

private:
    DocumentPrint(QWebEngineProfile* profile, std::shared_ptr<QPrinter> printer, Printed done,
                  QObject* owner);
    void Loaded(bool ok);
    void PrintNow();
    void Answer(bool printed);

    QWebEngineView* m_View;
    PageBridge* m_Bridge;
    std::shared_ptr<QPrinter> m_Printer;
    Printed m_Done;
    bool m_Printing = false;
    // A document too large for one load, written into the empty page once it shows.
    QString m_Large;
};

} // namespace Tavrel
