#pragma once

#include <QLatin1StringView>
#include <QObject>
#include <QString>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace Tavrel {

// The rich editor's page: an off-the-record profile of its own, page scripts off, local files
// readable, an empty document loading. Made ahead, while the splash shows, it spares the editor
// WebEngine's start and the first load.
class EditorPage : public QObject {
    Q_OBJECT

public:
    explicit EditorPage(QObject* parent = nullptr);

    // The document a page shows before it is given one.
    static constexpr QLatin1StringView EmptyDocument{"<html><head></head><body></body></html>"};
    ~EditorPage() override;

    // Loads html into page on the pictures' base. A document too large for one load comes
    // back, to be written into the empty page shown meanwhile (WriteScript); else nothing.
    static QString Load(QWebEnginePage* page, const QString& html);
    // A script that writes the document an expression gives into the empty page.
    static QString WriteScript(const QString& given);

    QWebEnginePage* Page() const { return m_Page; }
    bool Loaded() const { return m_Loaded; }
    // The profile goes to owner and the page to view; this keeps neither.
    void MoveInto(QObject* owner, QWebEngineView* view);

private:
    QWebEngineProfile* m_Profile;
    QWebEnginePage* m_Page;
    bool m_Loaded = false;
};

} // namespace Tavrel
