#pragma once

#include "smtp/Contact.h"

#include <QString>

#include <array>
#include <memory>

namespace Mailcore {

// The settings of the options file as the main program keeps them between loads. A part that
// changes a key also sets its slot; otherwise the slot keeps its value until the next load.
class Options {
public:
    static Options& Shared();

    std::array<QString, 2> psProxyOpt; // [Proxy Server] Use, Default
    std::array<QString, 1> psSMTPOpt;  // [SMTP Account] Default
    std::shared_ptr<Qpx::Contact> pDefaultSender = std::make_shared<Qpx::Contact>();
    std::array<QString, 2> psSignOpt;  // [Signature] Default, AutoAdd
    std::array<QString, 9> psOtherOpt; // [Other] Startup ... Del Folder
    std::array<QString, 4> psPosOpt;   // [Position] Left, Top, Width, Height

    // Writes the preference defaults; no other key changes and the slots stay as they are.
    // False when a key could not be written (the others are still written).
    bool WriteDefaultOptions() const;
    // Overwrites every slot from the file; a missing key empties its slot. A True/False key
    // typed in another letter case loads as "True" or "False" (OptionFlag).
    void LoadOptions();
    // Loads at start-up, repairing a new or damaged file: when [Proxy Server] "Use" is neither
    // "True" nor "False" in any letter case, writes the defaults and loads again. A file that is
    // there but cannot be read is left as it is: the defaults serve this run, and Unread says why.
    void LoadAtStartup();
    // Why the options file could not be read at start-up, naming it; empty when it was read.
    const QString& Unread() const { return unread_; }

    // One key read afresh from the options file, for the scheduler, which reads at each run. A
    // "Default" of [SMTP Account] or [Proxy Server] that names no line of its record file reads
    // as empty, as no default does; a True/False key reads as LoadOptions loads it.
    static QString ReadKey(const QString& Section, const QString& Key);

private:
    // The preference defaults in the slots, as WriteDefaultOptions writes them.
    void UseDefaults();

    QString unread_;
};

} // namespace Mailcore
