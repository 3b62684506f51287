/*
 * Turns a mouse release on any of the 32 palette labels into Picked with that label's index.
 * ColourOf maps the index onto the 16 swatches. Open places the frame and records whether it
 * serves the text or the background colour. ColourCommand reads that choice back.
 */
#include "app/editor/ColourPalette.h"

#include "app/TwipRect.h"
#include "app/editor/HtmlCommand.h"

#include <QColor>
#include <QEvent>
#include <QFrame>
#include <QLabel>

namespace Tavrel {

ColourPalette::ColourPalette(QFrame* frame, const std::array<QLabel*, 32>& labels)
    : QObject(frame), m_Frame(frame), m_Labels(labels) {
    for (QLabel* label : m_Labels) {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }
}

quint32 ColourPalette::ColourOf(int labelIndex) {
    // Index modulo 16: label 25 names swatch 9, "#FF0000", which packs to 0x0000FF.
    const QColor colour(QLatin1String(Swatches[labelIndex % 16].Colour));
    return quint32(colour.red()) | quint32(colour.green()) << 8 | quint32(colour.blue()) << 16;
}

void ColourPalette::Open(const QString& target, const QWidget* button, const QWidget* bar,
                         const QWidget* tabs) {
    // Offsets in twips, divided by TwipsPerPixel and rounded: left of the button's right edge, and
    // below the tabs' top.
    constexpr double LeftOfButtonEnd = 270;
    constexpr double BelowTabsTop = 400;
    m_Frame->show();
    m_Frame->move(bar->x() + button->x() + button->width() -
                      qRound(LeftOfButtonEnd / TwipsPerPixel),
                  tabs->y() + qRound(BelowTabsTop / TwipsPerPixel));
    m_Target = target;
    m_Frame->raise();
}

int ColourPalette::ColourCommand() const {
    // Anything but "F", the empty target included, gives BackColor.
    return m_Target == QLatin1String("F") ? HtmlCommand::ForeColor : HtmlCommand::BackColor;
}

bool ColourPalette::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < int(m_Labels.size()); ++i)
            if (m_Labels[i] == watched)
                Q_EMIT Picked(i);
    }
    // Returning false lets the labels still receive the release.
    return false;
}

} // namespace Tavrel
