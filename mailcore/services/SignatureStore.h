#pragma once

#include <QString>
#include <QStringList>

namespace Mailcore {

// The signature list's rows and the signature menu's entries, in the order of signs.dll.
struct SignatureListData {
    QStringList Names;
    int BoldRow = -1; // the default signature's row
    // The names, the default's followed by " (default)".
    QStringList MenuCaptions;
};

// The signs folder: signs.dll with one line per signature (name, Tab, path of a linked file or
// nothing) and sign_<name>.dll with the text of each signature that is not linked.
class SignatureStore {
public:
    SignatureStore(QString signsPath, QString signsFile);

    // The content file of a name; the empty text for a name that is not safe as a file name.
    QString ContentFile(const QString& name) const;

    // Modes: "A" add NewName, "M" save the text or link of Name (moving its line to the end),
    // "D" delete Name, "R" rename Name to NewName, "C" delete every signature. False when the
    // mode is unknown, a name is refused as a file name or a file could not be written; the
    // store then holds what it held before.
    bool SaveSignature(const QString& Mode, const QString& Name, const QString& NewName,
                       const QString& Content, const QString& LinkedFile) const;

    // The rows and menu entries; the default is the signature of that exact name.
    SignatureListData LoadSignatureList(const QString& defaultName) const;

    // The text of a signature: its linked file's or its content file's, read by detected
    // encoding; empty for an unknown name.
    QString Text(const QString& name) const;

private:
    bool Add(const QString& name, const QString& content, const QString& linkedFile) const;
    bool Save(const QString& name, const QString& content, const QString& linkedFile) const;
    bool Delete(const QString& name) const;
    bool Rename(const QString& name, const QString& newName) const;
    bool Clear() const;
    // The line of a signature; line breaks and Tabs in the path become blanks.
    static QString Line(const QString& name, const QString& linkedFile);

    QString path_;
    QString file_;
};

} // namespace Mailcore
