// The snack game's rules on a small field built in code: a ground, the
// character with its kinematic body, and items dropped onto one or the
// other, through the real physics.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "src/games/SnackGame/SnackGame.h"

namespace {

using SnackGame::DropItem;
using SnackGame::GAMETYPE;

constexpr float DT = 0.02f;

class SnackField : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.reset();
    world_ = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 7});
    engine::GameObject* ground = engine::GameObject::Create("Ground Wall");
    ground->GetTransform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->size = {40, 1, 40};

    engine::GameObject* player = engine::GameObject::Create("Player");
    auto* body = player->AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    auto* capsule = player->AddComponent<engine::CapsuleCollider>();
    capsule->radius = 0.5f;
    capsule->height = 1.4f;
    capsule->center = {0, 0.7f, 0};
    player_ = player->AddComponent<SnackGame::MovingPlayer>();
    player_->moveSpeed = 5.0f;

    burst_ = engine::GameObject::Create("Burst");
    burst_->SetActive(false);
    foods_ = engine::GameObject::Create("Foods")->GetTransform();
    foods_->SetPosition({0, 6, 0});
    game_ = engine::GameObject::Create("Game")->AddComponent<SnackGame::Game>();
    game_->objPlayer = player;
    game_->objExplode = burst_;
    game_->tfFoods = foods_;
    game_->fieldRadius = 4.0f;
    game_->CompleteScore = 3;
    player_->game = game_;
  }

  void Begin(GAMETYPE type) {
    game_->GameType = type;
    world_->Step(DT);
    game_->BeginGame(false);
  }

  // An item of the game at (x, y, z), falling.
  DropItem* Item(bool isFood, engine::Vector3 at, bool isBob = false) {
    engine::GameObject* object = engine::GameObject::Create(isFood ? "Apple" : "Soap");
    object->GetTransform()->SetPosition(at);
    object->AddComponent<engine::SphereCollider>()->radius = 0.3f;
    auto* item = object->AddComponent<DropItem>();
    item->isFood = isFood;
    item->isBob = isBob;
    engine::GameObject* warning = engine::GameObject::Create("Warning", object->GetTransform());
    auto* anim = warning->AddComponent<engine::Animator>();
    anim->SetEnabled(false);
    item->_actionAnim = anim;
    item->AddBody();
    game_->AddObject(item);
    return item;
  }

  void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += DT) world_->Step(DT);
  }

  std::unique_ptr<engine::World> world_;
  SnackGame::Game* game_ = nullptr;
  SnackGame::MovingPlayer* player_ = nullptr;
  engine::GameObject* burst_ = nullptr;
  engine::Transform* foods_ = nullptr;
};

// Where each kind of item ends, by game type and by what it falls on.
TEST_F(SnackField, ItemOutcomeByGameTypeKindAndContact) {
  struct Case {
    GAMETYPE type;
    bool isFood;
    bool ontoPlayer;
    int score;
    bool loses;  // the loss begins
  };
  const Case cases[] = {
      {GAMETYPE::BOB, true, true, 1, false},     {GAMETYPE::BOB, true, false, 0, true},
      {GAMETYPE::BOB, false, true, 0, true},     {GAMETYPE::BOB, false, false, 1, false},
      {GAMETYPE::TOILET, true, true, 0, true},   {GAMETYPE::TOILET, true, false, 1, false},
      {GAMETYPE::TOILET, false, true, 1, false},
  };
  for (const Case& c : cases) {
    SetUp();
    Begin(c.type);
    const std::string label = std::string(c.type == GAMETYPE::BOB ? "BOB" : "TOILET") + (c.isFood ? " food" : " other") +
                              (c.ontoPlayer ? " onto the player" : " onto the ground");
    DropItem* item = Item(c.isFood, c.ontoPlayer ? engine::Vector3(0, 2.5f, 0) : engine::Vector3(2.5f, 1.0f, 0));
    engine::Ref<engine::GameObject> object(item->GetGameObject());
    Run(0.6f);
    EXPECT_EQ(game_->GetScore(), c.score) << label;
    EXPECT_EQ(game_->IsLoseAnim(), c.loses) << label;
    EXPECT_FALSE(object) << label << ": the item is removed";
    if (c.type == GAMETYPE::BOB) {
      EXPECT_EQ(game_->HasLost(), c.loses) << label << ": BOB loses at once";
    }
  }
}

// A TOILET level: an inedible item left lying warns 2 s before TimeWait and
// then loses after the burst; one eaten before that scores and never loses.
TEST_F(SnackField, LyingInedibleItemCountsDownUnlessEaten) {
  for (bool eat : {false, true}) {
    SetUp();
    Begin(GAMETYPE::TOILET);
    DropItem* item = Item(false, {2.0f, 0.6f, 0});
    engine::Animator* warning = item->_actionAnim.Get();
    Run(0.4f);
    ASSERT_TRUE(item->isCountTime) << "eat " << eat;
    Run(2.4f);  // about 2.8 s on the ground
    EXPECT_FALSE(warning->IsEnabled()) << "no warning before TimeWait - 2 s";
    if (eat) {
      game_->StartPlaying();
      player_->isDragging = true;
      player_->moveOffset = {1.6f, 0, 0};
      Run(0.6f);
      EXPECT_EQ(game_->GetScore(), 1);
      Run(3.0f);
      EXPECT_FALSE(game_->IsLoseAnim());
      continue;
    }
    Run(0.8f);  // about 3.35 s on the ground
    EXPECT_TRUE(warning->IsEnabled()) << "warning 2 s before the end";
    EXPECT_FALSE(game_->IsLoseAnim());
    Run(2.0f);
    EXPECT_TRUE(game_->IsLoseAnim());
    EXPECT_TRUE(burst_->IsActiveSelf()) << "the burst shows at the character";
    EXPECT_FALSE(game_->HasEnd()) << "the level ends only after the burst";
    Run(SnackGame::Game::LOSE_DELAY + 0.1f);
    EXPECT_TRUE(game_->HasLost());
  }
}

// An isBob item stays after it scored and topples where it landed, and
// touching it again changes nothing.
TEST_F(SnackField, BobItemStaysTopplesAndScoresOnce) {
  Begin(GAMETYPE::BOB);
  DropItem* item = Item(false, {1.5f, 0.8f, 0}, true);
  engine::Ref<engine::GameObject> object(item->GetGameObject());
  std::string error;
  const auto topple = engine::AnimatorController::FromJson(
      engine::Json::parse(R"({"type": "AnimatorController", "parameters": [{"name": "fall", "type": "trigger"}],
        "states": [{"name": "Stand"}, {"name": "Fall"}],
        "transitions": [{"from": "Stand", "to": "Fall", "conditions": [{"trigger": "fall"}]}]})"),
      "topple", error);
  ASSERT_TRUE(topple && topple->IsValid()) << error;
  auto* anim = object->AddComponent<engine::Animator>();
  anim->SetController(topple.get());
  auto* bob = object->AddComponent<SnackGame::BobItem>();
  bob->_anim = anim;
  Run(0.6f);
  EXPECT_EQ(game_->GetScore(), 1);
  EXPECT_TRUE(bob->isCollect);
  EXPECT_TRUE(anim->IsInState("Fall")) << "it landed on the field";
  game_->StartPlaying();
  player_->isDragging = true;
  player_->moveOffset = {1.5f, 0, 0};
  Run(0.8f);
  EXPECT_TRUE(object) << "still in the scene";
  EXPECT_EQ(game_->GetScore(), 1);
  EXPECT_FALSE(game_->IsLoseAnim()) << "the character ran into it after it scored";
}

// Once won, a contact that would lose leaves the win standing.
TEST_F(SnackField, LosingContactAfterWinKeepsWin) {
  game_->CompleteScore = 1;
  Begin(GAMETYPE::BOB);
  Item(true, {0, 2.5f, 0});
  Item(true, {2.5f, 2.5f, 0});  // lands a moment later, on the ground
  Run(1.0f);
  EXPECT_TRUE(game_->HasWon());
  EXPECT_FALSE(game_->IsLoseAnim());
}

TEST_F(SnackField, NothingDropsBeforeTheFirstTouchWhichStartsAndAims) {
  game_->listFoods.emplace_back(nullptr);
  Begin(GAMETYPE::BOB);
  Run(3.0f);
  EXPECT_EQ(game_->GetDropIndex(), 0);
  EXPECT_FALSE(game_->HasStarted());

  engine::PointerEventData press;
  press.pointerId = 1;  // a second finger does not count
  press.pointerPressRaycast.worldPosition = {0, 0, 3};
  player_->OnPointerDown(&press);
  EXPECT_FALSE(game_->HasStarted());
  press.pointerId = 0;
  player_->OnPointerDown(&press);
  EXPECT_TRUE(game_->HasStarted());
  EXPECT_TRUE(player_->isDragging);
  EXPECT_NEAR(player_->moveOffset.z, 3.0f, 1e-4f);
  Run(0.2f);
  EXPECT_EQ(game_->GetDropIndex(), 1) << "the first drop comes at once";
  EXPECT_GT(player_->GetPosition().z, 0.5f);
}

// A finger held still keeps the character running; at the rim it slides
// along the circle and never leaves it.
TEST_F(SnackField, HeldFingerRunsToTheRimAndSlidesAlongIt) {
  player_->GetTransform()->SetPosition({0, 0, -2.0f});
  Begin(GAMETYPE::BOB);
  game_->StartPlaying();
  player_->isDragging = true;
  player_->moveOffset = {3.0f, 0, 0};
  Run(3.0f);
  const engine::Vector3 p = player_->GetPosition();
  EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), game_->fieldRadius, 1e-3f);
  // It met the rim at z = -2 and slid round toward the aimed direction.
  EXPECT_GT(p.z, -0.5f);
  EXPECT_GT(p.x, 3.9f);
  engine::PointerEventData up;
  up.pointerId = 0;
  player_->OnPointerUp(&up);
  Run(0.5f);
  EXPECT_NEAR(glm::length(player_->GetPosition() - p), 0.0f, 0.3f);
}

TEST_F(SnackField, DropsFallInOrderInsideTheFieldUnderLevelGravity) {
  const auto prefab = engine::content::ParsePrefab(
      R"({"name": "Bit", "components": [{"type": "SphereCollider", "radius": 0.2}, {"type": "SnackGame.DropItem"}]})",
      "bit");
  ASSERT_TRUE(prefab);
  const engine::Vector3 before = engine::Physics::GetGravity();
  for (int i = 0; i < 30; ++i) game_->listFoods.emplace_back(prefab.get());
  Begin(GAMETYPE::TOILET);
  EXPECT_EQ(engine::Physics::GetGravity(), game_->newPhysics);
  for (int i = 0; i < 30; ++i) game_->DropNext();
  game_->DropNext();  // past the last template nothing more drops
  int count = 0;
  for (DropItem* item : engine::FindObjectsOfType<DropItem>()) {
    const engine::Vector3 local = item->GetTransform()->GetLocalPosition();
    EXPECT_LE(std::sqrt(local.x * local.x + local.z * local.z), game_->fieldRadius + 1e-4f);
    EXPECT_FLOAT_EQ(item->startY, 6.0f);
    EXPECT_TRUE(item->GetComponent<engine::Rigidbody>());
    ++count;
  }
  EXPECT_EQ(count, 30);
  EXPECT_EQ(game_->GetDropIndex(), 30);
  game_->EndGame(false);
  EXPECT_EQ(engine::Physics::GetGravity(), before);
}

// The shadow of a falling item stays flat on the ground under it.
TEST_F(SnackField, ShadowStaysOnTheGroundUnderItsItem) {
  Begin(GAMETYPE::TOILET);
  DropItem* item = Item(true, {1.0f, 5.0f, -1.0f});
  engine::GameObject* shadow = engine::GameObject::Create("Shadow", item->GetTransform());
  auto* ground = shadow->AddComponent<SnackGame::GroundShadow>();
  for (int frame = 0; frame < 20; ++frame) {
    world_->Step(DT);
    const engine::Vector3 at = shadow->GetTransform()->GetPosition(), above = item->GetTransform()->GetPosition();
    ASSERT_NEAR(at.y, ground->groundY, 1e-4f) << "frame " << frame;
    ASSERT_NEAR(at.x, above.x, 1e-4f);
    ASSERT_NEAR(at.z, above.z, 1e-4f);
  }
}

}  // namespace
