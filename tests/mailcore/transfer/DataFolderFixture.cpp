/*
 * Builds a full data folder for transfer tests and reads folders back for comparison. SetUp runs
 * the base setup and then FillDataFolder, which creates the data folders, keeps their paths in
 * data, and writes sample files of every kind the fixture's tests use. Tree maps each regular file
 * below a root to its bytes, keyed by relative path. Part narrows that map to one file or folder,
 * so tests can compare before and after an import.
 */
#include "DataFolderFixture.h"

#include "mailcore/data/DataFolders.h"
#include "mailcore/data/ProxyServer.h"
#include "mailcore/data/SMTPAccount.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

QMap<QString, QByteArray> DataFolderFixture::Tree(const QString& root) {
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Links are skipped, so a planted link is never read through. mid(root.size() + 1) drops
        // the root and its slash: root "/d" and path "/d/data/x.dll" give "data/x.dll".
        if (!it.fileInfo().isSymLink())
            files.insert(path.mid(root.size() + 1), Read(path));
    }
    return files;
}

QMap<QString, QByteArray> DataFolderFixture::Part(const QString& root, const QString& relative) {
    QMap<QString, QByteArray> part;
    const QMap<QString, QByteArray> all = Tree(root);
    for (auto it = all.begin(); it != all.end(); ++it) {
        // The appended slash keeps "data/signs" from matching "data/signsX". The exact match
        // covers a single file.
        if (it.key() == relative || it.key().startsWith(relative + u'/'))
            part.insert(it.key(), it.value());
    }
    return part;
}

void DataFolderFixture::WriteFile(const QString& path, const QByteArray& bytes) {
    // Parent folders are made first, so a file can be written into a folder that does not exist
    // yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    Write(path, bytes);
}

void DataFolderFixture::SetUp() {
    StoreHome::SetUp();
    FillDataFolder();
}

QString DataFolderFixture::NewFolder(const QString& name) const {
    // The folder is made beside the data home, not inside it. cleanPath resolves the ".." only in
    // the returned path.
    const QString path = DataHome() + QStringLiteral("/../outside/") + name;
    QDir().mkpath(path);
    return QDir::cleanPath(path);
}

void DataFolderFixture::FillDataFolder() {
    // ASSERT_TRUE returns from this function on failure, which leaves data unset.
    ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
    data = Mailcore::DataFolders::Paths();
    const QString t = data.psTemplatesPath + u'/';
    Write(data.psTemplatesFile, QStringLiteral("Weekly\r\nGrüße an alle\r\n").toUtf8());
    // Each name in the list written above gets a head, a body and a schedule file.
    for (const QString& name : {QStringLiteral("Weekly"), QStringLiteral("Grüße an alle")}) {
        WriteFile(t + "head_" + name + ".dll",
                  "[Head]\r\nTo=ann@example.org\r\nSubject=SGVsbG8=\r\n");
        WriteFile(t + "content_" + name + ".dll", ("Body of " + name + "\r\n").toUtf8());
        WriteFile(t + "sche_" + name + ".dll", "Weekly    Mon 09:00 (R: I 5 T 2)\r\n");
    }
    const QString linked = NewFolder("mine") + "/linked.txt";
    WriteFile(linked, "A signature in a file of my own");
    // The Plain entry has no link, so its text comes from sign_Plain.dll. The Linked entry points
    // to the file outside the data folder.
    Write(data.psSignsFile, ("Plain\t\r\nLinked\t" + linked + "\r\n").toUtf8());
    WriteFile(data.psSignsPath + "/sign_Plain.dll", "Best regards\r\nAnn");
    Write(data.psMacrosFile, "{My Name}\tAnn\tMy Information\tU\r\n");
    Write(data.psPromptsFile, "ann@example.org\r\nBob <bob@example.org>\r\n");

    QByteArray accounts;
    for (const QString& server :
         {QStringLiteral("smtp.one.example"), QStringLiteral("smtp.two.example")}) {
        Mailcore::SMTPAccount account;
        account.Server = server;
        account.Port = "587";
        account.Logon = true;
        account.User = "ann";
        account.Password = QString::fromLatin1(AccountPassword);
        account.EmailAddr = "ann@example.org";
        // Each account becomes one line ending in CR LF.
        accounts += account.ToLine().value().toUtf8() + "\r\n";
    }
    Write(data.psSMTPFile, accounts);
    Mailcore::ProxyServer proxy;
    proxy.Host = "proxy.example";
    proxy.Port = "1080";
    proxy.Logon = true;
    proxy.User = "px";
    proxy.Password = QString::fromLatin1(ProxyPassword);
    Write(data.psProxyFile, proxy.ToLine().value().toUtf8() + "\r\n");
    Write(data.psSendersFile, "Ann\tann@example.org\tme\r\n");
    // As every start leaves it: the heads are in this version's form.
    Write(data.psOptionsFile, "[Proxy Server]\r\nUse=False\r\n[Other]\r\nStartup=Last\r\n"
                              "Upgraded=Yes\r\nUpgradedV50=Yes\r\n");
    WriteFile(data.psLogsPath + "/202611.log", "November\r\n");
    WriteFile(data.psLogsPath + "/202612.log", "December\r\n");
    WriteFile(data.psZipsPath + "/folder.zip", QByteArray("PK\x05\x06", 4) + QByteArray(18, 0));
    Write(data.QueuesFile, "Weekly\r\n");
}
