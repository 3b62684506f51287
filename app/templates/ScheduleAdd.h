#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Tavrel {

// The checks of the schedule editor's Add, in their order, and the line it writes.
class ScheduleAdd {
public:
    struct Input {
        bool intervalRefused = false;        // the last interval check, on focus loss
        bool timesRefused = false;           // the last times check, on focus loss
        std::optional<QString> templateName; // nothing: no template chosen
        QString entry;                       // the line without repeat part, from the pickers
        QString repeated;                    // the same line with the repeat boxes' part
        std::optional<QDateTime> specific;   // a Specific entry's moment
        bool repeat = false;
        QString interval;
        QString times;
        QTime start; // the kind's time, for the times check
        QStringList rows;
    };
    struct Refusal {
        QString key;
        QString quoted; // put in single quotes before the key's text when not empty
    };

    using AddressCheck = std::function<bool(const QString& templateName)>;

    // The line to append, or the first refusal. With Repeat ticked the two repeat checks run
    // again on the boxes as they stand, so a value changed after its check never reaches the
    // file.
    static std::optional<Refusal> Check(const Input& input, const AddressCheck& addresses,
                                        const QDateTime& now, QString& line);
};

} // namespace Tavrel
