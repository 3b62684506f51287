#pragma once

#include "app/shell/StatusPanel.h"

#include <QObject>

class QWidget;

namespace Tavrel {

// The hover handlers of the main window's own controls: moving over one shows its tool tip in
// panel 1 (Hint) or " Ready." (Ready); the palette labels also get the hand pointer.
class HoverHints : public QObject {
    Q_OBJECT
public:
    enum class Rule { Ready, Hint, PaletteHint };

    HoverHints(StatusPanel panel, QObject* parent = nullptr);

    void Watch(QWidget* control, Rule rule);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StatusPanel panel_;
};

} // namespace Tavrel
