/*
 * Checks the single-instance bases: a plain object made on first read, components that keep their
 * first copy and remove later ones, and components that make their own object when none is found.
 * Small types in the unnamed namespace derive from each base, and DW_REGISTER_COMPONENT names some
 * of them so that scene JSON can create them. Some tests place copies by code, others build a
 * scene from JSON, where the order of waking matters. A surplus copy goes only with the next
 * world.Step, so tests watch it through engine::Ref and step before they check that it is gone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "src/core/singleton/singleton.h"
#include "tests/src/core/core_test_env.h"

using namespace Plimsa::Utilities;
using platform::log::Level;

namespace {

struct Counter {
  // Shared by the whole process and never reset, so a test must compare it with the count it read
  // at its own start.
  static inline int made = 0;
  Counter() { ++made; }
  int value = 0;
};
// Instance() returns a reference to a Counter, the type argument, and not to a Device.
struct Device : Singleton<Counter> {};

class Manager : public SingletonPersistent<Manager> {
 public:
  void Awake() override {
    // The base call has to come first, as it settles which copy is registered. A second copy then
    // sees another object in Instance() and returns before its own setup, because its object is
    // about to be destroyed.
    SingletonPersistent::Awake();
    if (Instance() != this) return;
    initialised = true;
  }
  bool initialised = false;
};

class Localizer : public SingletonSceneComponent<Localizer> {};

class Tracker : public SingletonPersistentAutoCreate<Tracker> {};

class Finder : public SingletonSceneAutoCreate<Finder> {};

// Records that a plain object of the same scene woke up.
class Plain : public engine::Component {
 public:
  void Awake() override { awake = true; }
  bool awake = false;
};

// Placed copies with a content field, and objects that ask for them in Awake.
class PlacedTracker : public SingletonPersistentAutoCreate<PlacedTracker> {
 public:
  // Set from the scene file, so a test can tell the placed copy from one made on demand, whose
  // label stays empty.
  std::string label;
};
class PlacedFinder : public SingletonSceneAutoCreate<PlacedFinder> {
 public:
  std::string label;
};
template <class T>
class Asker : public engine::Component {
 public:
  // Runs while the scene is still waking up, so the placed copy may exist without having run its
  // own Awake.
  void Awake() override { seen = T::Instance(); }
  engine::Ref<T> seen;
};
using TrackerAsker = Asker<PlacedTracker>;
using FinderAsker = Asker<PlacedFinder>;

}  // namespace

// The registration gives the scene reader both the type name and the field it may fill; without
// the Field call the label in the file would not reach the object.
DW_REGISTER_COMPONENT(PlacedTracker, "Test.PlacedTracker") { t.Field("label", &PlacedTracker::label); }
DW_REGISTER_COMPONENT(PlacedFinder, "Test.PlacedFinder") { t.Field("label", &PlacedFinder::label); }
DW_REGISTER_COMPONENT(TrackerAsker, "Test.TrackerAsker") {}
DW_REGISTER_COMPONENT(FinderAsker, "Test.FinderAsker") {}
DW_REGISTER_COMPONENT(Manager, "Test.Manager") {}
DW_REGISTER_COMPONENT(Plain, "Test.Plain") {}

class SingletonTest : public CoreTest {
 protected:
  template <class T>
  T* Place(const std::string& name, engine::Transform* parent = nullptr) {
    // The component wakes inside AddComponent, so the tests can check what its Awake did without
    // stepping the world.
    return engine::GameObject::Create(name, parent)->AddComponent<T>();
  }
  bool InPersistentScene(engine::GameObject* o) { return o->GetScene() == &world.PersistentScene(); }
};

TEST_F(SingletonTest, PlainSingletonIsMadeOnceOnFirstRead) {
  int before = Counter::made;
  Counter& first = Device::Instance();
  first.value = 5;
  EXPECT_EQ(Counter::made, before + 1);
  EXPECT_EQ(&Device::Instance(), &first);
  EXPECT_EQ(Device::Instance().value, 5);
  EXPECT_EQ(Counter::made, before + 1);
}

TEST_F(SingletonTest, PersistentKeepsTheFirstCopyAndDestroysTheSecondObject) {
  // This kind makes nothing on demand: with no copy placed, Instance() is null.
  EXPECT_EQ(Manager::Instance(), nullptr);
  engine::GameObject* managers = engine::GameObject::Create("Managers");
  Manager* first = Place<Manager>("First", managers->GetTransform());
  // A Ref doesn't keep its object alive and turns false once the object is destroyed, which a raw
  // pointer couldn't show.
  engine::Ref<engine::GameObject> second(Place<Manager>("Second")->GetGameObject());
  EXPECT_EQ(Manager::Instance(), first);
  EXPECT_TRUE(first->initialised);
  // Detached from its parent and kept across scene changes.
  EXPECT_EQ(first->GetTransform()->GetParent(), nullptr);
  EXPECT_TRUE(InPersistentScene(first->GetGameObject()));

  // The surplus object is still there at this point; its destruction is carried out by the step.
  ASSERT_TRUE(second);
  world.Step(0.02);
  EXPECT_FALSE(second);
  EXPECT_EQ(Manager::Instance(), first);

  // Destroying the registered copy also clears the registration. If it stayed, Next would be
  // treated as a surplus copy.
  engine::DestroyImmediate(first->GetGameObject());
  EXPECT_EQ(Manager::Instance(), nullptr);
  Manager* next = Place<Manager>("Next");
  EXPECT_EQ(Manager::Instance(), next);
}

TEST_F(SingletonTest, PersistentCopyLeavingItsParentDoesNotSkipItsSiblings) {
  // The start-up scene keeps its managers under one parent; each persistent
  // one detaches while the scene wakes up.
  auto blueprint = engine::content::ParseScene(R"({"objects": [{"name": "Managers", "children": [
      {"name": "GameApplication", "components": [{"type": "Test.Manager"}]},
      {"name": "Sound", "components": [{"type": "Test.Plain"}]},
      {"name": "Duplicate", "components": [{"type": "Test.Manager"}]},
      {"name": "Ui", "components": [{"type": "Test.Plain"}]}]}]})",
                                               "Boot.json");
  ASSERT_TRUE(blueprint);
  engine::Scene* scene = world.CreateScene("Boot", "scenes/Boot.json", 0);
  // GameApplication leaves the parent during this call. With the children at 0 to 3, Sound then
  // moves from 1 to 0, so a walk over the live list that went on at 1 would pass it by and never
  // wake it.
  engine::content::BuildScene(*blueprint, *scene);

  ASSERT_NE(Manager::Instance(), nullptr);
  EXPECT_EQ(Manager::Instance()->GetGameObject()->GetName(), "GameApplication");
  std::vector<Plain*> plains = engine::FindObjectsOfType<Plain>();
  // One plain object follows the registered manager and the other follows the duplicate, so both
  // kinds of change to the list are covered.
  ASSERT_EQ(plains.size(), 2u);
  for (Plain* p : plains) EXPECT_TRUE(p->awake) << p->GetGameObject()->GetName();
  world.Step(0.02);
  EXPECT_EQ(engine::FindObjectsOfType<Manager>().size(), 1u);
}

TEST_F(SingletonTest, SceneComponentStaysWhereItIs) {
  engine::GameObject* holder = engine::GameObject::Create("Managers");
  Localizer* first = Place<Localizer>("Localization", holder->GetTransform());
  engine::Ref<engine::GameObject> second(Place<Localizer>("Copy")->GetGameObject());
  EXPECT_EQ(Localizer::Instance(), first);
  // Unlike the persistent kind, the registered copy keeps its parent and its scene. Only the
  // removal of a second copy works the same way.
  EXPECT_EQ(first->GetTransform()->GetParent(), holder->GetTransform());
  EXPECT_FALSE(InPersistentScene(first->GetGameObject()));
  world.Step(0.02);
  EXPECT_FALSE(second);
  EXPECT_EQ(Localizer::Instance(), first);
}

TEST_F(SingletonTest, AutoCreateMakesAnObjectNamedAfterTheType) {
  Tracker* made = Tracker::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetGameObject()->GetName(), "Tracker");
  EXPECT_TRUE(InPersistentScene(made->GetGameObject()));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, Level::Info);
  EXPECT_EQ(log.Lines()[0].text, "[Plimsa]Don't have Tracker on Scene");

  // With the log emptied, a second read that logs nothing shows that the registered object was
  // returned and no new one was made.
  log.Clear();
  EXPECT_EQ(Tracker::Instance(), made);
  EXPECT_TRUE(log.Lines().empty());

  // A copy made once an instance is registered removes its own object.
  engine::Ref<engine::GameObject> copy(Place<Tracker>("Late")->GetGameObject());
  world.Step(0.02);
  EXPECT_FALSE(copy);
  EXPECT_EQ(Tracker::Instance(), made);
}

// For this kind, Instance() does the registering. Copies that wake up while none is registered
// neither register nor remove themselves, so the choice is left to the first read.
TEST_F(SingletonTest, AutoCreateRegistersTheFirstOfSeveralCopiesAndSaysSo) {
  Tracker* first = Place<Tracker>("TrackingA");
  Place<Tracker>("TrackingB");  // nothing registered yet: both stay
  EXPECT_EQ(Tracker::Instance(), first);
  // Logged although two copies are placed: the line says that no instance was registered, not that
  // the scene has none.
  EXPECT_EQ(log.Count("[Plimsa]Don't have Tracker on Scene"), 1);
  std::vector<std::string> errors = log.AtLeast(Level::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "[Plimsa]There is more than one Tracker in the scene.");
  // The copy was placed in an ordinary scene, so being registered is what moved it to the
  // persistent one.
  EXPECT_TRUE(InPersistentScene(first->GetGameObject()));
}

TEST_F(SingletonTest, AutoCreateTreatsADestroyedInstanceAsNone) {
  Tracker* first = Tracker::Instance();
  engine::DestroyImmediate(first->GetGameObject());
  log.Clear();
  Tracker* again = Tracker::Instance();
  ASSERT_NE(again, nullptr);
  // The log line proves that a new object was made. Comparing pointers would not, since the new
  // component may get the address of the old one.
  EXPECT_EQ(log.Count("Don't have Tracker"), 1);
}

TEST_F(SingletonTest, SceneAutoCreateStaysInTheSceneAndForgetsOnlyItsOwnInstance) {
  Finder* made = Finder::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetGameObject()->GetName(), "Finder");
  EXPECT_FALSE(InPersistentScene(made->GetGameObject()));

  // A second copy is not refused, and its end leaves the registration alone.
  Finder* stray = Place<Finder>("Stray");
  engine::DestroyImmediate(stray->GetGameObject());
  // A lost registration would make the next read log its line, so an empty log shows that the end
  // of the stray copy changed nothing.
  log.Clear();
  EXPECT_EQ(Finder::Instance(), made);
  EXPECT_TRUE(log.Lines().empty());

  // The end of the registered copy does clear the registration, so the next read makes a new
  // object and logs once.
  engine::DestroyImmediate(made->GetGameObject());
  Finder* next = Finder::Instance();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(log.Count("[Plimsa]Don't have Finder on Scene"), 1);
}

namespace {

// Loads a scene of an asking object and a placed copy labelled "placed", in
// the given order, and returns what the asker saw and what is left.
template <class T>
void ExpectThePlacedCopyWhicheverWakesFirst(const std::string& dataDir, const std::string& type, bool askerFirst) {
  SCOPED_TRACE(type + (askerFirst ? ", asker first" : ", placed copy first"));
  // The names are put together to match the registrations above: "Tracker" gives Test.TrackerAsker
  // here and Test.PlacedTracker below.
  std::string asker = R"({"name": "Asker", "components": [{"type": "Test.)" + type + R"(Asker"}]})";
  std::string placed =
      R"({"name": "Placed", "components": [{"type": "Test.Placed)" + type + R"(", "label": "placed"}]})";
  // Each mix of type and order gets its own folder, such as assets-Tracker-a, so no run reads the
  // scene written by another.
  std::string root = dataDir + "/assets-" + type + (askerFirst ? "-a" : "-p");
  std::filesystem::create_directories(root + "/scenes");
  // The unnamed stream closes at the end of the statement, so the file is complete before
  // LoadScene reads it.
  std::ofstream(root + "/scenes/Level.json")
      << R"({"objects": [)" + (askerFirst ? asker + "," + placed : placed + "," + asker) + "]}";
  std::string previous = engine::AssetDatabase::Root();
  engine::AssetDatabase::SetRoot(root);
  // A new world for each run keeps the objects of the run before out of the searches and counts
  // below.
  engine::World world;
  engine::Scene* scene = engine::SceneManager::LoadScene("Level");
  // The root is shared by the process, so it is put back before the first ASSERT, which could
  // leave the function early.
  engine::AssetDatabase::SetRoot(previous);
  ASSERT_NE(scene, nullptr);
  world.Step(0.02);

  auto* askerObject = engine::FindGameObject("Asker");
  ASSERT_NE(askerObject, nullptr);
  // Read after the step, so this also fails if the asker was given a copy that was then destroyed.
  T* seen = askerObject->GetComponent<Asker<T>>()->seen.Get();
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->label, "placed");
  EXPECT_EQ(seen->GetGameObject()->GetName(), "Placed");
  EXPECT_EQ(T::Instance(), seen);
  EXPECT_EQ(engine::FindObjectsOfType<T>().size(), 1u) << "no blank copy made";
}

}  // namespace

TEST_F(SingletonTest, AutoCreateFindsAPlacedCopyThatHasNotWokenYet) {
  for (bool askerFirst : {true, false}) {
    ExpectThePlacedCopyWhicheverWakesFirst<PlacedTracker>(data.Path(), "Tracker", askerFirst);
    ExpectThePlacedCopyWhicheverWakesFirst<PlacedFinder>(data.Path(), "Finder", askerFirst);
  }
}

TEST_F(SingletonTest, AutoCreateSkipsAPlacedCopyThatIsSwitchedOff) {
  Finder* off = Place<Finder>("Off");
  off->GetGameObject()->SetActive(false);
  Finder* made = Finder::Instance();
  ASSERT_NE(made, nullptr);
  // The search passes over an inactive object, and the name check below shows that a new one was
  // made in its place.
  EXPECT_NE(made, off);
  EXPECT_EQ(made->GetGameObject()->GetName(), "Finder");
}
