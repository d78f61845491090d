#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>

#include "engine/physics/physics.h"
#include "platform/log/log.h"
#include "src/games/PullGame/PullGame.h"

namespace PullGame {

namespace {

float Speed(const engine::Component* item) {
  const auto* body = item->GetComponent<engine::Rigidbody>();
  return body ? glm::length(body->GetVelocity()) : 0.0f;
}

// Live sticks still to pull, in the order they joined.
std::vector<StickItem*> ReadySticks(const Game& game) {
  std::vector<StickItem*> sticks = game.Sticks();
  std::erase_if(sticks, [](const StickItem* s) { return s->isDeath; });
  return sticks;
}

void CopyCandies(const Game& from, Game& to) {
  const std::vector<CandyItem*> source = from.Candies(), target = to.Candies();
  if (source.size() != target.size()) return;
  for (size_t i = 0; i < source.size(); ++i) {
    CandyItem& s = *source[i];
    CandyItem& t = *target[i];
    t.GetTransform()->SetPosition(s.GetTransform()->GetPosition());
    t.GetTransform()->SetRotation(s.GetTransform()->GetRotation());
    if (auto* sb = s.GetComponent<engine::Rigidbody>())
      if (auto* tb = t.GetComponent<engine::Rigidbody>()) {
        tb->SetVelocity(sb->GetVelocity());
        tb->SetAngularVelocity(sb->GetAngularVelocity());
      }
    t.isColor = s.isColor;
    t.ColorID = s.ColorID;
  }
}

// Steps until the game ends or rests (after MIN_WAIT), at most MAX_WAIT.
void RunToRest(engine::World& world, const engine::Ref<Game>& game) {
  for (double t = 0; t < PullTiming::MAX_WAIT; t += PullTiming::DT) {
    Game* g = game.Get();
    if (!g || g->HasEnd()) return;
    if (t >= PullTiming::MIN_WAIT && IsSettled(*g)) return;
    world.Step(PullTiming::DT);
  }
}

}  // namespace

bool IsSettled(const Game& game) {
  for (const CandyItem* candy : game.Candies())
    if (Speed(candy) > PullTiming::SETTLED_SPEED) return false;
  for (const BombItem* bomb : game.Bombs())
    if (Speed(bomb) > PullTiming::SETTLED_SPEED) return false;
  return true;
}

namespace {

// The level begun in the current (scratch) world, played with `order`.
RehearsalResult PlayScratch(engine::World& world, const std::string& level, const Game* live,
                            const std::vector<int>& order) {
  RehearsalResult result;
  result.lost = true;  // a level that cannot be played counts as lost
  if (!engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive)) return result;
  world.Step(PullTiming::DT);
  engine::Ref<Game> game = engine::FindObjectOfType<Game>();
  if (!game) return result;
  game->isSimulated = true;
  game->BeginGame(false);
  for (int f = 0; f < 200 && game && !game->HasReady(); ++f) world.Step(PullTiming::DT);
  world.Step(PullTiming::DT);
  if (!game) return result;
  if (live) CopyCandies(*live, *game);
  const std::vector<StickItem*> ready = ReadySticks(*game);
  const std::vector<engine::Ref<StickItem>> sticks(ready.begin(), ready.end());
  const float step = PullTiming::PULL_LENGTH / static_cast<float>(PullTiming::PULL_FRAMES);
  result.pulls = 0;
  for (int index : order) {
    if (!game || game->HasEnd()) break;
    if (index < 0 || index >= static_cast<int>(sticks.size())) continue;
    const engine::Ref<StickItem>& stick = sticks[static_cast<size_t>(index)];
    // The live drag's steps, one per frame, until the stick is gone.
    for (int f = 0; f < PullTiming::PULL_FRAMES && stick; ++f) {
      stick->Move(step);
      world.Step(PullTiming::DT);
    }
    ++result.pulls;
    RunToRest(world, game);
  }
  RunToRest(world, game);
  if (const Game* g = game.Get()) {
    result.won = g->HasWon();
    result.lost = g->HasLost();
    result.score = g->GetScore();
  }
  return result;
}

}  // namespace

RehearsalResult Rehearse(const std::string& level, const Game* live, const std::vector<int>& order) {
  // Drawn from the live stream first, so the live run goes on the same way
  // whatever the rehearsal draws.
  const uint64_t resume = static_cast<uint64_t>(engine::Random::Range(0, 1 << 30));
  RehearsalResult result;
  {
    engine::World world(engine::WorldOptions{.simulatedRealTime = true, .seed = resume});
    result = PlayScratch(world, level, live, order);
  }
  engine::Random::InitState(resume);
  return result;
}

std::vector<int> TopDownOrder(const Game& game) {
  const std::vector<StickItem*> sticks = ReadySticks(game);
  std::vector<int> order(sticks.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const engine::Vector3 pa = sticks[static_cast<size_t>(a)]->GetTransform()->GetPosition();
    const engine::Vector3 pb = sticks[static_cast<size_t>(b)]->GetTransform()->GetPosition();
    return pa.y != pb.y ? pa.y > pb.y : pa.x < pb.x;
  });
  return order;
}

std::vector<int> BestOrder(const std::string& level, const Game* live, const std::vector<int>& first, int maxOrders) {
  // Positions into `first`, permuted.
  std::vector<size_t> rank(first.size());
  std::iota(rank.begin(), rank.end(), size_t{0});
  std::vector<int> best = first;
  int bestScore = -1;
  for (int tried = 0; tried < maxOrders; ++tried) {
    std::vector<int> order;
    for (size_t r : rank) order.push_back(first[r]);
    const RehearsalResult result = Rehearse(level, live, order);
    if (result.won) return order;
    if (!result.lost && result.score > bestScore) {
      bestScore = result.score;
      best = order;
    }
    // A loss after k pulls: every order with the same first k sticks loses
    // the same way. Sorting the rest descending makes the next permutation
    // the first one with another prefix.
    if (result.lost && result.pulls > 0 && static_cast<size_t>(result.pulls) < rank.size())
      std::sort(rank.begin() + result.pulls, rank.end(), std::greater<>());
    if (!std::next_permutation(rank.begin(), rank.end())) break;
  }
  platform::log::Info("Pull: no rehearsed order of " + std::to_string(first.size()) + " sticks wins " + level);
  return best;
}

}  // namespace PullGame
