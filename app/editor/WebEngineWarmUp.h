#pragma once

#include <QObject>

class QWebEnginePage;
class QWebEngineProfile;

namespace Tavrel {

// WebEngine started on an empty page of its own: its set-up and helper processes are then in
// place when the rich editor is made. Nothing of it is kept for the editor.
class WebEngineWarmUp : public QObject {
    Q_OBJECT

public:
    explicit WebEngineWarmUp(QObject* parent = nullptr);
    ~WebEngineWarmUp() override;

private:
    QWebEngineProfile* m_Profile;
    QWebEnginePage* m_Page;
};

} // namespace Tavrel
