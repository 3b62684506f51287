// The rich body's input order: when held input and calls may go on to the page.
#include "app/editor/InputOrder.h"

#include <gtest/gtest.h>

#include <string>

using Tavrel::InputOrder;
using Document = InputOrder::Document;
using Opened = InputOrder::Opened;

namespace {

// Steps given as letters: L load, D loaded, O open, H held input announced, I input announced
// that went on, C clipboard read begins, c it ends, K wait for keys begins, k it ends, A the
// page's answer to the opening.
void Play(InputOrder& order, const std::string& steps, std::string& opened) {
    for (const char step : steps) {
        switch (step) {
        case 'L':
            order.Load();
            break;
        case 'D':
            order.Loaded();
            break;
        case 'O':
            order.Open();
            break;
        case 'H':
        case 'I':
            order.Announced(step == 'H');
            break;
        case 'C':
            order.ReadClipboard();
            break;
        case 'c':
            order.ClipboardRead();
            break;
        case 'K':
            order.AwaitKeys();
            break;
        case 'k':
            order.KeysSeen();
            break;
        case 'A':
            switch (order.OpeningAnswered()) {
            case Opened::Again:
                opened += 'g';
                order.Open(); // as the editor asks again
                break;
            case Opened::Loading:
                opened += 'l';
                break;
            case Opened::Open:
                opened += 'o';
                break;
            }
            break;
        default:
            FAIL() << "no step " << step;
        }
    }
}

} // namespace

TEST(InputOrder, InputGoesOnOnlyOnceThePageHasRunWhatTheWindowGaveBeforeIt) {
    const struct {
        const char* steps;
        const char* opened; // what each answer led to: g again, l loading, o open
        Document now;
        bool holdsCalls;
    } cases[] = {
        {"", "", Document::Open, false},
        {"L", "", Document::Loading, true},
        {"LD", "", Document::Open, false},
        {"LDO", "", Document::Opening, false},
        {"LDOA", "o", Document::Open, false},
        // The window's answer to held input goes to the page first.
        {"LDOHA", "g", Document::Opening, false},
        {"LDOHAA", "go", Document::Open, false},
        // Input held before the opening was answered before it.
        {"LHDOA", "o", Document::Open, false},
        {"LDOIA", "o", Document::Open, false},
        // A load that takes over from an opening keeps everything held, announced input too.
        {"LDOLA", "l", Document::Loading, true},
        {"LDOLHA", "l", Document::Loading, true},
        {"LDOLDOA", "o", Document::Open, false},
        // The waits of the calls overlap: each ends by itself.
        {"C", "", Document::Open, true},
        {"Cc", "", Document::Open, false},
        {"KCk", "", Document::Open, true},
        {"KCkc", "", Document::Open, false},
        {"KCck", "", Document::Open, false},
        // A load begun during a wait outlasts it.
        {"KLk", "", Document::Loading, true},
        {"CLcD", "", Document::Open, false},
    };
    for (const auto& c : cases) {
        InputOrder order;
        std::string opened;
        Play(order, c.steps, opened);
        EXPECT_EQ(opened, c.opened) << c.steps;
        EXPECT_EQ(order.Now(), c.now) << c.steps;
        EXPECT_EQ(order.HoldsCalls(), c.holdsCalls) << c.steps;
    }
}

TEST(InputOrder, AWaitOrLoadBegunTwiceIsBegunOnce) {
    InputOrder order;
    EXPECT_TRUE(order.Load());
    EXPECT_FALSE(order.Load());
    order.Loaded();
    EXPECT_TRUE(order.Load());
    EXPECT_TRUE(order.AwaitKeys());
    EXPECT_FALSE(order.AwaitKeys());
    order.KeysSeen();
    EXPECT_TRUE(order.AwaitKeys());
}
