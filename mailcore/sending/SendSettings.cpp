/*
 * Builds the settings a send reads, either from the option arrays already loaded or from the
 * options file read afresh. Both paths fill the same three option texts plus the reason the
 * options are unread. ActiveProxyLine and PauseSeconds then derive the values a send uses from
 * those texts.
 */
#include "mailcore/sending/SendSettings.h"

#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "platform/files/StoredFile.h"

#include <algorithm>

namespace Mailcore {

QString SendSettings::ActiveProxyLine() const {
    // The comparison keeps case and spacing, so "true" or " True" leaves the proxy off.
    return ProxyUse == u"True" ? ProxyLine : QString();
}

int SendSettings::PauseSeconds() const {
    bool ok = false;
    // Read wide, so a number past the int range still means the longest pause.
    const qlonglong seconds = OboInterval.trimmed().toLongLong(&ok);
    // For example, "20" gives 20, "9999999999" gives 300, "-5" gives 0, and "abc" or an empty text
    // gives 0.
    return ok ? int(std::clamp<qlonglong>(seconds, 0, MaxPauseSeconds)) : 0;
}

SendSettings SendSettings::FromOptions() {
    const Options& options = Options::Shared();
    // The brace order follows the field order ProxyUse, ProxyLine, OboInterval, Unread.
    return {options.psProxyOpt[0], options.psProxyOpt[1], options.psOtherOpt[7], options.Unread()};
}

SendSettings SendSettings::FromFile() {
    // Unread takes StoredFile::Problem's text for the options file, read as a record file.
    return {Options::ReadKey(QStringLiteral("Proxy Server"), QStringLiteral("Use")),
            Options::ReadKey(QStringLiteral("Proxy Server"), QStringLiteral("Default")),
            Options::ReadKey(QStringLiteral("Other"), QStringLiteral("OBO Interval")),
            Platform::StoredFile::Problem(DataFolders::Paths().psOptionsFile,
                                          Platform::StoredFile::Kind::Record)};
}

} // namespace Mailcore
