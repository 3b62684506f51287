#pragma once

#include "platform/ini/IniDocument.h"

#include <QString>

#include <optional>

namespace Mailcore {

// What a template is known by whatever its name: the key "Id" of its head's section "Head".
// A save gives a head without one a new id and keeps the one it has; a rename, by the Templates
// Manager or by moving the files, keeps it. A send run follows its template by it.
class TemplateId {
public:
    static constexpr auto Key = "Id";

    // The id the head carries; empty when it has none.
    static QString Of(const Platform::IniDocument& head);
    // A new id.
    static QString New();
    // Sets the id (a new one when none is given) when the head has none.
    static void Give(Platform::IniDocument& head, const QString& id = {});
    // Sets the id, replacing the one the head has.
    static void Set(Platform::IniDocument& head, const QString& id);

    // The id of the template of the name, given it first when its head has none (as one change
    // of the folder, under its lock). Nothing when the head is missing or could not be read or
    // written.
    static std::optional<QString> Ensure(const QString& templatesPath, const QString& name);

    // The name whose head file carries id, looked for among every head file of the folder;
    // nothing when none does, or when more than one does: an id two heads carry (a copy made
    // by hand) names neither.
    static std::optional<QString> Find(const QString& templatesPath, const QString& id);
    // Every name whose head file carries id, by file name order.
    static QStringList Holders(const QString& templatesPath, const QString& id);
    // The names of every head file of the folder, by file name order, and the head file of one.
    static QStringList HeadNames(const QString& templatesPath);
    static QString HeadFile(const QString& templatesPath, const QString& name);
};

} // namespace Mailcore
