#include "app/shell/ActivationSource.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <iterator>

namespace Tavrel {

namespace {

// Qt's standard boxes: each asks one thing and is gone.
constexpr const char* Boxes[] = {"QMessageBox",      "QInputDialog",    "QFileDialog",
                                 "QColorDialog",     "QFontDialog",     "QAbstractPrintDialog",
                                 "QPageSetupDialog", "QProgressDialog", "QErrorMessage"};

const QWidget* WidgetOf(const QWindow* window) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto found = std::find_if(windows.cbegin(), windows.cend(), [window](const QWidget* w) {
        return w->windowHandle() == window;
    });
    return found == windows.cend() ? nullptr : *found;
}

// A window the user works in, as against a box that asks one thing, a menu or a tip.
bool IsForm(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return false;
    return std::none_of(std::begin(Boxes), std::end(Boxes),
                        [window](const char* box) { return window->inherits(box); });
}

} // namespace

ActivationSource::ActivationSource(QWidget* window) : QObject(window), window_(window) {
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &ActivationSource::FocusMoved);
}

void ActivationSource::FocusMoved(QWindow* focus) {
    // Nothing of ours has the focus (another program has it, or it is on its way): the form
    // the user last worked in still counts, as a dialog's focus may pass through here as it
    // closes.
    if (!focus)
        return;
    if (focus == window_->windowHandle()) {
        const bool due = first_ || fromForm_;
        first_ = fromForm_ = false;
        if (due)
            Q_EMIT ActivatedFromForm();
        return;
    }
    // Boxes, menus and tips come and go without changing where the user works.
    const QWidget* widget = WidgetOf(focus);
    if (widget && IsForm(widget))
        fromForm_ = true;
}

} // namespace Tavrel
