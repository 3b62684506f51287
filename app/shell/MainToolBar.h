#pragma once

#include <QIcon>
#include <QList>
#include <QString>

class QAction;
class QToolBar;
class QWidget;

namespace Tavrel {

// The main window's toolbar tlb: 27 entries, captions under images; the captions are the keys
// of the click dispatch, and button 18 carries the content area's Expand/Restore state.
// A window too short for its message shows the images alone; the captions stay the buttons'.
class MainToolBar {
public:
    static constexpr int ExpandButton = 18;
    static constexpr int ExpandImage = 11;
    static constexpr int RestoreImage = 12;

    explicit MainToolBar(QWidget* parent);

    QToolBar* Bar() const { return bar_; }
    // Captions under the images, or the images alone.
    void ShowCaptions(bool show) const;
    // Button n counted from 1, separators included.
    QAction* Button(int number) const;
    // The image list igl(1).
    QIcon Image(int index) const { return images_.value(index); }

private:
    QToolBar* bar_;
    QList<QIcon> images_;
};

} // namespace Tavrel
