/*
 * Plays a queue of scripted answers against screens that list users, by injecting pointer events
 * at the matching button. The queue is one static deque that Set replaces, and Take and Answer
 * consume from its front. Answer removes an entry at once and hands it to the TapFor routine,
 * which waits for the view manager before it looks for the button. A second static counts the taps
 * in progress, which TapsUnderWay reports.
 */
#include <deque>

#include "engine/input/input.h"
#include "src/services/social/social.h"

namespace Plimsa {

namespace {

constexpr const char* TAG = "[Social]";
// The mouse's left button: a tap as a desktop player makes it.
constexpr int POINTER = -1;

std::deque<std::string>& Answers() {
  static std::deque<std::string> answers;
  return answers;
}

// Goes up and down with the lifetime of TapUnderWay objects, so it holds the taps now in progress,
// not a running total.
int& TapsStarted() {
  static int taps = 0;
  return taps;
}

// Counts a tap while its routine lives.
struct TapUnderWay {
  TapUnderWay() { ++TapsStarted(); }
  ~TapUnderWay() { --TapsStarted(); }
  TapUnderWay(const TapUnderWay&) = delete;
  TapUnderWay& operator=(const TapUnderWay&) = delete;
};

// Halves the size and adds it to the corner: x 100 with width 40 gives 120. A null object, or one
// without a RectTransform, gives a default Vector2.
engine::Vector2 CentreOf(const engine::GameObject* object) {
  const auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return {};
  engine::Rect screen = rect->GetScreenRect();
  return {screen.x + screen.width * 0.5f, screen.y + screen.height * 0.5f};
}

engine::Routine TapFor(engine::Ref<engine::Component> screen, const RowPool* pool,
                       std::function<std::string(const GiftFriendItem&)> userOf, std::string answer) {
  TapUnderWay underWay;
  if (UIManager* manager = UIManager::Instance()) co_await manager->WaitForReady();
  // The screen may have gone during the wait, so the Ref is resolved only now; pool is touched
  // only after this check.
  engine::Component* owner = screen.Get();
  if (!owner) co_return;
  const std::string name = owner->GetGameObject()->GetName();
  engine::GameObject* target = nullptr;
  if (answer == ScriptedPicks::CANCEL) {
    engine::Transform* close = owner->GetTransform()->Find(ScriptedPicks::CLOSE_BUTTON);
    target = close ? close->GetGameObject() : nullptr;
  } else {
    for (const engine::Ref<GiftFriendItem>& row : pool->Items()) {
      GiftFriendItem* item = row.Get();
      // The pool keeps deactivated rows for reuse, so a row that is not showing must not match.
      if (!item || !item->GetGameObject()->IsActiveInHierarchy() || !item->button ||
          !item->button->IsActiveInHierarchy() || userOf(*item) != answer)
        continue;
      target = item->button.Get();
      break;
    }
  }
  if (!target) {
    Logger::Warning("scripted pick \"" + answer + "\": " + name + " has no such row to press", TAG);
    co_return;
  }
  Logger::Info("scripted pick \"" + answer + "\": pressing it on " + name, TAG);
  // Kept in a local so that press and release use the same point, even if the button moves in the
  // frame between them.
  engine::Vector2 at = CentreOf(target);
  engine::InputSystem::Current().InjectPointerDown(POINTER, at);
  co_await engine::NextFrame{};
  engine::InputSystem::Current().InjectPointerUp(POINTER, at);
}

}  // namespace

void ScriptedPicks::Set(std::vector<std::string> answers) { Answers().assign(answers.begin(), answers.end()); }

std::size_t ScriptedPicks::Remaining() { return Answers().size(); }

std::string ScriptedPicks::Next() { return Answers().empty() ? std::string() : Answers().front(); }

std::string ScriptedPicks::Take() {
  std::string next = Next();
  if (!Answers().empty()) Answers().pop_front();
  return next;
}

bool ScriptedPicks::TapsUnderWay() { return TapsStarted() > 0; }

void ScriptedPicks::Answer(engine::Component& screen, const RowPool& pool,
                           std::function<std::string(const GiftFriendItem&)> userOf) {
  std::deque<std::string>& answers = Answers();
  // QUIT stays at the front of the queue, so Next still returns it after a screen has called
  // Answer.
  if (answers.empty() || answers.front() == QUIT) return;
  // Moved out first, because pop_front destroys the element that front() refers to.
  std::string answer = std::move(answers.front());
  answers.pop_front();
  // The pool is a member of the screen, so it lives as long as the routine.
  screen.StartRoutine(TapFor(engine::Ref<engine::Component>(&screen), &pool, std::move(userOf), std::move(answer)));
}

}  // namespace Plimsa
