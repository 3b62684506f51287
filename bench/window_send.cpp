// links: tavrel_ui Qt6::Test
// The main window's one-by-one send for bench/compare.sh, the user's way: the real window on a
// display (Xvfb), the message of bench/merge_send put into its boxes, and F5. Prints the seconds
// from F5 to the end of the run, once the result box said that the server accepted every
// message; exits 1 when it did not. With "bulk", one message goes to all COUNT recipients, and
// the time of F5 in seconds since the epoch is printed first. The data folder is a fresh
// user's (XDG_DATA_HOME and XDG_CONFIG_HOME in a temporary folder), so every address is new.
//
//   window_send PORT COUNT [bulk]
#include "MergeFolder.h"
#include "app/sending/frmPubProgress.h"
#include "app/shell/MainControls.h"
#include "app/shell/frmPubMain.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Tips.h"
#include "platform/ui/MessageBoxSeam.h"
#include "tests/app/support/NoTray.h"
#include "unitext/UniText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + u"/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/config").toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool bulk = args.size() == 4 && args[3] == QLatin1String("bulk");
    if (args.size() != 3 && !bulk) {
        QTextStream(stderr) << "usage: window_send PORT COUNT [bulk]\n";
        return 2;
    }
    const int count = args[2].toInt();
    if (!home.isValid() || !Bench::MakeMergeFolder(args[1]))
        return 2;
    const QString expected = bulk ? Mailcore::Tips::GetTip(QStringLiteral("SENT_SUCC"))
                                  : QStringLiteral("%1 %2 %3!")
                                        .arg(Mailcore::Tips::GetTip(QStringLiteral("SENT_SUCCA")))
                                        .arg(count)
                                        .arg(Mailcore::Tips::GetTip(QStringLiteral("SENT_SUCCB")));
    QStringList boxes;
    Platform::MessageBoxSeam::SetHandler(
        [&](Platform::MessageBoxSeam::Style, const QString&, const QString& text) {
            boxes << text;
            return Platform::MessageBoxSeam::Answer::Ok;
        });

    Testing::NoTray tray;
    Tavrel::frmPubMain main(&tray);
    Tavrel::frmPubProgress progress;
    main.SetProgressWindow(&progress, progress.lblQty());
    main.show();
    main.activateWindow();
    if (!QTest::qWaitForWindowActive(&main))
        return 3;
    Tavrel::MainControls& c = main.Controls();
    c.cbb[6]->addItem(QStringLiteral("me@example.org"));
    c.cbb[6]->setCurrentIndex(0);
    for (int i : {0, 1}) {
        c.cbb[i]->setEnabled(true);
        c.cbb[i]->setEditText(QStringLiteral("Me <me@example.org>"));
    }
    c.txt[0]->setText(Bench::RecipientList(count));
    // The texts of bench/merge_send's host.
    c.utbSubject->Text(QStringLiteral("Hello {Full Name of The Recipient}"));
    c.opt[9]->setChecked(true);
    c.utbContent->Text(
        QStringLiteral("Dear {First Name of The Recipient},\r\nthe monthly news.\r\n"));
    main.Menus().Item(QStringLiteral("menfb"))->setChecked(!bulk);

    QTextStream out(stdout);
    if (bulk)
        out << QString::number(double(QDateTime::currentMSecsSinceEpoch()) / 1e3, 'f', 3) << ' ';
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(&main, Qt::Key_F5);
    if (!QTest::qWaitFor([&] { return !main.SendRunning(); }, 3600 * 1000))
        return 4;
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (boxes != QStringList{expected}) {
        QTextStream(stderr) << boxes.join(u'\n') << '\n';
        return 1;
    }
    out << seconds << '\n';
    return 0;
}
