/*
 * Checks that SpaceTrim::Trim strips only space characters from both ends, keeps tabs, carriage
 * returns and line feeds, and turns all-space text into an empty string.
 */
#include "mailcore/sending/SpaceTrim.h"

#include <gtest/gtest.h>

TEST(SpaceTrim, RemovesSpacesOnlyAtBothEnds) {
    const struct {
        QString text;
        QString trimmed;
    } cases[] = {
        {"  a b  ", "a b"},
        {"\tSubject", "\tSubject"},
        {"a@example.org\t", "a@example.org\t"},
        {" \r\nx\n ", "\r\nx\n"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mailcore::SpaceTrim::Trim(c.text), c.trimmed) << c.text.toStdString();
}
