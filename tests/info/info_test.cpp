/*
 * Tests the help message and the contact link chosen between two accounts.
 */
#include "info/info.hpp"

#include <gtest/gtest.h>

#include <set>

#include "support/fakes.hpp"

namespace ywf {
namespace {

using test::FakeTool;

// One information message with a fixed text and title is shown, and nothing else is checked or
// changed.
TEST(Help, ShowsTheTwoLinesAndTouchesNothing) {
    FakeTool t;
    showHelp(t.tool);
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_EQ(t.messages.shown[0].text,
              "本程序由墨云樵夫编写，体积小，无须安装，\n操作方便，非常适合盲人使用.");
    EXPECT_EQ(t.messages.shown[0].title, "温馨提示");
    EXPECT_EQ(t.messages.shown[0].kind, MessageKind::information);
}

// The fake clock gives the same tick on all 40 calls, yet both links appear, so the choice differs
// between calls even when the tick does not.
TEST(Contact, PicksEitherAccountWithAFreshSeedEachTime) {
    FakeTool t;
    std::set<std::string> links;
    for (int i = 0; i < 40; ++i) openContactLink(t.tool);  // the same tick every time
    for (const auto& l : t.link.opened) links.insert(l);
    const std::string prefix = std::string(YWF_TEST_CONTACT_SCHEME) + "://message/?uin=";
    EXPECT_EQ(links, (std::set<std::string>{prefix + YWF_TEST_CONTACT_FIRST,
                                            prefix + YWF_TEST_CONTACT_SECOND}));
}

}  // namespace
}  // namespace ywf
