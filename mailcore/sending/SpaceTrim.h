#pragma once

#include <QString>

namespace Mailcore {

// Leading and trailing spaces removed, and nothing else: a Tab or a line break is content (a
// subject may begin with a Tab) or a fault the address check must see.
class SpaceTrim {
public:
    static QString Trim(const QString& text);
    static QStringView Trim(QStringView text);
    // Empty or spaces only. Every blank test of the message editor asks this, so a body of
    // line breaks or Tabs counts as content everywhere alike.
    static bool IsBlank(const QString& text);
};

} // namespace Mailcore
