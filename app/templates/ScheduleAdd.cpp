/*
 * Decides whether a new schedule line may be appended and which line that is. The checks run in a
 * fixed order and the first failure wins: the stored focus-loss refusals, a missing template, the
 * template's addresses, a Specific moment already past, the repeat boxes checked again, and
 * finally a line equal to one already listed.
 */
#include "app/templates/ScheduleAdd.h"

#include "app/templates/ScheduleChecks.h"

namespace Tavrel {

std::optional<ScheduleAdd::Refusal> ScheduleAdd::Check(const Input& input,
                                                       const AddressCheck& addresses,
                                                       const QDateTime& now, QString& line) {
    if (input.intervalRefused)
        return Refusal{QStringLiteral("INTERVAL_LIMIT"), {}};
    if (input.timesRefused)
        return Refusal{QStringLiteral("TIMES_LIMIT"), {}};
    if (!input.templateName)
        return Refusal{QStringLiteral("NEED_TEMP_S"), {}};
    if (!addresses(*input.templateName))
        return Refusal{QStringLiteral("INVALID_MSG"), *input.templateName};
    if (input.specific && *input.specific < now)
        return Refusal{QStringLiteral("PAST_TIME"), {}};
    // The line is chosen before the repeat checks, so a later refusal can leave it filled in;
    // callers read it only when nothing is returned.
    line = input.repeat ? input.repeated : input.entry;
    if (input.repeat) {
        if (!ScheduleChecks::IntervalPasses(input.interval))
            return Refusal{QStringLiteral("INTERVAL_LIMIT"), {}};
        if (!ScheduleChecks::TimesPass(input.times, input.interval, input.start))
            return Refusal{QStringLiteral("TIMES_LIMIT"), {}};
    }
    // An exact text match with a listed row is refused, so the same line is never appended twice.
    if (input.rows.contains(line))
        return Refusal{QStringLiteral("SCHE_EXIST"), {}};
    return std::nullopt;
}

} // namespace Tavrel
