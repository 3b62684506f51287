#pragma once

#include <QObject>
#include <QString>

#include <array>

class QFrame;
class QLabel;
class QWidget;

namespace Tavrel {

// The colour palette of the rich body: sixteen swatches with their names in a frame that
// opens under the text-colour or background-colour button and remembers which it serves.
class ColourPalette : public QObject {
    Q_OBJECT

public:
    struct Swatch {
        const char* Name;
        const char* Colour; // #RRGGBB
    };
    static constexpr Swatch Swatches[16] = {
        {"Black", "#000000"},  {"Maroon", "#800000"},  {"Green", "#008000"}, {"Olive", "#808000"},
        {"Navy", "#000080"},   {"Purple", "#800080"},  {"Teal", "#008080"},  {"Gray", "#808080"},
        {"Silver", "#C0C0C0"}, {"Red", "#FF0000"},     {"Lime", "#00FF00"},  {"Yellow", "#FFFF00"},
        {"Blue", "#0000FF"},   {"Fuchsia", "#FF00FF"}, {"Aqua", "#00FFFF"},  {"White", "#FFFFFF"}};

    // frame: the palette; labels 0 to 15 its swatches, 16 to 31 their names.
    ColourPalette(QFrame* frame, const std::array<QLabel*, 32>& labels);

    // The colour reference 0x00BBGGRR of a swatch or of the swatch a name stands beside.
    static quint32 ColourOf(int labelIndex);

    // Opens the palette for the text colour ("F") or the background colour ("B"), under the
    // clicked button of the formatting bar; the top follows the body's tab control.
    void Open(const QString& target, const QWidget* button, const QWidget* bar,
              const QWidget* tabs);
    // "F", "B", or "" before the first opening; kept while the palette is hidden.
    QString Target() const { return m_Target; }
    // The editing command that colours with the palette's target.
    int ColourCommand() const;

Q_SIGNALS:
    // A swatch or colour name was clicked.
    void Picked(int labelIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* m_Frame;
    std::array<QLabel*, 32> m_Labels;
    QString m_Target;
};

} // namespace Tavrel
