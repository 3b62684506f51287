// A form of boxes in every look, to see them: unitext_demo [screenshot.png]
// With a file name the form is saved as a picture and the program ends.
#include "unitext/UniText.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QWidget>

using Lumitext::UniText;

namespace {

// Builds one demo cell: a caption label above a new UniText in a vertical layout, placed at the
// given grid row and column. InitProperties runs before the caller sets any property, and the box
// is returned so the caller can style it.
UniText* AddBox(QGridLayout& grid, int row, int column, const QString& caption) {
    auto* cell = new QWidget;
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(new QLabel(caption));
    auto* box = new UniText(cell);
    box->InitProperties();
    box->setMinimumSize(200, 24);
    layout->addWidget(box);
    grid.addWidget(cell, row, column);
    return box;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget form;
    form.setWindowTitle("UniText");
    auto* grid = new QGridLayout(&form);
    // The index into this array is also the value passed to BorderStyle, so each caption names the
    // style its box shows.
    const char* borders[] = {"No Border", "Flat3D", "3D"};
    // Rows 0 to 2 follow the border style. Appearance 0 fills columns 0 (single-line) and 1
    // (multi-line), and appearance 1 fills columns 2 and 3. For example, appearance 1 with border
    // 2 puts the multi-line box at row 2, column 3.
    for (int appearance = 0; appearance < 2; ++appearance) {
        for (int border = 0; border < 3; ++border) {
            const QString look = QString(appearance == 0 ? "Classic 3D" : "Windows 3D") + ", " +
                                 borders[border];
            UniText* single = AddBox(*grid, border, appearance * 2, look + ", single-line");
            single->Appearance(appearance);
            single->BorderStyle(border);
            single->Text("Subject line");
            UniText* multi = AddBox(*grid, border, appearance * 2 + 1, look + ", multi-line");
            multi->MultiLine(true);
            multi->ScrollBars(2);
            multi->Appearance(appearance);
            multi->BorderStyle(border);
            multi->setMinimumHeight(70);
            multi->Text("First line of a body that wraps at the edge of the box\r\nSecond line");
        }
    }
    // Row 3 holds four single-line boxes, each showing one feature apart from the looks above.
    UniText* locked = AddBox(*grid, 3, 0, "Locked, button-face background");
    locked->Text("Read only");
    locked->Locked(true);
    locked->BackColor(0x8000000F);
    UniText* password = AddBox(*grid, 3, 1, "Password character *");
    password->Text("secret");
    password->PasswordChar("*");
    UniText* rtl = AddBox(*grid, 3, 2, "Right to left");
    rtl->RightToLeft(true);
    rtl->Text(QStringLiteral("שלום עולם"));
    UniText* coloured = AddBox(*grid, 3, 3, "Red text, Courier New 10, bold");
    coloured->ForeColor(0x0000FF);
    coloured->FontName("Courier New");
    coloured->FontSize(10);
    coloured->FontBold(true);
    coloured->Text("Grüße, Привет, 你好");
    form.show();
    // Only the first argument is used, as the picture's path; any further arguments are ignored.
    if (argc > 1) {
        const QString file = QString::fromLocal8Bit(argv[1]);
        // The grab waits half a second after show so the form is laid out and painted first.
        // Capturing form by reference holds because app.exec() runs inside main's scope. quit then
        // ends exec, so main returns.
        QTimer::singleShot(500, &form, [&form, file] {
            form.grab().save(file);
            QApplication::quit();
        });
    }
    return app.exec();
}
