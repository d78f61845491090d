// What the canvases hand the device, checked headless: order, group alpha,
// clipping, placement, and how texts fit their rectangles.

#include <filesystem>

#include "platform/log/log.h"
#include "engine/ui/ui_internal.h"
#include "tests/engine/ui/ui_test_support.h"
#include "tests/support/support.h"

namespace uitest {
namespace {

using DrawList = UiWorld;

// Flattens the batches into one list in drawing order, so a single comparison checks the order of
// canvases and of the items within them. An item without a source shows as "?".
std::vector<std::string> Names(const std::vector<UiBatch>& batches) {
  std::vector<std::string> names;
  for (const UiBatch& b : batches)
    for (const UiDrawItem& item : b.items) names.push_back(item.source ? item.source->GetGameObject()->GetName() : "?");
  return names;
}

// Returns the first item drawn by an object of that name, or null. The pointer goes into
// `batches`, so it must not outlive them, and names must be unique within a test for the result to
// be clear.
const UiDrawItem* Find(const std::vector<UiBatch>& batches, const std::string& name) {
  for (const UiBatch& b : batches)
    for (const UiDrawItem& item : b.items)
      if (item.source && item.source->GetGameObject()->GetName() == name) return &item;
  return nullptr;
}

TEST_F(DrawList, CanvasesInSortingOrderChildrenOverParents) {
  // The front canvas is made first, so drawing in creation order would fail the test.
  Canvas* front = MakeCanvas("Front", 1);
  Canvas* back = MakeCanvas("Back", 0);
  Image* panel = MakeImage("Panel", back, {0, 0, 500, 500});
  MakeImage("Icon", panel, {10, 10, 50, 50});
  MakeImage("Frame", back, {0, 0, 500, 500});
  MakeImage("Popup", front, {0, 0, 100, 100});
  // Two ways of not being drawn: here the whole object is inactive, while "Off" below has only its
  // image disabled.
  GameObject* hidden = MakeImage("Hidden", back, {0, 0, 10, 10})->GetGameObject();
  hidden->SetActive(false);
  MakeImage("Off", back, {0, 0, 10, 10})->SetEnabled(false);

  const std::vector<UiBatch> batches = UISystem::Current().BuildFrame();
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].canvas.Get(), back);
  EXPECT_EQ(batches[0].canvasSize, Vector2(1080, 1920));
  // Each parent comes before its children, and a whole subtree before the next sibling: Icon lies
  // over Panel but under Frame. Popup is last because its canvas sorts higher.
  EXPECT_EQ(Names(batches), (std::vector<std::string>{"Panel", "Icon", "Frame", "Popup"}));
  // Rectangles are canvas units.
  EXPECT_EQ(Find(batches, "Icon")->draw.rect, (gfx::Rect{10, 10, 50, 50}));
}

TEST_F(DrawList, GroupAlphasMultiplyDownTheTree) {
  Canvas* canvas = MakeCanvas("Canvas");
  Image* outer = MakeImage("Outer", canvas, {0, 0, 500, 500});
  Image* inner = MakeImage("Inner", outer, {0, 0, 100, 100});
  Image* fresh = MakeImage("Fresh", inner, {0, 0, 10, 10});
  outer->GetGameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  inner->GetGameObject()->AddComponent<CanvasGroup>()->alpha = 0.4f;
  auto* restart = fresh->GetGameObject()->AddComponent<CanvasGroup>();
  restart->alpha = 0.9f;
  // Starts afresh at this group: Fresh keeps 0.9, where multiplying down the tree would give 0.5 *
  // 0.4 * 0.9 = 0.18.
  restart->ignoreParentGroups = true;
  inner->color = Color(1, 1, 1, 0.5f);  // the graphic's own alpha stays in its colour

  const std::vector<UiBatch> batches = UISystem::Current().BuildFrame();
  EXPECT_FLOAT_EQ(Find(batches, "Outer")->draw.alpha, 0.5f);
  // 0.5 from Outer times 0.4 from its own group. The image's colour alpha of 0.5 is passed
  // separately; folded in here it would give 0.1.
  EXPECT_FLOAT_EQ(Find(batches, "Inner")->draw.alpha, 0.2f);
  EXPECT_FLOAT_EQ(Find(batches, "Inner")->draw.color.w, 0.5f);
  EXPECT_FLOAT_EQ(Find(batches, "Fresh")->draw.alpha, 0.9f);
}

TEST_F(DrawList, MasksClipTheirSubtreeByIntersection) {
  Canvas* canvas = MakeCanvas("Canvas");
  Image* outer = MakeImage("Outer", canvas, {100, 100, 400, 400});
  outer->GetGameObject()->AddComponent<RectMask>();
  // Placed relative to Outer, so on the canvas it spans 300 to 700 on both axes, past Outer's edge
  // at 500.
  Image* inner = MakeImage("Inner", outer, {200, 200, 400, 400});
  inner->GetGameObject()->AddComponent<RectMask>();
  MakeImage("Leaf", inner, {0, 0, 50, 50});
  MakeImage("Beside", canvas, {0, 0, 50, 50});

  const std::vector<UiBatch> batches = UISystem::Current().BuildFrame();
  ASSERT_TRUE(Find(batches, "Leaf")->draw.clip.has_value());
  // The overlap of 100..500 and 300..700 is 300..500, so the clip is 200 units wide and high. It
  // comes from the masks alone; Leaf's own 50 x 50 rectangle does not narrow it.
  EXPECT_EQ(*Find(batches, "Leaf")->draw.clip, (gfx::Rect{300, 300, 200, 200}));
  EXPECT_FALSE(Find(batches, "Beside")->draw.clip.has_value());
}

TEST_F(DrawList, RotationAndScaleReachTheDraw) {
  Canvas* canvas = MakeCanvas("Canvas");
  // Anchored and pivoted at its centre, so it turns and grows around the middle of the canvas, at
  // x = 540.
  RectTransform* spinner = MakeRect("Spinner", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {0.5f, 0.5f});
  auto* image = spinner->GetGameObject()->AddComponent<Image>();
  image->type = ImageType::Sliced;
  image->cornerRadius = 20;
  spinner->GetTransform()->SetLocalEulerAngles({0, 0, 30});
  spinner->GetTransform()->SetLocalScale({2, 2, 1});

  // The draw is copied within the statement, because Find points into the batches, which may be
  // gone once it ends.
  const gfx::UiDraw d = Find(UISystem::Current().BuildFrame(), "Spinner")->draw;
  EXPECT_NEAR(d.rotation, 30.0f, 1e-3);
  EXPECT_NEAR(d.rect.width, 400, 1e-3);
  // The rectangle is scaled but not turned; the rotation travels beside it. Doubled to 400 wide
  // around x = 540, it starts at 340.
  EXPECT_NEAR(d.rect.x, 540 - 200, 1e-3);
  EXPECT_NEAR(d.pivot.x, 0.5f, 1e-5);
  // The corner radius is a length too, so it doubles with the scale from 20 to 40.
  EXPECT_NEAR(d.cornerRadius, 40, 1e-3);
}

// An opaque white picture, four bytes to a pixel; the tests here use only its size.
gfx::Image Picture(int width, int height) {
  gfx::Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(std::size_t(width) * std::size_t(height) * 4, 255);
  return image;
}

TEST_F(DrawList, ImagesKnowTheirPictureSizeWithoutADevice) {
  testsupport::ContentFolder content;
  const std::filesystem::path root(content.Root());
  std::filesystem::create_directories(root / "resources/UI");
  ASSERT_TRUE(gfx::WritePng(Picture(64, 32), (root / "resources/UI/Wide.png").string()));

  Canvas* canvas = MakeCanvas("Canvas");
  Image* image = MakeImage("Logo", canvas, {0, 0, 200, 200});
  image->sprite = "UI/Wide.png";
  EXPECT_EQ(image->GetNativeSize(), Vector2(64, 32));
  image->preserveAspect = true;
  // The picture is 2:1, so in a 200 x 200 square the width limits it: 200 x 100, with the spare
  // height left above.
  EXPECT_EQ(Find(UISystem::Current().BuildFrame(), "Logo")->draw.rect, (gfx::Rect{0, 0, 200, 100}))
      << "fitted inside, held at the pivot (bottom left)";
  image->SetNativeSize();
  EXPECT_EQ(image->GetRectTransform()->sizeDelta, Vector2(64, 32));

  // The sprite is still set, so this also shows which of the two sources is preferred.
  image->SetPicture(std::make_shared<gfx::Image>(Picture(10, 20)));
  EXPECT_EQ(image->GetNativeSize(), Vector2(10, 20)) << "a picture made at run time wins";

  platform::log::Capture log;
  Image* missing = MakeImage("Missing", canvas, {0, 0, 10, 10});
  missing->sprite = "UI/Nothing.png";
  EXPECT_EQ(missing->GetNativeSize(), Vector2(0, 0));
  EXPECT_EQ(log.Count("UI/Nothing.png"), 1);
  // With no picture the native size is (0, 0); applying that would collapse the element, so the
  // old size has to stay.
  missing->SetNativeSize();
  EXPECT_EQ(missing->GetRectTransform()->sizeDelta, Vector2(10, 10)) << "unchanged";
}

TEST_F(DrawList, MissingFontIsSaidOnceAndNothingBreaks) {
  platform::log::Capture log;
  Canvas* canvas = MakeCanvas("Canvas");
  auto* text = MakeImage("Holder", canvas, {0, 0, 10, 10})->GetGameObject();
  RectTransform* rect = Stretch("Label", text->GetComponent<RectTransform>());
  auto* label = rect->GetGameObject()->AddComponent<Text>();
  label->text = "Hello";
  label->font = "NoSuchFace";
  UISystem::Current().BuildFrame();
  // A baseline taken after the first build, so the later comparison catches any further warning,
  // not just one that names the font.
  const std::size_t said = log.AtLeast(platform::log::Level::Warning).size();
  label->text = "Changed";  // a new layout, same font
  Frame(3);
  UISystem::Current().BuildFrame();
  EXPECT_EQ(log.Count("NoSuchFace.ttf"), 1);
  EXPECT_EQ(log.AtLeast(platform::log::Level::Warning).size(), said) << "nothing more each frame";
  EXPECT_EQ(label->GetPreferredSize(), Vector2(0, 0));
}

// Text in a rectangle, laid out with DejaVu Sans at the view's real scale.
class TextFit : public UiWorld {
 protected:
  // Creates its own canvas on each call. The font size is fixed at 40 because the rectangle sizes
  // in the tests are chosen for it.
  Text* MakeText(const std::string& s, Vector2 size) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* rect = MakeRect("Label", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    auto* text = rect->GetGameObject()->AddComponent<Text>();
    text->text = s;
    text->fontSize = 40;
    return text;
  }
  // Building a frame is what fits the text, so call this after changing a text or its rectangle
  // and before reading DisplayedText or DisplayedFontSize.
  void Lay() { UISystem::Current().BuildFrame(); }
};

TEST_F(TextFit, TruncateKeepsWholeLinesThatFitAndAlwaysTheFirst) {
  const std::string words = "one two three four five six seven eight nine ten eleven twelve";
  Text* text = MakeText(words, {300, 110});  // room for two lines of 40 units
  // Fatal, since a text without a font measures (0, 0) and the size checks below would mean
  // nothing.
  ASSERT_FALSE(text->GetFace().path.empty()) << "DejaVu Sans is not installed";
  Lay();
  ASSERT_GT(text->GetPreferredSize(300).y, 110.0f) << "the whole text must not fit for this test";
  const std::string shown = text->DisplayedText();
  EXPECT_LT(shown.size(), words.size());
  EXPECT_EQ(words.rfind(shown, 0), 0u) << "a prefix: " << shown;
  EXPECT_EQ(words[shown.size()], ' ') << "cut between words: " << shown;
  // The same component is used to measure the shown part, so font and settings are identical; the
  // full text is put back afterwards.
  text->text = shown;
  EXPECT_LE(text->GetPreferredSize(300).y, 111.0f) << "what is shown fits";
  // Adds the next whole word. If "one two three four" (18 characters) is shown, the word starts at
  // 19 and the next space is at 23, so 23 - 18 - 1 = 4 characters give "five".
  text->text = shown + " " + words.substr(shown.size() + 1, words.find(' ', shown.size() + 1) - shown.size() - 1);
  EXPECT_GT(text->GetPreferredSize(300).y, 110.0f) << "and one more word would not";
  text->text = words;

  // Five units cannot hold even one line of 40.
  text->GetComponent<RectTransform>()->sizeDelta = {300, 5};
  Lay();
  EXPECT_FALSE(text->DisplayedText().empty()) << "the first line shows even when nothing fits";

  text->verticalOverflow = VerticalWrapMode::Overflow;
  Lay();
  EXPECT_EQ(text->DisplayedText(), words);
}

TEST_F(TextFit, BestFitPicksTheLargestSizeThatFits) {
  Text* text = MakeText("Congratulations!", {400, 200});
  // Without wrapping the text stays on one line, so its width is what limits the size.
  text->horizontalOverflow = HorizontalWrapMode::Overflow;
  text->resizeTextForBestFit = true;
  text->resizeTextMinSize = 10;
  text->resizeTextMaxSize = 120;
  Lay();
  const int size = text->DisplayedFontSize();
  // Strictly between the limits, so the size was found by fitting and is not just the minimum or
  // maximum.
  EXPECT_GT(size, 10);
  EXPECT_LT(size, 120);
  text->fontSize = size;
  EXPECT_LE(text->GetPreferredSize().x, 401.0f);
  // One size larger must be too wide; together with the check above this proves the chosen size is
  // the largest, not merely one that fits.
  text->fontSize = size + 1;
  EXPECT_GT(text->GetPreferredSize().x, 400.0f);
}

TEST_F(TextFit, RichSizesScaleWithTheElement) {
  Text* text = MakeText("Beat <size=\"80\">32%</size> of players", {1000, 200});
  text->GetTransform()->SetLocalScale({0.5f, 0.5f, 1});
  Lay();
  // The size inside the tag is scaled by 0.5 like the element, from 80 to 40, and comes out
  // without its quotes.
  EXPECT_EQ(text->DisplayedText(), "Beat <size=40>32%</size> of players");
  const std::vector<UiBatch> batches = UISystem::Current().BuildFrame();
  const UiDrawItem* item = Find(batches, "Label");
  ASSERT_TRUE(item && item->isText);
  // The base size goes through the same scale: 40 * 0.5 = 20.
  EXPECT_FLOAT_EQ(item->text.style.size, 20.0f);
}

}  // namespace
}  // namespace uitest
