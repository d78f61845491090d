// The game view's score display follows the current game's score channel.

#include "src/ui/screens/screens.h"

namespace {

// Passes each increment of a game's score channel to its game view. It lives
// on the view's object, so the view's deactivation also stops the relay.
class ScoreRelay final : public EventReceiver<int> {
 public:
  engine::Ref<GameView> view;
  void OnEventRaised(const int& score) override {
    if (GameView* v = view.Get()) v->OnScore(score);
  }
};

}  // namespace

void GameView::ListenToScore(BaseGame::BaseGame* game) {
  IntEvent* channel = game ? game->ScoreEvent.Get() : nullptr;
  EventReceiver<int>* relay = scoreRelay_.Get();
  if (scoreChannel_ && relay) scoreChannel_->UnregisterListener(relay);
  scoreChannel_ = channel;
  if (!channel) return;
  if (!relay) {
    auto* made = GetGameObject()->AddComponent<ScoreRelay>();
    made->view = this;
    scoreRelay_ = made;
    relay = made;
  }
  channel->RegisterListener(relay);
}
