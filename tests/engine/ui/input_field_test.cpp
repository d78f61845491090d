// The one-line text field: focus, typing, deleting, submitting.

#include "engine/ui/ui_internal.h"
#include "tests/engine/ui/ui_test_support.h"

namespace uitest {
namespace {

// A 600 x 100 unit field at the canvas centre (view pixels 120..420 x 455..505)
// with a label and a placeholder.
class TextField : public UiWorld {
 protected:
  TextField() {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* rect = MakeRect("Command", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 100});
    rect->GetGameObject()->AddComponent<Image>();
    label = Stretch("Text", rect)->GetGameObject()->AddComponent<Text>();
    hint = Stretch("Placeholder", rect)->GetGameObject()->AddComponent<Text>();
    hint->text = "Type a command";
    field = rect->GetGameObject()->AddComponent<InputField>();
    field->textComponent = label;
    field->placeholder = hint;
    field->onEndEdit.AddListener([this](const Value& v) { ended.push_back(std::get<std::string>(v)); });
    field->onSubmit.AddListener([this](const Value& v) { submitted.push_back(std::get<std::string>(v)); });
    field->onValueChanged.AddListener([this](const Value&) { ++changes; });
    Frame();
  }

  static constexpr Vector2 ON{270, 480};
  InputField* field = nullptr;
  Text* label = nullptr;
  Text* hint = nullptr;
  std::vector<std::string> ended, submitted;
  int changes = 0;
};

TEST_F(TextField, TypesDeletesAndSubmitsOnReturn) {
  Type("ignored");
  EXPECT_EQ(field->text, "") << "not focused yet";

  Tap(ON);
  ASSERT_TRUE(field->IsFocused());
  Type("help ");
  Type("g\xC3\xB6!");  // "gö!"
  EXPECT_EQ(field->text, "help g\xC3\xB6!");
  EXPECT_EQ(label->text, field->text);
  EXPECT_FALSE(hint->IsEnabled());
  Key(KeyCode::Backspace);
  Key(KeyCode::Backspace);  // the two-byte letter goes as one
  EXPECT_EQ(field->text, "help g");
  EXPECT_EQ(changes, 4);

  Key(KeyCode::Return);
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"help g"}));
  EXPECT_EQ(submitted, ended);
  Type("more");
  EXPECT_EQ(field->text, "help g");
}

TEST_F(TextField, PressElsewhereEndsTheEdit) {
  Tap(ON);
  Type("abc");
  Tap({270, 900});
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"abc"}));
  EXPECT_TRUE(submitted.empty()) << "only Return submits";
  Tap(ON);
  EXPECT_TRUE(field->IsFocused()) << "a press on the field keeps it";

  // Closing the panel mid-edit drops the edit rather than submitting it.
  field->GetGameObject()->SetActive(false);
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ended.size(), 1u);
}

TEST_F(TextField, KeepsToOneLineAndTheLimit) {
  field->characterLimit = 4;
  Tap(ON);
  Type("a\tb\nc\x1B" "defg");
  EXPECT_EQ(field->text, "abcd");
  field->SetText("xyz123");
  EXPECT_EQ(field->text, "xyz1");
  field->SetText("");
  EXPECT_TRUE(hint->IsEnabled());
}

TEST_F(TextField, ALineLongerThanTheFieldShowsItsEnd) {
  label->alignment = TextAnchor::MiddleLeft;
  Tap(ON);
  Type("short");
  EXPECT_EQ(label->alignment, TextAnchor::MiddleLeft);
  Type(" and then a great deal more than fits in the field");
  EXPECT_EQ(label->alignment, TextAnchor::MiddleRight);
  field->SetText("short again");
  EXPECT_EQ(label->alignment, TextAnchor::MiddleLeft);
}

TEST_F(TextField, HeldBackspaceRepeats) {
  Tap(ON);
  Type("0123456789");
  input.InjectKey(KeyCode::Backspace, true);
  Frame(30);  // half a second: the first deletion only
  EXPECT_EQ(field->text, "012345678");
  Frame(14);  // over 0.2 s (and under 0.25 s) of repeats at 0.05 s each
  EXPECT_EQ(field->text.size(), 5u);
  input.InjectKey(KeyCode::Backspace, false);
  Frame(30);
  EXPECT_EQ(field->text.size(), 5u);
}

TEST_F(TextField, CaretBlinksAfterTheTextWhileFocused) {
  auto caretCount = [] {
    int n = 0;
    for (const UiBatch& b : UISystem::Current().BuildFrame())
      for (const UiDrawItem& item : b.items) n += !item.source.Get() && !item.isText;
    return n;
  };
  EXPECT_EQ(caretCount(), 0);
  Tap(ON);
  EXPECT_EQ(caretCount(), 1);
  Frame(40);  // two thirds of a second: the off half of a blink
  EXPECT_EQ(caretCount(), 0);
  Type("x");  // typing shows it again
  EXPECT_EQ(caretCount(), 1);
}

}  // namespace
}  // namespace uitest
