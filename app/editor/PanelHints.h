#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace Tavrel {

// The status bar's hints for controls under the mouse pointer.
class PanelHints : public QObject {
    Q_OBJECT

public:
    using Hover = std::function<void(QWidget* widget)>;

    // Calls hover whenever the pointer enters or moves over one of the widgets.
    PanelHints(const QList<QWidget*>& widgets, Hover hover, QObject* parent = nullptr);

    // The panel's new text for a control's tool tip: " " and the tip, or " Ready." for a blank
    // tip; none while the panel shows that a send is running.
    static std::optional<QString> PanelText(const QString& panel, const QString& toolTip);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Hover m_Hover;
};

} // namespace Tavrel
