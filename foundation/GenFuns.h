#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

class QTreeWidget;
class QWidget;

namespace Fundal {

// Small helpers shared by the windows of both programs and the SMTP component.
class GenFuns {
public:
    // The code pages of the registry's MIME database, each its charset name, " | " and its
    // caption, joined by " || ".
    QString GetCharsetList() const;
    // "#RRGGBB" of a colour value that holds red in its lowest byte.
    QString LongToHTMLColor(qint32 Color) const;
    // Menu captions and tool tips of a window from the language files "menus.dll" and
    // "tips.dll" (section: the window's objectName; keys: foundation/ControlName.h). A file that
    // does not exist means the one beside the programs.
    void SetMenuCaption(QWidget* Target, const QString& MenusFile = QString()) const;
    void SetTip(QWidget* Target, const QString& TipsFile = QString()) const;
    // True when an element equals Target: numbers by value, texts exactly.
    bool InVar(const QVariant& Target, const QVariantList& VarList) const;
    // Fits every column of a list with items to its content, at least the number in the
    // column's Tag (header item data, Qt::UserRole).
    void AdjListColWid(QTreeWidget* Target) const;
    // Files below the folder at any depth; -1 for a blank path or no folder.
    qint32 GetFilesQty(const QString& Path) const;
    // True when the link (symbolic link or .desktop link) points at an existing file or folder.
    bool CheckShortcut(const QString& Shortcut) const;
    QString GetSysTempPath() const;
    // "Sun" for 1 to "Sat" for 7; the empty text otherwise.
    QString GetEnglishWeekday(qint16 WeekSN) const;
    // "Jan" for 1 to "Dec" for 12; the empty text otherwise.
    QString GetEnglishShortMonth(qint16 MonthSN) const;
};

} // namespace Fundal
