// Scripted answers of the social login dialog: the dialog is shown, and the
// answer taps the named user's row, or the close button for "cancel", as a
// player would; an answer that names nobody leaves the dialog open.

#include <optional>
#include <string>

#include "src/services/social/social.h"
#include "tests/src/ui/screens/screens_test_env.h"

namespace screenstest {
namespace {

class SocialScriptedPicks : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    engine::Screen::SetSize(1080, 1920);
    engine::Screen::SetSafeArea({0, 0, 1080, 1920});
    AllowWarnings("social/picture");  // no back-end serves the pictures here
    AllowWarnings("[Load Texture Error]");
  }
  void TearDown() override {
    Plimsa::ScriptedPicks::Set({});
    ScreensTest::TearDown();
  }
};

TEST_F(SocialScriptedPicks, AnswerTheLoginDialogThroughItsButtons) {
  struct Case {
    const char* answer;
    std::optional<std::string> expected;  // what the dialog's caller hears; none: not answered
  };
  for (const Case& c : {Case{"2", "2"}, Case{"3", "3"}, Case{Plimsa::ScriptedPicks::CANCEL, "cancelled"},
                        Case{"nobody", std::nullopt}}) {
    SCOPED_TRACE(c.answer);
    Plimsa::ScriptedPicks::Set({c.answer, "left for the next screen"});
    auto* picker = PushAs<Plimsa::SocialPickerView>(Plimsa::SocialScreens::LOGIN_VIEW);
    ASSERT_NE(picker, nullptr);
    Plimsa::SocialPickerView::Request request;
    request.title = "Log in as";
    request.entries = {{"1", "Ann"}, {"2", "Ben"}, {"3", "Cleo"}};
    std::optional<std::string> heard;
    request.done = [&heard](std::optional<std::string> picked, bool) { heard = picked.value_or("cancelled"); };
    if (!c.expected) AllowWarnings("\"nobody\": SocialPicker(Clone) has no such row to press");
    picker->Show(std::move(request));
    EXPECT_EQ(Plimsa::ScriptedPicks::Remaining(), 1u) << "one answer per dialog";
    EXPECT_FALSE(heard) << "answered before the dialog was shown and tapped";
    StepUntil([&] { return heard.has_value(); }, 30);
    EXPECT_EQ(heard, c.expected);
    EXPECT_EQ(manager->GetActiveView<Plimsa::SocialPickerView>(UILayer::FOREGROUND) != nullptr, !c.expected)
        << "an answered dialog closes, an unanswered one stays";
    if (!c.expected) picker->OnCancelPressed();
    StepUntil([&] { return !manager->GetActiveView<Plimsa::SocialPickerView>(UILayer::FOREGROUND); });
  }
}

}  // namespace
}  // namespace screenstest
