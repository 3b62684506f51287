/*
 * Tests PreviewMemory against a FakeMainWindow. It reads the edited template's name from the
 * window title and remembers what was being edited before the first preview. Restore loads that
 * back, following any rename or delete made in the meantime. With nothing previewed, Restore
 * leaves the window as it was.
 */
#include "app/templates/PreviewMemory.h"

#include "tests/app/support/FakeMainWindow.h"

#include <gtest/gtest.h>

using Tavrel::PreviewMemory;

TEST(PreviewMemory, EditedNameFromTheTitle) {
    // Only the exact Edit form with a quoted name yields a name; empty quotes, a new message and a
    // Preview title all give an empty string.
    EXPECT_EQ(PreviewMemory::EditedName("Corvimo - Edit \"Offer 1\""), "Offer 1");
    EXPECT_EQ(PreviewMemory::EditedName("Corvimo - Edit \"\""), "");
    EXPECT_EQ(PreviewMemory::EditedName("Corvimo - New Message"), "");
    EXPECT_EQ(PreviewMemory::EditedName("Corvimo - Preview \"Offer\""), "");
}

TEST(PreviewMemory, FirstPreviewIsRememberedAndCloseRestoresIt) {
    Testing::FakeMainWindow main;
    main.title = "Corvimo - Edit \"Offer\"";
    main.changed = true;
    PreviewMemory memory(main);
    // The second preview must not replace what was remembered, so "Offer" survives "Letter".
    memory.Preview("Invoice");
    memory.Preview("Letter");
    EXPECT_EQ(main.title, "Corvimo - Preview \"Letter\"");
    // Previewing clears the changed flag even though the edited template was changed.
    EXPECT_FALSE(main.changed);
    EXPECT_EQ(memory.Remembered(), "Offer");
    memory.Restore();
    EXPECT_EQ(main.loaded, (QStringList{"Invoice", "Letter", "Offer"}));
    EXPECT_EQ(main.title, "Corvimo - Edit \"Offer\"");
}

TEST(PreviewMemory, NewMessageRenameAndDeleteAreFollowed) {
    const struct {
        const char* title;
        const char* renamedTo; // the remembered template renamed, when given
        bool deleted;
        const char* restoredTitle;
        int newMessages;
    } cases[] = {
        {"Corvimo - New Message", nullptr, false, "Corvimo - New Message", 1},
        {"Corvimo - Edit \"Offer\"", "Deal", false, "Corvimo - Edit \"Deal\"", 0},
        {"Corvimo - Edit \"Offer\"", nullptr, true, "Corvimo - New Message", 1},
    };
    // Each case previews "Other" over the given title: a new message is restored as a new one; a
    // rename is followed to "Deal"; a deleted template falls back to a new message.
    for (const auto& c : cases) {
        Testing::FakeMainWindow main;
        main.title = c.title;
        PreviewMemory memory(main);
        memory.Preview("Other");
        if (c.renamedTo)
            memory.Renamed("Offer", c.renamedTo);
        if (c.deleted)
            memory.Deleted("Offer");
        memory.Restore();
        EXPECT_EQ(main.title, c.restoredTitle) << c.title;
        EXPECT_EQ(main.newMessages, c.newMessages) << c.title;
    }
}

TEST(PreviewMemory, NothingPreviewedLeavesTheMainWindowAlone) {
    Testing::FakeMainWindow main;
    main.title = "Corvimo - Edit \"Offer\"";
    main.changed = true;
    PreviewMemory(main).Restore();
    EXPECT_TRUE(main.loaded.isEmpty());
    EXPECT_TRUE(main.changed);
}
