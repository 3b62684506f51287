// Which executables an image name ends.
#include "platform/process/ProcessKiller.h"

#include <gtest/gtest.h>

using Platform::ProcessKiller;

// A name matches only the executable's base name: case is ignored, and so is an .exe ending on
// either side, while prefixes, suffixes and paths do not match.
TEST(ProcessKillerTest, ImageNameMatchesTheBaseNameOnly) {
    // In the last case, a base name made only of .exe does not match even the same text.
    const struct {
        const char* executable;
        const char* name;
        bool matches;
    } cases[] = {
        {"/opt/corvimo/tavrels", "tavrels", true},
        {"/opt/corvimo/tavrels", "TAVRELS.EXE", true},
        {"/opt/corvimo/Tavrels.exe", "tavrels", true},
        {"/opt/corvimo/tavrels", "vrels", false}, // no suffix match
        {"/opt/corvimo/mytavrels", "tavrels", false},
        {"/opt/corvimo/tavrels-old", "tavrels", false},
        {"/opt/corvimo/tavrels", "corvimo/tavrels", false}, // a path never matches
        {"/opt/corvimo/tavrels", "", false},
        {"", "tavrels", false},
        {"/opt/corvimo/.exe", ".exe", false},
    };
    // Both strings go into the failure message, so a failing case names its pair.
    for (const auto& c : cases)
        EXPECT_EQ(ProcessKiller::ImageNameMatches(c.executable, c.name), c.matches)
            << c.executable << " / " << c.name;
}

TEST(ProcessKillerTest, EmptyNameEndsNothing) {
    // An empty name ends no process, so the count returned is 0.
    EXPECT_EQ(ProcessKiller::KillByImageName(QString()), 0);
}
