// SDL's mouse, finger and key events as the engine's pointer input, built by
// hand so no window or video driver is needed.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/input/input.h"
#include "engine/window/window.h"

namespace {

using engine::Vector2;

// A 300 x 500 window on a drawable twice as dense, the view letterboxed
// inside it: window (x, y) lands at (2x - 60, 1000 - 2y - 20).
const engine::WindowGeometry GEOMETRY{{300, 500}, {600, 1000}, {60, 20, 480, 960}};

// Coordinates are window points with y down, as SDL reports them. A `which` of 0 stands for an
// ordinary mouse; SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a touch.
SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}

// Unlike the mouse, fingers come in fractions of the window: (0.5, 0.25) is window point (150,
// 125), which lands at view pixel (240, 730).
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// One translator serves a whole test because it has to remember which finger holds which touch id
// between events.
class Translator : public ::testing::Test {
 protected:
  // Translate returns true even for input it then drops, such as an extra mouse button or a finger
  // on the bars, so Send shows only that the event was taken, not that it had an effect.
  void Send(const SDL_Event& event) { EXPECT_TRUE(translator.Translate(event, GEOMETRY, Input())); }
  engine::InputSystem& Input() { return engine::InputSystem::Current(); }
  void Frame() { world.Step(1.0 / 60.0); }
  // Null means the pointer took no part in the last frame. Look it up again after each Frame()
  // rather than keeping the result.
  const engine::PointerFrame* Pointer(int id) {
    for (const engine::PointerFrame& f : Input().Frames())
      if (f.id == id) return &f;
    return nullptr;
  }

  engine::World world;
  engine::InputTranslator translator;
};

}  // namespace

TEST_F(Translator, MouseButtonsArePointersBelowZeroInViewPixels) {
  Frame();
  Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100));
  Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, 100));
  Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 100, 100));  // not a pointer of the game
  Frame();
  const engine::PointerFrame* left = Pointer(engine::PointerId::MOUSE_LEFT);
  ASSERT_NE(left, nullptr);
  EXPECT_TRUE(left->pressed);
  EXPECT_EQ(left->position, Vector2(140, 780));
  ASSERT_NE(Pointer(engine::PointerId::MOUSE_RIGHT), nullptr);
  EXPECT_TRUE(Pointer(engine::PointerId::MOUSE_RIGHT)->pressed);

  // Both events fall in one frame: (120, 50) becomes (2 x 120 - 60, 1000 - 2 x 50 - 20) = (180,
  // 880). The released pointer is still listed in that frame, at its final position.
  Send(MouseMotion(120, 50));
  Send(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 120, 50));
  Frame();
  left = Pointer(engine::PointerId::MOUSE_LEFT);
  ASSERT_NE(left, nullptr);
  EXPECT_TRUE(left->released);
  EXPECT_EQ(left->position, Vector2(180, 880));
  EXPECT_EQ(Input().MousePosition(), Vector2(180, 880));
}

TEST_F(Translator, SdlsMouseCopiesOfTouchesAreDropped) {
  Frame();
  // The finger events already report the touch, so letting these through would count it twice.
  // Even the motion must not make a mouse appear present.
  Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100, SDL_TOUCH_MOUSEID));
  Send(MouseMotion(100, 100, SDL_TOUCH_MOUSEID));
  Frame();
  EXPECT_EQ(Pointer(engine::PointerId::MOUSE_LEFT), nullptr);
  EXPECT_FALSE(Input().MousePresent());
}

TEST_F(Translator, FingersTakeTheLowestFreeTouchIdInTheOrderTheyBegan) {
  Frame();
  // The SDL ids are neither small nor in rising order, so the touch ids can only come from the
  // order of arrival. The third finger maps to (-60, -20), outside the view, and takes no id.
  Send(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f));
  Send(Finger(SDL_FINGERDOWN, 88, 0.5f, 0.75f));
  Send(Finger(SDL_FINGERDOWN, 66, 0.0f, 1.0f));  // on the bars: no touch at all
  Frame();
  ASSERT_EQ(Input().Touches().size(), 2u);
  EXPECT_EQ(Input().Touches()[0].fingerId, 0);
  EXPECT_EQ(Input().Touches()[0].position, Vector2(240, 730));
  EXPECT_EQ(Input().Touches()[1].fingerId, 1);
  EXPECT_EQ(Input().Touches()[1].position, Vector2(240, 230));
  // The release of a finger that was never admitted must be taken without disturbing touches 0 and
  // 1.
  Send(Finger(SDL_FINGERUP, 66, 0.0f, 1.0f));

  Send(Finger(SDL_FINGERUP, 77, 0.5f, 0.25f));
  Send(Finger(SDL_FINGERMOTION, 55, 0.1f, 0.1f));  // went down before the window saw it
  Send(Finger(SDL_FINGERUP, 55, 0.1f, 0.1f));
  // This frame delivers the release of touch 0 before finger 99 takes the id over; finger 88 keeps
  // id 1 throughout.
  Frame();
  Send(Finger(SDL_FINGERDOWN, 99, 0.5f, 0.5f));  // touch 0 is free again
  Send(Finger(SDL_FINGERMOTION, 88, 0.5f, 0.5f));
  Frame();
  ASSERT_NE(Pointer(0), nullptr);
  EXPECT_TRUE(Pointer(0)->pressed);
  EXPECT_EQ(Pointer(0)->position, Vector2(240, 480));
  ASSERT_NE(Pointer(1), nullptr);
  EXPECT_EQ(Pointer(1)->position, Vector2(240, 480));
  // A third id would mean that finger 55 or 66 had been admitted, or that 99 had not reused 0.
  EXPECT_EQ(Pointer(2), nullptr);
}

TEST_F(Translator, KeysCountOncePerPressAndTextPassesThrough) {
  Frame();
  Send(Key(SDL_KEYDOWN, SDLK_a));
  Send(Key(SDL_KEYDOWN, SDLK_a, true));
  // The keypad's Enter arrives as the same key as Return.
  Send(Key(SDL_KEYDOWN, SDLK_KP_ENTER));
  Send(Key(SDL_KEYDOWN, SDLK_CAPSLOCK));  // no key of the game: ignored
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "ä");
  Send(text);
  Frame();
  EXPECT_TRUE(Input().Key(engine::KeyCode::A).down);
  EXPECT_TRUE(Input().Key(engine::KeyCode::Return).down);
  // The A key adds no letter of its own, since letters come only from SDL_TEXTINPUT. The line
  // break stands first because Enter was sent before the text.
  EXPECT_EQ(Input().Text(), "\nä");  // Return types a line break, as in a text field

  Send(Key(SDL_KEYUP, SDLK_a));
  Frame();
  EXPECT_TRUE(Input().Key(engine::KeyCode::A).up);
  EXPECT_FALSE(Input().Key(engine::KeyCode::A).held);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // Translate is called directly because Send expects true; false tells the caller that the event
  // was not input.
  EXPECT_FALSE(translator.Translate(quit, GEOMETRY, Input()));
}
