// The rows of the social lists (the friends list, the inbox, the login
// picker) with names of many lengths and scripts: a name is shown whole when
// it fits beside the row's button, otherwise cut to the longest start that
// fits with an ellipsis; either way its ink stays in its box and clear of
// the button.

#include <string>
#include <vector>

#include "engine/ui/ui_internal.h"
#include "src/services/social/social.h"
#include "tests/src/ui/screens/screens_test_env.h"

namespace screenstest {
namespace {

struct NameCase {
  const char* what;
  std::string name;
};

const std::vector<NameCase>& Names() {
  static const std::vector<NameCase> cases = {
      {"short Latin", "Ann"},
      {"empty", ""},
      {"long Latin with spaces", "Bartholomew Fitzwilliam Featherstonehaugh the Third"},
      {"one long word", "Supercalifragilisticexpialidociousness"},
      {"long Cyrillic", "Александра Константиновна Преображенская"},
      {"long Greek", "Ξενοφών Παπαδόπουλος-Καραμανλής"},
      {"long Japanese", "山田太郎左衛門之助右衛門三郎次郎花子"},
      {"long Korean", "김수한무거북이와두루미삼천갑자동방삭"},
      {"Latin and Japanese", "Cleo Custard 山田太郎左衛門之助"},
      {"markup is shown as typed", "<size=200>Big</size> <color=#ff0000>Dan Dough the Baker of Bread</color>"},
  };
  return cases;
}

// The text's ink width in its own units, laid out on one line.
float InkWidth(const engine::Text& text) { return text.GetPreferredSize().x; }

engine::Rect CanvasRect(const engine::GameObject* object) {
  return object->GetComponent<engine::RectTransform>()->GetCanvasRect();
}

// The characters of text, each as its UTF-8 bytes.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) out.emplace_back();
    out.back() += text[i];
  }
  return out;
}

class SocialRows : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // One canvas unit to a pixel, so texts are measured as they are composed.
    engine::Screen::SetSize(1080, 1920);
    engine::Screen::SetSafeArea({0, 0, 1080, 1920});
  }

  // Checks one row showing name, already laid out.
  static void CheckRow(Plimsa::GiftFriendItem& row, const std::string& name) {
    engine::Text& label = *row.PlayerName;
    const std::string shown = label.text;
    EXPECT_EQ(row.FullName(), name);
    const float box = label.GetGameObject()->GetComponent<engine::RectTransform>()->GetRect().width;
    EXPECT_LE(InkWidth(label), box + 0.5f) << "\"" << shown << "\" leaves its box";
    // Clear of the button: the box ends before the button begins, so the ink does.
    const engine::Rect nameBox = CanvasRect(label.GetGameObject());
    const engine::Rect button = CanvasRect(row.button.Get());
    EXPECT_LE(nameBox.x + nameBox.width, button.x) << "the name's box runs under the button";
    EXPECT_GE(nameBox.x, CanvasRect(row.Avatar->GetGameObject()).x + CanvasRect(row.Avatar->GetGameObject()).width)
        << "the name's box runs under the avatar";
    EXPECT_FALSE(label.richText) << "a name is never markup";

    label.text = name;
    const bool fitsWhole = InkWidth(label) <= box;
    label.text = shown;
    if (fitsWhole) {
      EXPECT_EQ(shown, name);
      return;
    }
    const std::string ellipsis = Plimsa::GiftFriendItem::ELLIPSIS;
    ASSERT_TRUE(shown.size() > ellipsis.size() && shown.ends_with(ellipsis)) << "\"" << shown << "\"";
    const std::string kept = shown.substr(0, shown.size() - ellipsis.size());
    EXPECT_TRUE(name.starts_with(kept)) << "\"" << kept << "\" is not the start of \"" << name << "\"";
    EXPECT_NE(kept.back(), ' ') << "no space before the ellipsis";
    // The longest such start: one character more no longer fits.
    const std::vector<std::string> all = Characters(name);
    std::string longer;
    std::size_t n = 0;
    while (longer.size() <= kept.size() && n < all.size()) longer += all[n++];
    while (!longer.empty() && longer.back() == ' ' && n < all.size()) longer += all[n++];
    label.text = longer + ellipsis;
    EXPECT_GT(InkWidth(label), box) << "\"" << longer << ellipsis << "\" would have fitted too";
    label.text = shown;
  }
};

TEST_F(SocialRows, NamesFitBesideTheButtonWholeOrCutWithAnEllipsis) {
  int shortened = 0;
  for (const char* path : {"UI/Views/SocialFriends", "UI/Views/SocialInbox"}) {
    SCOPED_TRACE(path);
    UIView* view = Push(path);
    ASSERT_NE(view, nullptr);
    Plimsa::GiftFriendItem* rowTemplate = nullptr;
    engine::Transform* content = nullptr;
    if (auto* tab = view->GetGameObject()->GetComponent<Plimsa::GiftingTab>()) {
      rowTemplate = tab->ItemTemplate.Get();
      content = tab->Content.Get();
    } else if (auto* inbox = view->GetGameObject()->GetComponent<Plimsa::GiftsInboxTab>()) {
      rowTemplate = inbox->InboxItemPref.Get();
      content = inbox->Content.Get();
    }
    ASSERT_NE(rowTemplate, nullptr);
    ASSERT_NE(content, nullptr);
    Plimsa::RowPool pool;
    std::vector<Plimsa::GiftFriendItem*> rows;
    for (const NameCase& c : Names()) {
      Plimsa::GiftFriendItem* row = pool.GetItem(rowTemplate, content);
      ASSERT_NE(row, nullptr);
      row->ShowName(c.name);
      row->GetGameObject()->SetActive(true);
      rows.push_back(row);
    }
    pool.LayOut();
    engine::UISystem::Current().BuildFrame();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(Names()[i].what);
      CheckRow(*rows[i], Names()[i].name);
      shortened += rows[i]->PlayerName->text != Names()[i].name;
    }
  }
  EXPECT_GT(shortened, 0) << "no name was long enough to need cutting: the table tests nothing";
}

TEST_F(SocialRows, TheLoginPickerShowsLongNamesCutAsWell) {
  auto* picker = PushAs<Plimsa::SocialPickerView>(Plimsa::SocialScreens::LOGIN_VIEW);
  ASSERT_NE(picker, nullptr);
  Plimsa::SocialPickerView::Request request;
  request.title = "Log in as";
  for (const NameCase& c : Names()) request.entries.push_back({std::string("id-") + c.what, c.name});
  std::optional<std::string> answer;
  request.done = [&answer](std::optional<std::string> picked, bool) { answer = picked.value_or("cancelled"); };
  AllowWarnings("social/picture");  // no back-end serves the pictures here
  AllowWarnings("[Load Texture Error]");
  picker->Show(std::move(request));
  engine::UISystem::Current().BuildFrame();
  std::vector<Plimsa::GiftFriendItem*> rows;
  for (auto* row : picker->GetGameObject()->GetComponentsInChildren<Plimsa::GiftFriendItem>())
    if (row->GetGameObject()->IsActiveInHierarchy()) rows.push_back(row);
  ASSERT_EQ(rows.size(), Names().size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(Names()[i].what);
    CheckRow(*rows[i], Names()[i].name);
  }
  // A tap on a shortened row's button still picks that row's user.
  Tap(Centre(rows[2]->button->GetComponent<engine::RectTransform>()->GetScreenRect()));
  EXPECT_EQ(answer, std::string("id-") + Names()[2].what);
}

}  // namespace
}  // namespace screenstest
