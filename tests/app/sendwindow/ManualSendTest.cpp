#include "app/editor/AttachmentCommands.h"
#include "app/editor/AttachmentList.h"
#include "app/editor/WebHtmlEditor.h"
#include "app/recipients/SortedList.h"
#include "app/recipients/frmPubSelCts.h"
#include "app/sending/GuiRequests.h"
#include "app/sending/frmPubProgress.h"
#include "app/shell/frmPubMain.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/InputPrompts.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/PasswordField.h"
#include "mailcore/data/Tips.h"
#include "mailcore/sending/SendLog.h"
#include "mailcore/sending/SendProcedure.h"
#include "mailcore/services/TemplateReader.h"
#include "mailcore/widgets/RecordListLoader.h"
#include "platform/dataprotect/DataProtect.h"
#include "platform/files/StoredFile.h"
#include "platform/ui/CommonDialogSeam.h"
#include "platform/ui/InputBoxSeam.h"
#include "platform/ui/MessageBoxSeam.h"
#include "tests/app/support/MenuByMouse.h"
#include "tests/app/support/NoTray.h"
#include "tests/support/FileObstacles.h"
#include "tests/support/peers/MimeCrossCheck.h"
#include "tests/support/peers/MimeReader.h"
#include "tests/support/peers/SmtpServer.h"
#include "tests/support/workbooks/PythonWorkbook.h"
#include "unitext/UniText.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>
#include <utility>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using Platform::CommonDialogSeam;
using Platform::InputBoxSeam;
using Platform::MessageBoxSeam;
using Tavrel::frmPubMain;

namespace {

// No notification area: closing the window is not under test here.
void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Shots() {
    const QString folder = qEnvironmentVariable("CORVIMO_SCREENSHOTS", "/tmp/shots/attach");
    QDir().mkpath(folder);
    return folder;
}

// The real window and progress window over a fresh data folder whose default account sends
// to aiosmtpd; boxes and file dialogs are answered here.
class ManualSendTest : public ::testing::Test {
protected:
    virtual Peers::SmtpServerOptions ServerOptions() const { return {}; }

    void SetUp() override {
        server = std::make_unique<Peers::SmtpServer>(ServerOptions());
        ASSERT_TRUE(server->isRunning());
        ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
        Mailcore::Tips::Folder(QStringLiteral(CORVIMO_LANG_DIR));
        Write(Mailcore::DataFolders::Paths().psSMTPFile,
              QStringLiteral("127.0.0.1\t%1\tN\tN\t\t\tMe\tme@example.org\t\t\t/SAEND\r\n")
                  .arg(server->port())
                  .toUtf8());
        MessageBoxSeam::SetHandler(
            [this](MessageBoxSeam::Style, const QString&, const QString& text) {
                boxes << text;
                return MessageBoxSeam::Answer::Ok;
            });
        CommonDialogSeam::SetHandler([this](const CommonDialogSeam::Request&) {
            CommonDialogSeam::Answer answer;
            answer.accepted = true;
            answer.files = {chosen.takeFirst()};
            return answer;
        });
        main.SetProgressWindow(&progress, progress.lblQty());
        main.show();
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    }
    void TearDown() override {
        MessageBoxSeam::SetHandler({});
        CommonDialogSeam::SetHandler({});
        InputBoxSeam::SetHandler({});
    }

    void SetSender() {
        Tavrel::MainControls& c = main.Controls();
        c.cbb[6]->addItem(QStringLiteral("me@example.org"));
        c.cbb[6]->setCurrentIndex(0);
        for (int i : {0, 1}) {
            c.cbb[i]->setEnabled(true);
            c.cbb[i]->setEditText(QStringLiteral("Me <me@example.org>"));
        }
    }

    // A plain message without attachments to count addresses named after who.
    void ComposePlain(int count, const QString& who) {
        SetSender();
        QStringList to;
        for (int i = 0; i < count; ++i)
            to << QStringLiteral("%1 %2 <%3%2@example.org>")
                      .arg(who, QString::number(i), who.toLower());
        Tavrel::MainControls& c = main.Controls();
        c.txt[0]->setText(to.join(QStringLiteral(", ")));
        c.utbSubject->Text(QStringLiteral("News"));
        c.opt[9]->setChecked(true);
        c.utbContent->Text(QStringLiteral("Dear reader,\r\nthe monthly news."));
    }

    void Compose() {
        SetSender();
        Tavrel::MainControls& c = main.Controls();
        QTest::keyClicks(c.txt[0], "Ann <ann@example.org>");
        QTest::keyClicks(c.txt[1], "cc@example.org");
        QTest::keyClicks(c.txt[2], "hidden@example.org");
        c.utbSubject->Text(QStringLiteral("Grüße vom Fenster"));
        c.opt[9]->setChecked(true);
        c.utbContent->Text(QStringLiteral("Hello,\r\nthe file and the folder are attached."));
        main.Menus().Item(QStringLiteral("menosh(2)"))->setChecked(true);
        Write(files.filePath("notes.txt"), "some notes\n");
        Write(files.filePath("docs/one.txt"), "one\n");
        Write(files.filePath("docs/deep/two.txt"), "two\n");
        chosen = {files.filePath("notes.txt"), files.filePath("docs")};
        main.sbt_Click(Tavrel::AttachmentCommands::AddFilesIndex);
        main.sbt_Click(Tavrel::AttachmentCommands::AddFolderIndex);
        main.grab().save(Shots() + QStringLiteral("/main-composed.png"));
    }

    // The send runs on its own thread: F5 returns at once, the end comes later; a rich body's
    // send begins once the editor has given the body.
    bool SendEnds(int ms = 60000) {
        return QTest::qWaitFor([this] { return !main.ReadingBody(); }, ms) &&
               QTest::qWaitFor([this] { return !main.SendRunning(); }, ms);
    }

    // Clicks Select Recipients (whose "how many lines" question gets 2) and runs steps on its
    // dialog once it is up: whether the dialog came up and the steps went through.
    bool InSelectRecipients(const std::function<bool(Tavrel::frmPubSelCts&)>& steps) {
        InputBoxSeam::SetHandler(
            [](const QString&, const QString&, const QString&) { return QStringLiteral("2"); });
        bool driven = false;
        QTimer drive; // ends with the call, whether the dialog came up or not
        drive.setSingleShot(true);
        QObject::connect(&drive, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<Tavrel::frmPubSelCts*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            driven = steps(*dialog);
            if (dialog->isVisible())
                dialog->reject(); // a failed step leaves it open
        });
        drive.start(0);
        QTest::mouseClick(main.Controls().sbt[1], Qt::LeftButton);
        return driven;
    }

    std::unique_ptr<Peers::SmtpServer> server;
    QTemporaryDir files;
    Testing::NoTray tray;
    frmPubMain main{&tray};
    Tavrel::frmPubProgress progress;
    QStringList boxes;
    QStringList chosen;
};

TEST_F(ManualSendTest, F5SendsThePlainMessageWhileTheWindowStaysAlive) {
    Compose();
    ASSERT_TRUE(main.pblnChanged());

    // A server that holds the message's answer until the test has looked: meanwhile the
    // window's own events get through.
    Peers::SmtpServerOptions held;
    held.holdData = true;
    server = std::make_unique<Peers::SmtpServer>(held);
    ASSERT_TRUE(server->isRunning());
    Write(Mailcore::DataFolders::Paths().psSMTPFile,
          QStringLiteral("127.0.0.1\t%1\tN\tN\t\t\tMe\tme@example.org\t\t\t/SAEND\r\n")
              .arg(server->port())
              .toUtf8());
    QTest::keyClick(&main, Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->arrived() == 1; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return progress.isVisible(); }, 60000));
    const QString panelDuringSend = main.Panel(1)->text();
    main.grab().save(Shots() + QStringLiteral("/main-sending.png"));
    progress.grab().save(Shots() + QStringLiteral("/progress.png"));
    server->release();
    ASSERT_TRUE(SendEnds());

    EXPECT_EQ(boxes, QStringList{Mailcore::Tips::GetTip(QStringLiteral("SENT_SUCC"))});
    EXPECT_EQ(panelDuringSend, Mailcore::SendProcedure::SendingStatus);
    EXPECT_EQ(main.Panel(1)->text(), " Ready.");
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(progress.lblQty()->text(), "Sending emails...");

    const QList<Peers::ReceivedMail> mails = server->messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].rcptTos,
              (QStringList{"ann@example.org", "cc@example.org", "hidden@example.org"}));
    const QJsonObject mail = Peers::MimeReader::readBytes(mails[0].data);
    ASSERT_FALSE(mail.isEmpty());
    EXPECT_TRUE(mail["defects"].toArray().isEmpty());
    const QJsonObject headers = mail["headers"].toObject();
    EXPECT_EQ(headers["from"].toString(), "Me <me@example.org>");
    EXPECT_EQ(headers["to"].toString(), "Ann <ann@example.org>");
    const QJsonArray cc = mail["addresses"].toObject()["cc"].toArray();
    ASSERT_EQ(cc.size(), 1);
    EXPECT_EQ(cc[0].toObject()["addr"].toString(), "cc@example.org");
    EXPECT_FALSE(headers.contains("bcc"));
    EXPECT_EQ(headers["subject"].toString(), "Grüße vom Fenster");
    EXPECT_EQ(headers["x-priority"].toString(), "4");

    QStringList names;
    QString body;
    for (const QJsonObject& part : Peers::MimeReader::parts(mail)) {
        if (!part["filename"].toString().isEmpty())
            names << part["filename"].toString();
        else if (part["content_type"].toString() == "text/plain")
            body = part["text"].toString();
    }
    EXPECT_EQ(names, (QStringList{"notes.txt", "docs.zip"}));
    EXPECT_TRUE(body.contains("the file and the folder are attached.")) << body.toStdString();

    QFile prompts(Mailcore::DataFolders::Paths().psPromptsFile);
    ASSERT_TRUE(prompts.open(QIODevice::ReadOnly));
    EXPECT_EQ(prompts.readAll(),
              "Ann <ann@example.org>\r\ncc@example.org\r\nhidden@example.org\r\n");
    EXPECT_EQ(main.psPrompts(),
              (QStringList{"Ann <ann@example.org>", "cc@example.org", "hidden@example.org"}));
}

// A file whose size the file system does not give (it claims 0 bytes) goes out as reading it
// gives it.
TEST_F(ManualSendTest, AnAttachmentGoesOutAsReadingItGivesIt) {
    SetSender();
    Tavrel::MainControls& c = main.Controls();
    QTest::keyClicks(c.txt[0], "ann@example.org");
    c.utbSubject->Text(QStringLiteral("The machine"));
    c.opt[9]->setChecked(true);
    c.utbContent->Text(QStringLiteral("Attached."));
    chosen = {QStringLiteral("/proc/cpuinfo")};
    QTest::mouseClick(c.sbt[Tavrel::AttachmentCommands::AddFilesIndex], Qt::LeftButton);
    ASSERT_EQ(c.lsv0->count(), 1);
    const QString shown = c.lsv0->item(0)->text();
    QTest::keyClick(&main, Qt::Key_F5);
    ASSERT_TRUE(SendEnds());
    EXPECT_EQ(boxes, QStringList{Mailcore::Tips::GetTip(QStringLiteral("SENT_SUCC"))});

    ASSERT_EQ(QFileInfo(QStringLiteral("/proc/cpuinfo")).size(), 0);
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    ASSERT_TRUE(cpuinfo.open(QIODevice::ReadOnly));
    const QByteArray reading = cpuinfo.readAll();
    ASSERT_FALSE(reading.isEmpty());
    // The bar shows that size too; the clock lines may have changed it by a few bytes.
    static const QRegularExpression caption(QStringLiteral(R"(^cpuinfo \((\d+) KB\)$)"));
    const QRegularExpressionMatch kb = caption.match(shown);
    ASSERT_TRUE(kb.hasMatch()) << shown.toStdString();
    EXPECT_LE(qAbs(kb.captured(1).toLongLong() - reading.size() / 1024.0), 1.0)
        << shown.toStdString();
    EXPECT_GT(kb.captured(1).toLongLong(), 0) << shown.toStdString();
    const QList<Peers::ReceivedMail> mails = server->messages();
    ASSERT_EQ(mails.size(), 1);
    QStringList found;
    for (const QJsonObject& part :
         Peers::MimeReader::parts(Peers::MimeReader::readBytes(mails[0].data))) {
        if (part["filename"].toString() != "cpuinfo")
            continue;
        found << part["filename"].toString();
        EXPECT_EQ(part["size"].toInteger(), reading.size());
        EXPECT_EQ(part["sha256"].toString(),
                  QCryptographicHash::hash(reading, QCryptographicHash::Sha256).toHex());
    }
    EXPECT_EQ(found, QStringList{"cpuinfo"});
}

// The rich body first shows in the window the user's input goes to: a window made anew for the
// page's view would lose the clicks and keys on their way to the old one.
TEST_F(ManualSendTest, TheFirstRichBodyShowsInTheWindowTheInputGoesTo) {
    const QPointer<QWindow> window = main.windowHandle();
    const WId id = main.winId();
    QTest::mouseClick(main.Controls().opt[8], Qt::LeftButton);
    auto* editor = qobject_cast<Tavrel::WebHtmlEditor*>(&main.Editor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([editor] { return editor->View()->focusProxy() != nullptr; }));
    EXPECT_EQ(main.windowHandle(), window.data());
    EXPECT_EQ(main.winId(), id);
}

TEST_F(ManualSendTest, F5SendsTheRichBodyAsTheEditorHoldsIt) {
    Compose();
    main.Controls().opt[8]->setChecked(true);
    main.Editor().SetDocumentHtml(
        QStringLiteral("<html><body><p>Hello <b>rich</b> world</p></body></html>"));
    QTest::keyClick(&main, Qt::Key_F5);
    ASSERT_TRUE(SendEnds());
    EXPECT_EQ(boxes, QStringList{Mailcore::Tips::GetTip(QStringLiteral("SENT_SUCC"))});
    const QList<Peers::ReceivedMail> mails = server->messages();
    ASSERT_EQ(mails.size(), 1);
    const QJsonObject mail = Peers::MimeReader::readBytes(mails[0].data);
    QString html;
    for (const QJsonObject& part : Peers::MimeReader::parts(mail))
        if (part["content_type"].toString() == "text/html")
            html = part["text"].toString();
    EXPECT_TRUE(html.contains("<b>rich</b>")) << html.toStdString();
}

// A refused macros file or password key (a pipe, a link to /dev/zero, a 2 GB sparse file, a
// folder) is named in a box. Without the macros the message goes with them as written, as the
// scheduler sends it; without the key the stored password cannot be opened, so nothing is sent.
TEST_F(ManualSendTest, F5NamesARefusedMacrosFileOrPasswordKey) {
    using Kind = Platform::StoredFile::Kind;
    Peers::SmtpServerOptions logon;
    logon.authRequired = true;
    server = std::make_unique<Peers::SmtpServer>(logon);
    ASSERT_TRUE(server->isRunning());
    const std::optional<QString> sealed = Mailcore::PasswordField::Protect("secret");
    ASSERT_TRUE(sealed.has_value());
    const auto& paths = Mailcore::DataFolders::Paths();
    Write(paths.psSMTPFile, QStringLiteral("127.0.0.1\t%1\tN\tY\tuser\t%2\tMe\tme@example.org\t\t\t"
                                           "/SAEND\r\n")
                                .arg(server->port())
                                .arg(*sealed)
                                .toUtf8());
    Write(paths.psMacrosFile, "{Full Name}\t \tRecipient Information\tD\r\n");
    const struct {
        QString file;
        Kind kind;
        bool sent;
    } files[] = {{paths.psMacrosFile, Kind::Record, true},
                 {Platform::DataProtect::KeyFile(), Kind::Key, false}};
    for (const auto& file : files) {
        for (const auto& obstacle : Testing::Obstacles) {
            SCOPED_TRACE(file.file.toStdString() + " as a " + obstacle.name);
            const QString saved = file.file + ".saved";
            ASSERT_TRUE(QFile::rename(file.file, saved));
            Testing::PutObstacle(file.file, obstacle.obstacle);
            boxes.clear();
            const qsizetype before = server->messages().size();
            const int logons = server->logons();
            ComposePlain(1, QStringLiteral("Ann"));
            QTest::keyClick(&main, Qt::Key_F5);
            ASSERT_TRUE(SendEnds());
            EXPECT_TRUE(boxes.contains(Platform::StoredFile::Refusal(file.file, file.kind)))
                << boxes.join(u'|').toStdString();
            if (!file.sent) { // no logon with a password that could not be opened
                EXPECT_EQ(server->logons(), logons);
            }
            const QList<Peers::ReceivedMail> mails = server->messages();
            ASSERT_EQ(mails.size(), before + (file.sent ? 1 : 0));
            if (file.sent) {
                EXPECT_EQ(mails.last().authUser, "user");
            }
            Testing::ClearObstacle(file.file);
            ASSERT_TRUE(QFile::rename(saved, file.file));
        }
    }
}

// The worker never waits for the window to show its progress: the window shows the count as it
// goes, and the only wait of the run is its result box.
TEST_F(ManualSendTest, OneByOneRunShowsItsCountAndWaitsForTheWindowOnlyForItsResultBox) {
    constexpr int Count = 300;
    ComposePlain(Count, QStringLiteral("Reader"));
    main.Menus().Item(QStringLiteral("menfb"))->setChecked(true);
    QStringList counts;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const QString count = progress.lblQty()->text();
        if (progress.isVisible() && (counts.isEmpty() || counts.last() != count))
            counts << count;
    });
    probe.start(1);
    const quint64 before = Tavrel::GuiRequests::Waits();
    quint64 waitsAtBox = 0;
    QString countAtBox;
    MessageBoxSeam::SetHandler([&](MessageBoxSeam::Style, const QString&, const QString& text) {
        boxes << text;
        waitsAtBox = Tavrel::GuiRequests::Waits() - before;
        countAtBox = progress.lblQty()->text();
        return MessageBoxSeam::Answer::Ok;
    });
    QTest::keyClick(&main, Qt::Key_F5);
    ASSERT_TRUE(SendEnds(600000));
    probe.stop();

    EXPECT_EQ(server->messages().size(), Count);
    EXPECT_EQ(boxes,
              QStringList{QStringLiteral("Total of %1 message(s) sent successfully!").arg(Count)});
    EXPECT_EQ(waitsAtBox, 1u); // the box itself
    EXPECT_EQ(Tavrel::GuiRequests::Waits() - before, 1u);
    EXPECT_EQ(countAtBox, "Sending emails...");
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(progress.lblQty()->text(), "Sending emails...");
    // The idle text while the first connection is made and after the last message.
    static const QRegularExpression shown(QStringLiteral("^Sending (\\d+)/300 emails\\.\\.\\.$"));
    int last = 0;
    for (const QString& count : counts) {
        const QRegularExpressionMatch match = shown.match(count);
        if (count == "Sending emails...")
            continue;
        ASSERT_TRUE(match.hasMatch()) << count.toStdString();
        EXPECT_GE(match.captured(1).toInt(), last) << counts.join('|').toStdString();
        last = match.captured(1).toInt();
    }
    EXPECT_GT(last, 0) << counts.join('|').toStdString();
}

// Each new address of a send is kept for the suggestions, all of them in one write.
TEST_F(ManualSendTest, FiveThousandNewAddressesAreKeptInOneWrite) {
    constexpr int Count = 5000;
    ComposePlain(Count, QStringLiteral("Member"));
    const QString path = Mailcore::DataFolders::Paths().psPromptsFile;
    ASSERT_TRUE(QFileInfo(path).isFile());
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_CLOSE_WRITE), 0);
    const qsizetype held = Mailcore::InputPrompts(path).ReadPrompts().size();
    QTest::keyClick(&main, Qt::Key_F5);
    ASSERT_TRUE(SendEnds(600000));

    ASSERT_EQ(server->messages().size(), 1);
    EXPECT_EQ(server->messages()[0].rcptTos.size(), Count);
    int writes = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;)
        writes += int(got / sizeof(inotify_event));
    close(watch);
    EXPECT_EQ(writes, 1);
    const QStringList prompts = main.psPrompts();
    ASSERT_EQ(prompts.size(), held + Count);
    EXPECT_EQ(prompts.last(), "Member 4999 <member4999@example.org>");
}

// A local file that is no picture never leaves; a picture that does not show goes out only when
// the sender says yes to the question naming it.
TEST_F(ManualSendTest, F5AsksBeforeUnseenPicturesAndRefusesOtherLocalFiles) {
    Compose();
    main.Controls().opt[8]->setChecked(true);
    const QString key = files.filePath(".ssh/id_rsa");
    const QString pixel = files.filePath("pixel.gif");
    Write(key, "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    Write(pixel, "GIF89a");
    QStringList questions;
    MessageBoxSeam::Answer answer = MessageBoxSeam::Answer::No;
    MessageBoxSeam::SetHandler(
        [&](MessageBoxSeam::Style style, const QString&, const QString& text) {
            if (style != MessageBoxSeam::Style::YesNo) {
                boxes << text;
                return MessageBoxSeam::Answer::Ok;
            }
            questions << text;
            return answer;
        });

    main.Editor().SetDocumentHtml(
        u"<html><body><p>Hi</p><img src=\"%1\" style=\"display:none\"></body></html>"_qs.arg(key));
    QTest::keyClick(&main, Qt::Key_F5);
    ASSERT_TRUE(SendEnds());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].endsWith(u'\n' + key)) << boxes[0].toStdString();
    EXPECT_TRUE(questions.isEmpty());

    main.Editor().SetDocumentHtml(
        u"<html><body><p>Hi</p><img src=\"%1\" width=\"0\"></body></html>"_qs.arg(pixel));
    QTest::keyClick(&main, Qt::Key_F5);
    ASSERT_TRUE(SendEnds());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(u'\n' + pixel + u'\n')) << questions[0].toStdString();
    EXPECT_TRUE(server->messages().isEmpty());

    answer = MessageBoxSeam::Answer::Yes;
    QTest::keyClick(&main, Qt::Key_F5);
    ASSERT_TRUE(SendEnds());
    EXPECT_EQ(questions.size(), 2);
    const QList<Peers::ReceivedMail> mails = server->messages();
    ASSERT_EQ(mails.size(), 1);
    const QList<QJsonObject> parts =
        Peers::MimeReader::parts(Peers::MimeReader::readBytes(mails[0].data));
    EXPECT_TRUE(std::any_of(parts.cbegin(), parts.cend(), [](const QJsonObject& part) {
        return part["content_id"].toString() == "<DEDODOVAVAVUVAZID00>" && part["size"] == 6;
    }));
}

// The picture forms the page shows go out with their bytes on F5; one the page cannot find is
// named in a box and nothing is sent, as a missing attachment would be.
TEST_F(ManualSendTest, F5SendsThePicturesThePageShowsAndNamesOneThatCannotBeRead) {
    Compose();
    main.Controls().opt[8]->setChecked(true);
    const QString folder = files.filePath("my pics");
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
    const QByteArray png = buffer.data();
    const QByteArray pasted = png + "pasted";
    Write(folder + "/p1.png", png);
    const QString escaped = QString(folder).replace(u" "_qs, u"%20"_qs);
    main.Editor().SetDocumentHtml(
        u"<html><body><p>Hi</p><img src=\"file://localhost%1/p1.png?v=2#x\">"
        "<img src=\"data:image/png;base64,%2\"></body></html>"_qs.arg(
            escaped, QString::fromLatin1(pasted.toBase64())));
    QTest::keyClick(&main, Qt::Key_F5);
    ASSERT_TRUE(SendEnds());
    EXPECT_EQ(boxes, QStringList{Mailcore::Tips::GetTip(QStringLiteral("SENT_SUCC"))});
    ASSERT_EQ(server->messages().size(), 1);
    const QList<QJsonObject> parts =
        Peers::MimeReader::parts(Peers::MimeReader::readBytes(server->messages()[0].data));
    for (const auto& [id, bytes] :
         {std::pair{"<DEDODOVAVAVUVAZID00>", png}, std::pair{"<DEDODOVAVAVUVAZID01>", pasted}}) {
        const auto part = std::find_if(parts.cbegin(), parts.cend(), [id](const QJsonObject& p) {
            return p["content_id"].toString() == QLatin1String(id);
        });
        ASSERT_NE(part, parts.cend()) << id;
        EXPECT_EQ((*part)["size"].toInt(), bytes.size()) << id;
    }

    boxes.clear();
    main.Editor().SetDocumentHtml(
        u"<html><body><p>Hi</p><img src=\"file://%1/gone.png\"></body></html>"_qs.arg(escaped));
    QTest::keyClick(&main, Qt::Key_F5);
    ASSERT_TRUE(SendEnds());
    EXPECT_EQ(boxes, QStringList{u"'file://"_qs + escaped + u"/gone.png ("_qs + folder +
                                 QStringLiteral("/gone.png)' ") +
                                 Mailcore::Tips::GetTip(QStringLiteral("PICTURE_MISSING"))});
    EXPECT_EQ(server->messages().size(), 1);
    main.grab().save(Shots() + QStringLiteral("/main-picture-missing.png"));
}

// Each way of naming a picture, typed into Source and sent with F5: what the page shows goes
// out inline byte for byte, as the type it is and named after its file, read alike by the strict
// reader, ripMIME and mutt; what the page cannot find is refused by a box that names what was
// typed; a picture that does not show is asked for first.
TEST_F(ManualSendTest, F5SendsEachPictureFormTypedInSourceAsThePageShowsIt) {
    SetSender();
    Tavrel::MainControls& c = main.Controls();
    QTest::keyClicks(c.txt[0], "ann@example.org");
    QTest::mouseClick(c.opt[8], Qt::LeftButton);
    QTabBar* tabs = c.sst->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(c.sst->currentIndex(), 1);
    // Source shows the page's document once the page has given it.
    ASSERT_TRUE(QTest::qWaitFor([&c] { return !c.utbSource->Text().isEmpty(); }, 60000));
    QStringList questions;
    MessageBoxSeam::SetHandler(
        [&](MessageBoxSeam::Style style, const QString&, const QString& text) {
            (style == MessageBoxSeam::Style::YesNo ? questions : boxes) << text;
            return style == MessageBoxSeam::Style::YesNo ? MessageBoxSeam::Answer::Yes
                                                         : MessageBoxSeam::Answer::Ok;
        });

    const QString pics = files.filePath("pics");
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + "red";
    const QByteArray gif = "GIF89a cafe";
    Write(pics + "/red.png", png);
    Write(pics + QStringLiteral("/caf\u00E9.gif"), gif);
    Write(pics + "/files/p1.png", png + "p1");
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                           "<circle r=\"4\" cx=\"4\" cy=\"4\"/></svg>";
    Write(pics + "/dot.svg", svg);
    const QString missing = Mailcore::Tips::GetTip(QStringLiteral("PICTURE_MISSING"));
    const struct {
        const char* form;
        QString typed;
        const char* type = nullptr; // the picture part's; null: no part
        QString name = {};          // its file name, or the box's value when refused
        QByteArray bytes = {};
        bool asked = false;
    } cases[] = {
        {"the document's base", u"<base href=\"file://%1/\"><img src=\"red.png\">"_qs.arg(pics),
         "image/png", "red.png", png},
        {"a named reference", u"<img src=\"%1/caf&eacute;.gif\">"_qs.arg(pics), "image/gif",
         QStringLiteral("caf\u00E9.gif"), gif},
        {"a reference new to HTML 5", u"<img src=\"%1/red&period;png\">"_qs.arg(pics), "image/png",
         "red.png", png},
        {"a numeric reference without ;", u"<img src=\"&#47%1/red.png\">"_qs.arg(pics.mid(1)),
         "image/png", "red.png", png},
        {"an image tag", u"<image src=\"%1/red.png\">"_qs.arg(pics), "image/png", "red.png", png},
        {"file: against the base",
         u"<base href=\"%1/doc.html\"><img src=\"file:files/p1.png\">"_qs.arg(pics), "image/png",
         "p1.png", png + "p1"},
        {"file: against the page", u"<img src=\"file:files/p1.png\">"_qs, nullptr,
         u"'file:files/p1.png (/files/p1.png)' "_qs + missing},
        {"placeholders", u"<img src=\"about:blank\"><img src=\"javascript:void(0)\">"_qs},
        {"a control character before http:", u"<img src=\"&#1;http://example.org/x.png\">"_qs},
        {"pushed off the page",
         u"<img src=\"%1/red.png\" style=\"position:absolute; left:-10000px\">"_qs.arg(pics),
         "image/png", "red.png", png, true},
        {"clipped away", u"<img src=\"%1/red.png\" style=\"clip-path:inset(50%)\">"_qs.arg(pics),
         "image/png", "red.png", png, true},
        {"a picture in an svg style",
         u"<svg><style><img src=\"%1/red.png\"></style></svg>"_qs.arg(pics), "image/png", "red.png",
         png},
        {"a picture in an svg title",
         u"<svg><title><img src=\"%1/red.png\"></title></svg>"_qs.arg(pics), "image/png", "red.png",
         png, true},
        {"missing", u"<img src=\"%1/gone&eacute;.png\">"_qs.arg(pics), nullptr,
         u"'"_qs + pics + QStringLiteral("/gone\u00E9.png' ") + missing},
        {"an SVG picture", u"<img src=\"%1/dot.svg\">"_qs.arg(pics), "image/svg+xml", "dot.svg",
         svg},
        {"a srcset beside the source",
         u"<img src=\"%1/red.png\" srcset=\"%1/files/p1.png 2x\">"_qs.arg(pics), "image/png",
         "red.png", png},
        {"a link to a local file", u"<a href=\"%1/files/p1.png\">p1</a>"_qs.arg(pics), nullptr,
         u"The message refers to local files that cannot be sent with it; remove them or give "
         "their web addresses:\n"_qs +
             pics + u"/files/p1.png"_qs},
    };
    qsizetype sent = 0;
    for (const auto& t : cases) {
        SCOPED_TRACE(t.form);
        boxes.clear();
        questions.clear();
        c.utbSource->Text(QString());
        QTest::keyClicks(c.utbSource->EditWidget(), u"<p>Look:</p>"_qs + t.typed);
        QTest::keyClick(&main, Qt::Key_F5);
        ASSERT_TRUE(SendEnds());
        EXPECT_EQ(questions.size(), t.asked ? 1 : 0);
        const QList<Peers::ReceivedMail> mails = server->messages();
        if (!t.type && !t.name.isEmpty()) {
            EXPECT_EQ(boxes, QStringList{t.name});
            EXPECT_EQ(mails.size(), sent);
            continue;
        }
        EXPECT_EQ(boxes, QStringList{Mailcore::Tips::GetTip(QStringLiteral("SENT_SUCC"))});
        ASSERT_EQ(mails.size(), ++sent);
        EXPECT_FALSE(mails.last().data.contains(pics.toUtf8()));
        const Peers::MimeCrossCheck read = Peers::MimeCrossCheck::Read(mails.last().file);
        ASSERT_TRUE(read.Error.isEmpty()) << read.Error.toStdString();
        EXPECT_TRUE(read.Named(u"f"_qs).isEmpty());
        const QJsonObject picture = read.WithId(u"<DEDODOVAVAVUVAZID00>"_qs);
        if (!t.type) {
            EXPECT_TRUE(picture.isEmpty());
            continue;
        }
        EXPECT_EQ(picture["content_type"].toString(), QLatin1String(t.type));
        EXPECT_EQ(picture["filename"].toString(), t.name);
        EXPECT_EQ(picture["disposition"].toString(), "inline");
        EXPECT_EQ(picture["size"].toInt(), t.bytes.size());
        EXPECT_EQ(picture["sha256"].toString(),
                  QString::fromLatin1(
                      QCryptographicHash::hash(t.bytes, QCryptographicHash::Sha256).toHex()));
    }
}

TEST_F(ManualSendTest, RefusedRecipientGetsTheFocus) {
    Compose();
    main.Controls().txt[1]->setText(QStringLiteral("not an address"));
    QTest::keyClick(&main, Qt::Key_F5);
    ASSERT_TRUE(SendEnds());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(Mailcore::Tips::GetTip(QStringLiteral("INVALID_CC"))));
    EXPECT_EQ(QApplication::focusWidget(), main.Controls().txt[1]);
    EXPECT_TRUE(server->messages().isEmpty());
}

// An address the check let through used to end the send with the server component's words,
// naming nothing; one that cannot go on the wire is refused by the check, named.
TEST_F(ManualSendTest, AnAddressWithoutAWireFormIsRefusedByTheCheckByName) {
    Compose();
    const QString longLabel = QString(60, u'ä');
    // Named so the user sees what is wrong: unseen characters as their code points.
    const std::pair<QString, QString> cases[] = {
        {u"x@a\u2028b.org"_qs, u"x@a[U+2028]b.org"_qs},
        {u"x@a\u200Db.org"_qs, u"x@a[U+200D]b.org"_qs},
        {u"x@"_qs + longLabel + u".de"_qs, u"x@"_qs + longLabel + u".de"_qs}};
    for (const auto& [address, shown] : cases) {
        boxes.clear();
        main.Controls().txt[0]->clear();
        for (const QChar c : address) { // keys with their text, as any keyboard layout gives
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(main.Controls().txt[0], &press);
            QApplication::sendEvent(main.Controls().txt[0], &release);
        }
        ASSERT_EQ(main.Controls().txt[0]->text(), address);
        QTest::keyClick(&main, Qt::Key_F5);
        ASSERT_TRUE(SendEnds());
        EXPECT_EQ(boxes, QStringList{u'\'' + shown + u"' "_qs +
                                     Mailcore::Tips::GetTip(QStringLiteral("INVALID_TO"))});
        EXPECT_EQ(QApplication::focusWidget(), main.Controls().txt[0]);
    }
    EXPECT_TRUE(server->messages().isEmpty());
}

// A file of a template that has gone since the template was saved stays in the list, marked,
// stays in the template on the next save, and stops the send with the same words as a file
// removed after it was added.
TEST_F(ManualSendTest, TemplateAttachmentThatIsGoneStaysMarkedAndStopsTheSend) {
    Compose();
    InputBoxSeam::SetHandler(
        [](const QString&, const QString&, const QString&) { return QStringLiteral("Gone"); });
    main.menfa_Click();
    const QString notes = files.filePath("notes.txt");
    ASSERT_TRUE(QFile::remove(notes));
    main.menfn_Click();
    ASSERT_EQ(main.Controls().lsv0->count(), 0);

    ASSERT_TRUE(main.LoadTemplate(QStringLiteral("Gone")));
    main.SetTitle(QStringLiteral("Corvimo - Edit \"Gone\""));
    QListWidget* list = main.Controls().lsv0;
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "notes.txt (missing)");
    EXPECT_TRUE(Tavrel::AttachmentList::IsMissing(list->item(0)));
    EXPECT_FALSE(Tavrel::AttachmentList::IsMissing(list->item(1)));
    main.grab().save(Shots() + QStringLiteral("/main-missing-attachment.png"));

    main.menfa_Click();
    const Mailcore::TemplateData saved =
        Mailcore::TemplateReader(Mailcore::DataFolders::Paths().psTemplatesPath).Read("Gone");
    EXPECT_EQ(saved.AttachmentPaths, (QStringList{notes, files.filePath("docs")}));

    boxes.clear();
    QTest::keyClick(&main, Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(!main.SendRunning() && !boxes.isEmpty(), 60000);
    EXPECT_EQ(boxes, QStringList{u'\'' + notes + QStringLiteral("' ") +
                                 Mailcore::Tips::GetTip(QStringLiteral("ATTACH_MISSING"))});
    EXPECT_TRUE(server->messages().isEmpty());
}

// A file whose name the template's head cannot keep is refused at the attach button, by name,
// and the files around it still come in.
TEST_F(ManualSendTest, AttachingANameTheTemplateCannotKeepIsRefusedWithItsCharacter) {
    Tavrel::MainControls& c = main.Controls();
    const QString bar = files.filePath("q1|q2.txt");
    const QString broken = files.filePath("two\nlines.txt");
    const QString plain = files.filePath("plain.txt");
    for (const QString& path : {bar, broken, plain})
        Write(path, "x\n");
    chosen = {bar, plain, broken};
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(c.sbt[Tavrel::AttachmentCommands::AddFilesIndex], Qt::LeftButton);
    EXPECT_EQ(boxes, (QStringList{u'\'' + bar + "' " + Mailcore::Tips::GetTip("ATTACH_BAR"),
                                  u'\'' + broken + "' " + Mailcore::Tips::GetTip("ATTACH_BREAK")}));
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("\"|\"")));
    EXPECT_EQ(Tavrel::AttachmentList(c.lsv0).Paths(), QStringList{plain});
}

// The account a template names was deleted since: the window keeps the address, marked, and
// the send names it instead of a connection to no server, nor through the account that holds
// that address as its user name and receipt address.
TEST_F(ManualSendTest, ATemplateWhoseAccountWasDeletedNamesIt) {
    Compose();
    InputBoxSeam::SetHandler(
        [](const QString&, const QString&, const QString&) { return QStringLiteral("Weekly"); });
    main.menfa_Click();
    const auto& paths = Mailcore::DataFolders::Paths();
    Write(paths.psSMTPFile,
          QStringLiteral("127.0.0.1\t%1\tN\tN\tme@example.org\t\tOther\tother@example.org\tMe\t"
                         "me@example.org\t/SAEND\r\n")
              .arg(server->port())
              .toUtf8());
    QComboBox* account = main.Controls().cbb[6];
    Mailcore::RecordListLoader::LoadSMTPAccountList(nullptr, account); // as the options close
    ASSERT_TRUE(main.LoadTemplate(QStringLiteral("Weekly")));
    EXPECT_EQ(account->currentText(), "me@example.org");
    EXPECT_EQ(account->itemData(account->currentIndex(), Qt::ToolTipRole).toString(),
              "me@example.org (missing)");
    QTest::keyClick(&main, Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(!main.SendRunning() && !boxes.isEmpty(), 60000);
    const QString named = "'me@example.org' " + Mailcore::Tips::GetTip("SMTP_GONE");
    EXPECT_EQ(boxes, QStringList{named});
    EXPECT_TRUE(named.contains("SMTP account"));
    const QString log =
        QString::fromUtf8(Read(Mailcore::SendLog::PathFor(paths.psLogsPath, QDate::currentDate())));
    EXPECT_TRUE(log.contains("Error: " + named)) << log.toStdString();
    EXPECT_TRUE(server->messages().isEmpty());
}

// Opens as many files as the file dialog is given, copies every row to To and clicks OK.
void PickEveryRowForTo(Tavrel::frmPubSelCts& dialog, int files) {
    for (int file = 0; file < files; ++file) {
        QTest::mouseClick(dialog.sbtOpen(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.WorkbookBeingRead(); }, 120000));
    }
    QTest::mouseClick(dialog.sbtSelAll(), Qt::LeftButton);
    QTest::mouseClick(dialog.sbtTo(), Qt::LeftButton);
    QTest::mouseClick(dialog.sbtOK(), Qt::LeftButton);
}

// Select Recipients from a CSV with quoted names and a workbook whose name cell holds a line
// break: every row reaches To as one clean name, a name with a comma in quotes, and the message
// goes to all.
TEST_F(ManualSendTest, RecipientFilesGiveCleanNamesAndEveryRow) {
    Compose();
    main.Controls().txt[0]->clear();
    main.Controls().txt[1]->clear();
    main.Controls().txt[2]->clear();
    const QString csv = files.filePath("people.csv");
    Write(csv, "\"Lee, Ann\",lee@example.com\r\n\"Bob\r\nStone\",bob@example.com\r\n"
               "\"Cy \"\"C\"\" Day\",cy@example.com\r\n");
    const QString book = files.filePath("people.xlsx");
    ASSERT_TRUE(Testing::MakeWorkbook("make-names", book));
    chosen = {csv, book};
    ASSERT_TRUE(InSelectRecipients([](Tavrel::frmPubSelCts& dialog) {
        PickEveryRowForTo(dialog, 2);
        return true;
    }));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(main.Controls().txt[0]->text().toStdString(),
              "\"Lee, Ann\" <lee@example.com>, \"Smith, John\" <john@example.org>, "
              "Ann Lee <ann@example.com>, Bob Stone <bob@example.com>, Cy \"C\" Day "
              "<cy@example.com>, Dee <dee@example.net>");

    boxes.clear();
    main.activateWindow(); // back from the dialog
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(!main.SendRunning() && !boxes.isEmpty(), 60000);
    EXPECT_EQ(boxes, QStringList{Mailcore::Tips::GetTip(QStringLiteral("SENT_SUCC"))});
    const QList<Peers::ReceivedMail> mails = server->messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].rcptTos,
              (QStringList{"lee@example.com", "john@example.org", "ann@example.com",
                           "bob@example.com", "cy@example.com", "dee@example.net"}));
}

// Select Recipients by clicks and keys into a To box that holds the file's addresses in other
// forms: bare, with a name, in other letter case, behind a quoted name. Only the new address is
// appended; a bulk and a one-by-one send then mail each address once, one that stands in CC as
// well too.
TEST_F(ManualSendTest, SelectedRecipientsTheBoxHoldsAreMailedOnce) {
    SetSender();
    Tavrel::MainControls& c = main.Controls();
    c.utbSubject->Text(QStringLiteral("News"));
    c.opt[9]->setChecked(true);
    c.utbContent->Text(QStringLiteral("Hello"));
    const QString held = QStringLiteral(
        "ann@example.org, Bob <bob@example.org>, CY@EXAMPLE.ORG, \"Day, Dee\" <Dee@Example.Org>");
    c.txt[0]->setText(held);
    c.txt[1]->setText(QStringLiteral("Ann <ann@example.org>"));
    const QString txt = files.filePath("people.txt");
    Write(txt, "Ann\tann@example.org\r\nBob\tbob@example.org\r\nCy\tcy@example.org\r\n"
               "Dee\tdee@example.org\r\nEve\teve@example.org\r\n");
    chosen = {txt};
    ASSERT_TRUE(InSelectRecipients([](Tavrel::frmPubSelCts& dialog) {
        const bool active = QTest::qWaitForWindowActive(&dialog);
        QTest::mouseClick(dialog.sbtOpen(), Qt::LeftButton);
        QTest::keyClick(dialog.lstAll(), Qt::Key_A, Qt::AltModifier);
        QTest::mouseClick(dialog.sbtTo(), Qt::LeftButton);
        QTest::keyClick(dialog.lstTo(), Qt::Key_Return);
        return active;
    }));
    EXPECT_EQ(c.txt[0]->text().toStdString(),
              QString(held + ", Eve <eve@example.org>").toStdString());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();

    const QStringList once{"ann@example.org", "bob@example.org", "CY@EXAMPLE.ORG",
                           "Dee@Example.Org", "eve@example.org"};
    main.activateWindow(); // back from the dialog
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(!main.SendRunning() && !boxes.isEmpty(), 60000);
    EXPECT_EQ(boxes.join('|').toStdString(), Mailcore::Tips::GetTip("SENT_SUCC").toStdString());
    ASSERT_EQ(server->messages().size(), 1);
    EXPECT_EQ(server->messages()[0].rcptTos.join(' ').toStdString(), once.join(' ').toStdString());

    main.Menus().Item(QStringLiteral("menfb"))->setChecked(true);
    QTest::keyClick(&main, Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(!main.SendRunning() && boxes.size() == 2, 60000);
    EXPECT_EQ(boxes.last(), "Total of 5 message(s) sent successfully!");
    const QList<Peers::ReceivedMail> mails = server->messages().mid(1);
    QStringList to;
    for (const Peers::ReceivedMail& mail : mails)
        to << mail.rcptTos;
    EXPECT_EQ(to.join(' ').toStdString(), once.join(' ').toStdString());
}

} // namespace

namespace {

class SlowServerTest : public ManualSendTest {
protected:
    // Each message waits for its answer until the test releases it.
    Peers::SmtpServerOptions ServerOptions() const override {
        Peers::SmtpServerOptions options;
        options.holdData = true;
        return options;
    }

    // Once the first message is in and waits for its answer.
    bool FirstMessageHeld() {
        return QTest::qWaitFor([this] { return server->arrived() == 1; }, 60000);
    }
    // Every message is answered as it comes.
    bool SendEndsReleasing() {
        return QTest::qWaitFor(
            [this] {
                server->release();
                return !main.SendRunning();
            },
            60000);
    }
};

TEST_F(SlowServerTest, CancelIsSeenWhileTheServerIsSlow) {
    Compose();
    main.Controls().txt[0]->setText(QStringLiteral("a@example.org, b@example.org, c@example.org"));
    main.Controls().txt[1]->clear();
    main.Controls().txt[2]->clear();
    main.Menus().Item(QStringLiteral("menfb"))->setChecked(true);

    QTest::keyClick(&main, Qt::Key_F5);
    ASSERT_TRUE(FirstMessageHeld());
    const qsizetype acceptedAtCancel = server->messages().size();
    QTest::mouseClick(progress.sbtCancel(), Qt::LeftButton);
    server->release();
    ASSERT_TRUE(SendEnds());

    // The click came while the first message still waited for the server's answer.
    EXPECT_EQ(acceptedAtCancel, 0);
    EXPECT_EQ(server->messages().size(), 1);
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(main.Panel(1)->text(), " Ready.");
    EXPECT_FALSE(main.SendRunning());

    // Sent again, the window asks whether to take up where the run stopped; Yes serves the two
    // left, and the result box tells this run's messages from the earlier one's.
    QStringList questions;
    MessageBoxSeam::SetHandler(
        [&](MessageBoxSeam::Style style, const QString&, const QString& text) {
            if (style != MessageBoxSeam::Style::YesNoCancel) {
                boxes << text;
                return MessageBoxSeam::Answer::Ok;
            }
            questions << text;
            return MessageBoxSeam::Answer::Yes;
        });
    boxes.clear();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_F5);
    ASSERT_TRUE(SendEndsReleasing());
    ASSERT_EQ(questions.size(), 1) << boxes.join('\n').toStdString();
    EXPECT_TRUE(questions[0].contains("after 1 of its 3 recipient(s); the last one served was "
                                      "a@example.org."))
        << questions[0].toStdString();
    QStringList to;
    for (const Peers::ReceivedMail& mail : server->messages())
        to << mail.rcptTos;
    EXPECT_EQ(to, (QStringList{"a@example.org", "b@example.org", "c@example.org"}));
    EXPECT_EQ(boxes, QStringList{"2 message(s) sent successfully in this run; 1 had been sent by "
                                 "the earlier run it took up."});
}

// File > Exit chosen with the mouse while a one-by-one send waits on the server: the program
// asks, lets the message in hand finish, logs the run's "Stopped" block and then ends.
TEST_F(SlowServerTest, FileExitDuringAOneByOneSendStopsAfterTheCurrentMessage) {
    Compose();
    main.Controls().txt[0]->setText(
        QStringLiteral("a@example.org, b@example.org, c@example.org, d@example.org"));
    main.Controls().txt[1]->clear();
    main.Controls().txt[2]->clear();
    main.Menus().Item(QStringLiteral("menfb"))->setChecked(true);
    MessageBoxSeam::SetHandler([this](MessageBoxSeam::Style, const QString&, const QString& text) {
        boxes << text;
        if (text == Mailcore::Tips::GetTip(QStringLiteral("EXIT_SENDING")))
            return MessageBoxSeam::Answer::Yes;
        return text == Mailcore::Tips::GetTip(QStringLiteral("SAVE_MAIL_PROMPT"))
                   ? MessageBoxSeam::Answer::No
                   : MessageBoxSeam::Answer::Ok;
    });
    QSignalSpy unloaded(&main, &frmPubMain::Unloaded);
    QTest::keyClick(&main, Qt::Key_F5);
    ASSERT_TRUE(FirstMessageHeld());
    const qsizetype acceptedAtExit = server->messages().size();
    ASSERT_TRUE(Testing::ChooseByMouse(main.menuBar(), main.Menus().Item(QStringLiteral("menfx"))));
    server->release();
    ASSERT_TRUE(SendEnds());

    EXPECT_EQ(acceptedAtExit, 0);
    EXPECT_TRUE(boxes.contains(Mailcore::Tips::GetTip(QStringLiteral("EXIT_SENDING"))));
    EXPECT_EQ(unloaded.count(), 1);
    const QList<Peers::ReceivedMail> mails = server->messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].rcptTos, QStringList{"a@example.org"});
    QFile file(Mailcore::SendLog::PathFor(Mailcore::DataFolders::Paths().psLogsPath,
                                          QDate::currentDate()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList log =
        QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log.mid(log.size() - 4, 3),
              (QStringList{"Stopped: 1 of 4 message(s) sent.", "Sent to: a@example.org",
                           "Not reached: b@example.org, c@example.org, d@example.org"}));
    EXPECT_TRUE(log.last().startsWith("End: "));
    EXPECT_TRUE(log.filter("unknown error").isEmpty()) << log.join('\n').toStdString();
    EXPECT_FALSE(main.SendRunning());
}

} // namespace

// Options that could not be read at the start are unknown, not the defaults: F5 sends nothing
// and says so in a box that names the file, whatever proxy setting the file may hold.
TEST_F(ManualSendTest, OptionsThatCouldNotBeReadSendNothingAndSaySo) {
    const QString options = Mailcore::DataFolders::Paths().psOptionsFile;
    QFile::remove(options);
    ASSERT_EQ(::mkfifo(options.toLocal8Bit().constData(), 0600), 0);
    Mailcore::Options::Shared().LoadAtStartup();
    ComposePlain(1, QStringLiteral("Ann"));
    QTest::keyClick(&main, Qt::Key_F5);
    ASSERT_TRUE(SendEnds());
    QFile::remove(options);
    Mailcore::Options::Shared().LoadAtStartup();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(options)) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].endsWith(Mailcore::Tips::GetTip(QStringLiteral("SEND_OPTIONS_UNREAD"))))
        << boxes[0].toStdString();
    EXPECT_TRUE(server->messages().isEmpty());
}
