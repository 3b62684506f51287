#pragma once

#include "app/shell/MainGeometry.h"

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class QWidget;

namespace Lumitext {
class UniText;
}

namespace Tavrel {

// The message controls of the main window at their designed places, named for the language
// files ("txt" with index 0 is txt(0)). Holds pointers; the client widget owns the controls.
struct MainControls {
    explicit MainControls(QWidget* client);

    // Moves the controls the layout places; a text box that is not there yet is skipped.
    void Apply(const MainGeometry& g) const;
    // The z-order the layout keeps in fra(2): sst, then fra(3), then utbContent frontmost.
    void RaiseBody() const;

    // The designed places, with each caption's control as wide as its text needs and the
    // controls after it moved along; the layout starts from these.
    MainGeometry fitted;

    QFrame* fra2;
    std::array<QFrame*, 7> fra{}; // 0, 2, 3, 4, 5, 6 exist; 1 is not used
    std::array<QLabel*, 99> lbl{};
    std::array<QRadioButton*, 10> opt{};
    std::array<QComboBox*, 7> cbb{};
    std::array<QPushButton*, 3> sbtMain{};
    std::array<QPushButton*, 25> sbt{};
    std::array<QLineEdit*, 3> txt{};
    QListWidget* lsv0;
    std::array<QWidget*, 2> dtp{};
    QTabWidget* sst;
    QWidget* dhe;
    QWidget* dheTmp;
    QWidget* web;
    QListWidget* lstFilter;
    QLabel* lblLenComputer;
    QLabel* pib0;
    // The Unicode text boxes, each read from its stored property set.
    Lumitext::UniText* utbSubject;
    Lumitext::UniText* utbContent;
    Lumitext::UniText* utbSource;

private:
    // Widens the captions' controls of the header and date rows; the date row moves along.
    MainGeometry FitCaptions(MainGeometry g) const;
};

} // namespace Tavrel
