/*
 * Builds a shown window holding one UniText at (10,10) with a 10-pixel margin, waits for the
 * window to be active and focuses the box; FixedHost gives a box fixed ambient answers and counts
 * how often it was told to use twips.
 */
#pragma once

#include "unitext/AmbientHost.h"
#include "unitext/OleColor.h"
#include "unitext/UniText.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

// A shown form holding one box, as a host window holds it.
struct BoxForm {
    explicit BoxForm(bool multiLine, int scrollBars = 0, QSize size = QSize(200, 100)) {
        box = new Lumitext::UniText(&window);
        box->InitProperties();
        box->MultiLine(multiLine);
        box->ScrollBars(scrollBars);
        box->setGeometry(QRect(QPoint(10, 10), size));
        window.resize(size + QSize(20, 20));
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
        box->setFocus();
        // Lets the focus change be delivered before a test sends its first key or mouse event.
        QApplication::processEvents();
    }

    QWidget window;
    Lumitext::UniText* box = nullptr;
};

// A form whose host answers with fixed values.
class FixedHost : public Lumitext::AmbientHost {
public:
    std::optional<bool> userMode = true;
    QString units = QStringLiteral("Twip");
    int twipsSwitches = 0;

    std::optional<bool> UserMode() const override { return userMode; }
    QFont Font() const override { return QFont(QStringLiteral("DejaVu Sans"), 10); }
    QString ScaleUnits() const override { return units; }
    // The count lets a test check how many times the box switched its host to twips.
    void UseTwips() override { ++twipsSwitches; }
};
