#include <cmath>
#include <vector>

#include "engine/input/input.h"
#include "platform/log/log.h"
#include "src/games/ShakeDownGame/ShakeDownGame.h"

namespace ShakeDownGame {

namespace {

// Below this distance of the candies' middle from the jar's axis (jar
// units) the solver takes the round's default side instead.
constexpr float CENTRED = 0.3f;
// A jar leaning less than this counts as upright again, degrees.
constexpr float UPRIGHT = 1.0f;
constexpr float UPRIGHT_WAIT = 6.0f;
// Candies slower than this count as settled in the held jar.
constexpr float REST_SPEED = 0.3f;

bool CandiesAtRest(const Game& game) {
  for (const engine::Ref<GameItem>& item : game.GetGameItems()) {
    auto* candy = dynamic_cast<CandyItem*>(item.Get());
    if (!candy || candy->isDone || candy->IsDeleted()) continue;
    if (auto* body = candy->GetComponent<engine::Rigidbody>(); body && glm::length(body->GetVelocity()) > REST_SPEED)
      return false;
  }
  return true;
}

engine::Vector2 Turned(engine::Vector2 v, int quarters) {
  for (int i = 0; i < (quarters % 4 + 4) % 4; ++i) v = {-v.y, v.x};
  return v;
}

}  // namespace

engine::Vector2 Solver::PourDirection(const Game& game, int round) {
  const JarItem* jar = game.GetJar();
  const engine::Vector2 fallback = Turned({1, 0}, round);
  if (!jar) return fallback;
  engine::Vector2 middle{0, 0};
  int count = 0;
  for (const engine::Ref<GameItem>& item : game.GetGameItems()) {
    auto* candy = dynamic_cast<CandyItem*>(item.Get());
    if (!candy || candy->isDone || candy->IsDeleted()) continue;
    const engine::Vector3 local = jar->GetTransform()->InverseTransformPoint(candy->GetTransform()->GetPosition());
    middle += engine::Vector2(local.x, local.z);
    ++count;
  }
  if (count == 0) return fallback;
  middle /= static_cast<float>(count);
  if (glm::length(middle) < CENTRED) return fallback;
  // Away from the middle, in the jar's frame; the jar stands upright between
  // rounds, so that is the world's.
  return Turned(-glm::normalize(middle), round);
}

engine::Routine Solver::Play(Game& game) {
  engine::Ref<Game> ref(&game);
  // The jar tilts a fixed step per drag event: with keys, a slow steady drag
  // needs the cursor's fine speed to make as many events as a finger.
  SteerFinely(true);
  co_await engine::NextFrame{};
  int idleRounds = 0;
  for (;;) {
    Game* g = ref.Get();
    if (!g || g->HasEnd()) co_return;
    if (!g->GetJar()) {
      platform::log::Warning("ShakeDown: solver finds no jar to tilt");
      co_return;
    }
    const int before = g->GetScore();
    co_await Pour(ref, PourDirection(*g, idleRounds));
    if (!landed_) continue;
    // Wait for the jar to swing back before the next round reads the candies.
    for (float waited = 0; waited < UPRIGHT_WAIT; waited += engine::Time::DeltaTime()) {
      g = ref.Get();
      if (!g || g->HasEnd()) co_return;
      const JarItem* jar = g->GetJar();
      if (!jar || (jar->TiltDegrees() < UPRIGHT && CandiesAtRest(*g))) break;
      co_await engine::NextFrame{};
    }
    g = ref.Get();
    if (!g) co_return;
    idleRounds = g->GetScore() > before ? 0 : idleRounds + 1;
  }
}

engine::Routine Solver::Pour(engine::Ref<Game> ref, engine::Vector2 mouth) {
  Game* game = ref.Get();
  JarItem* jar = game ? game->GetJar() : nullptr;
  if (!jar) co_return;
  engine::Vector3 centre;
  if (!SurfacePoint(ScreenPoint(jar->GetTransform()->GetPosition()), centre)) {
    platform::log::Warning("ShakeDown: solver finds no drag surface over the jar");
    co_await engine::NextFrame{};
    co_return;
  }
  // Motion along world z leans the mouth towards +z, motion along world x
  // leans it towards -x.
  const engine::Vector3 towards = glm::normalize(engine::Vector3(mouth.x, 0, mouth.y));
  const engine::Vector3 finger(-towards.x, 0, towards.z);
  const engine::Vector3 side(finger.z, 0, -finger.x);
  const float perEvent = std::max(jar->rotateSpeed * 0.1f, 0.01f);
  const float deepest = pourAngles.empty() ? 0.0f : pourAngles.back();
  const int frames = static_cast<int>(std::ceil(deepest / perEvent)) + 40;  // the drag threshold eats a few
  engine::Vector3 at = centre - finger * (dragStep * static_cast<float>(frames) * 0.5f);
  PointerDown(ScreenPoint(at));
  co_await engine::NextFrame{};
  // A press the jar did not get (a dialog still over the level) is no round.
  landed_ = ref.Get() && ref.Get()->GetJar() && ref.Get()->GetJar()->isDragging;
  if (!landed_) {
    PointerUp(ScreenPoint(at));
    for (int i = 0; i < 10; ++i) co_await engine::NextFrame{};
    co_return;
  }
  auto move = [&](engine::Vector3 by) {
    at += by;
    PointerMove(ScreenPoint(at));
  };
  // The lean of the mouth towards `towards`, unwrapped past 180 degrees.
  float lean = 0;
  engine::Vector3 lastUp(0, 1, 0);
  auto track = [&](const JarItem& j) {
    const engine::Vector3 up = j.CurrentRotation() * engine::Vector3(0, 1, 0);
    const float before = std::atan2(glm::dot(lastUp, towards), lastUp.y);
    const float now = std::atan2(glm::dot(up, towards), up.y);
    lean += engine::math::DeltaAngle(before * engine::math::RAD2DEG, now * engine::math::RAD2DEG);
    lastUp = up;
  };
  auto gone = [&] { return !ref.Get() || ref.Get()->HasEnd() || !ref.Get()->GetJar(); };
  for (float target : pourAngles) {
    for (int i = 0; i < frames && lean < target; ++i) {
      move(finger * dragStep);
      co_await engine::NextFrame{};
      if (gone()) co_return;
      track(*ref.Get()->GetJar());
    }
    // Hold still while the candies run out.
    for (float held = 0; held < holdSeconds; held += engine::Time::DeltaTime()) {
      co_await engine::NextFrame{};
      if (gone()) co_return;
      if (held > 0.6f && CandiesAtRest(*ref.Get())) break;
    }
  }
  // Rocking back and forth at the deepest lean shakes jammed candies loose.
  for (int rock = 0; rock < rocks; ++rock) {
    for (int sweep : {-1, 1}) {
      for (int i = 0; i < rockFrames; ++i) {
        move(finger * (dragStep * static_cast<float>(sweep)));
        co_await engine::NextFrame{};
        if (gone()) co_return;
      }
    }
  }
  // A sideways jiggle (out and back) frees candies resting on a ledge.
  for (int sweep : {1, -2, 1}) {
    for (int i = 0; i < jiggleFrames * std::abs(sweep); ++i) {
      move(side * (dragStep * static_cast<float>(sweep > 0 ? 1 : -1)));
      co_await engine::NextFrame{};
      if (gone()) co_return;
    }
  }
  for (int i = 0; i < 25; ++i) {
    co_await engine::NextFrame{};
    if (gone()) co_return;
  }
  PointerUp(ScreenPoint(at));
}

}  // namespace ShakeDownGame

DW_REGISTER_COMPONENT(ShakeDownGame::Solver, "ShakeDownGame.Solver") {
  t.Field("pourAngles", &ShakeDownGame::Solver::pourAngles);
  t.Field("holdSeconds", &ShakeDownGame::Solver::holdSeconds);
  t.Field("dragStep", &ShakeDownGame::Solver::dragStep);
  t.Field("rocks", &ShakeDownGame::Solver::rocks);
  t.Field("rockFrames", &ShakeDownGame::Solver::rockFrames);
  t.Field("jiggleFrames", &ShakeDownGame::Solver::jiggleFrames);
}

DW_REGISTER_SOLVER("ShakeDown", ShakeDownGame::Solver);
