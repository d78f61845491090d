/*
 * Checks that payloads raised on event channels travel through listener components, wired in JSON
 * prefabs, to methods that content names as strings. The fixture writes one channel resource per
 * event type; a test then adds a prefab that refers to them by path, instantiates it and raises
 * the channels. What arrives is collected as text in one shared log, so payloads and call order
 * are compared together. A second test starts one step earlier, at the dispatchers that raise the
 * channels, and the last one points a listener at a channel of the wrong type.
 */
#include <gtest/gtest.h>

#include "tests/support/support.h"
#include "platform/log/log.h"
#include "src/core/events/events.h"

using namespace engine;

namespace {

// The target of the wired responses: records each call with its argument.
class Recorder : public Component {
 public:
  std::vector<std::string> got;
  void OnBasic() { got.push_back("basic"); }
  void OnBool(bool v) { got.push_back(std::string("bool ") + (v ? "true" : "false")); }
  // std::to_string prints six decimals, so 0.5f is recorded as "float 0.500000".
  void OnFloat(float v) { got.push_back("float " + std::to_string(v)); }
  void OnInt(int v) { got.push_back("int " + std::to_string(v)); }
  void OnRect(Rect r) {
    got.push_back("rect " + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + "," +
                  std::to_string(int(r.width)) + "," + std::to_string(int(r.height)));
  }
  void OnText(std::string s) { got.push_back("text " + s); }
  // Needs at least one string, since back() on an empty vector is undefined. Size and last element
  // are enough to notice a shortened array: {"a", "b", "c"} gives "texts 3 c".
  void OnTexts(std::vector<std::string> s) { got.push_back("texts " + std::to_string(s.size()) + " " + s.back()); }
  void OnObject(Object* o) { got.push_back("object " + (o ? o->GetName() : std::string("null"))); }
};

// These strings are the contract with the prefabs: a component entry asks for the type by this
// name and a Response entry for the method. Renaming one here means renaming it in the JSON as
// well.
DW_REGISTER_COMPONENT(Recorder, "EventsTest.Recorder") {
  t.Method("OnBasic", &Recorder::OnBasic);
  t.Method("OnBool", &Recorder::OnBool);
  t.Method("OnFloat", &Recorder::OnFloat);
  t.Method("OnInt", &Recorder::OnInt);
  t.Method("OnRect", &Recorder::OnRect);
  t.Method("OnText", &Recorder::OnText);
  t.Method("OnTexts", &Recorder::OnTexts);
  t.Method("OnObject", &Recorder::OnObject);
}

// Builds the JSON of one child object holding a listener whose response calls a Recorder method.
// arg is inserted as it is, so it must be valid JSON itself: 99 works, while a string would need
// its own quotes. With arg left out the key is missing and the method receives the raised value.
std::string Listener(const std::string& type, const std::string& channel, const std::string& method,
                     const std::string& arg = "") {
  return R"({ "name": ")" + type + R"(", "components": [ { "type": ")" + type + R"(", "Event": "Events/)" + channel +
         R"(", "Response": [ { "target": "", "component": "EventsTest.Recorder", "method": ")" + method + "\"" +
         (arg.empty() ? "" : ", \"arg\": " + arg) + " } ] } ] }";
}

class ChannelContent : public ::testing::Test {
 protected:
  // The channels must exist before a test loads a prefab, because listeners and dispatchers refer
  // to them by path.
  void SetUp() override {
    for (const char* type : {"BasicEvent", "BoolEvent", "FloatEvent", "IntEvent", "RectEvent", "StringEvent",
                             "StringArrayEvent", "TextureEvent", "AudioClipEvent"})
      folder.Resource(std::string("Events/") + type, std::string(R"({"type": ")") + type + "\"}");
  }
  // Has to return the same channel object the instantiated listeners registered with; a raise on a
  // second copy would reach none of them.
  template <class C>
  C* Channel(const std::string& type) {
    return world.Assets().Load<C>("Events/" + type);
  }

  World world;
  testsupport::ContentFolder folder;
};

}  // namespace

TEST_F(ChannelContent, ListenersPassEachPayloadToTheirWiredCalls) {
  folder.Resource("Hub", R"({ "name": "Hub", "components": [ { "type": "EventsTest.Recorder" } ], "children": [ )" +
                             Listener("BasicEventListener", "BasicEvent", "OnBasic") + ", " +
                             Listener("BoolEventListener", "BoolEvent", "OnBool") + ", " +
                             Listener("FloatEventListener", "FloatEvent", "OnFloat") + ", " +
                             Listener("IntEventListener", "IntEvent", "OnInt") + ", " +
                             Listener("IntEventListener", "IntEvent", "OnInt", "99") + ", " +
                             Listener("RectEventListener", "RectEvent", "OnRect") + ", " +
                             Listener("StringEventListener", "StringEvent", "OnText") + ", " +
                             Listener("StringArrayEventListener", "StringArrayEvent", "OnTexts") + ", " +
                             Listener("TextureEventListener", "TextureEvent", "OnObject") + ", " +
                             Listener("AudioClipEventListener", "AudioClipEvent", "OnObject") + " ] }");
  GameObject* hub = Instantiate(Resources::LoadPrefab("Hub"));
  ASSERT_TRUE(hub);
  auto* recorder = hub->GetComponent<Recorder>();
  // A named game object will do as the texture payload, since OnObject reads nothing but the name.
  GameObject* picture = GameObject::Create("Picture");

  Channel<BasicEvent>("BasicEvent")->Raise();
  Channel<BoolEvent>("BoolEvent")->Raise(true);
  Channel<FloatEvent>("FloatEvent")->Raise(0.5f);
  // Two listeners share this channel, so the nine raises of this test leave ten entries.
  Channel<IntEvent>("IntEvent")->Raise(7);
  Channel<RectEvent>("RectEvent")->Raise(Rect{1, 2, 30, 40});
  Channel<StringEvent>("StringEvent")->Raise("hello");
  Channel<StringArrayEvent>("StringArrayEvent")->Raise({"a", "b", "c"});
  Channel<TextureEvent>("TextureEvent")->Raise(picture);
  Channel<AudioClipEvent>("AudioClipEvent")->Raise(nullptr);

  EXPECT_EQ(recorder->got, (std::vector<std::string>{"basic", "bool true", "float 0.500000",
                                                      // the later listener first; its constant wins over the value
                                                      "int 99", "int 7", "rect 1,2,30,40", "text hello",
                                                      "texts 3 c", "object Picture", "object null"}));

  // A deactivated hub has no listeners left on any channel.
  hub->SetActive(false);
  // Both listeners of this channel sit on children of the hub, so a count of 0 shows that
  // deactivating the parent unregisters them too.
  EXPECT_EQ(Channel<IntEvent>("IntEvent")->ListenerCount(), 0);
  EXPECT_EQ(Channel<BasicEvent>("BasicEvent")->ListenerCount(), 0);
}

TEST_F(ChannelContent, DispatchersRaiseTheirChannelAndIgnoreTriggersWithoutOne) {
  folder.Resource("Buttons", R"({ "name": "Buttons", "components": [ { "type": "EventsTest.Recorder" } ], "children": [ )" +
                                 Listener("BasicEventListener", "BasicEvent", "OnBasic") + ", " +
                                 Listener("FloatEventListener", "FloatEvent", "OnFloat") + ", " +
                                 Listener("BoolEventListener", "BoolEvent", "OnBool") + ", " +
                                 Listener("AudioClipEventListener", "AudioClipEvent", "OnObject") + R"(,
      { "name": "Triggers", "components": [
          { "type": "BasicEventDispatcher", "RaiseEvent": "Events/BasicEvent" },
          { "type": "FloatEventDispatcher", "RaiseEvent": "Events/FloatEvent" },
          { "type": "BoolEventDispatcher", "RaiseEvent": "Events/BoolEvent" },
          { "type": "AudioClipEventDispatcher", "RaiseEvent": "Events/AudioClipEvent" } ] },
      { "name": "Unset", "components": [ { "type": "FloatEventDispatcher" }, { "type": "BasicEventDispatcher" } ] } ] })");
  GameObject* root = Instantiate(Resources::LoadPrefab("Buttons"));
  ASSERT_TRUE(root);
  auto* recorder = root->GetComponent<Recorder>();
  // The asset database takes ownership of the clip; the raw pointer is only borrowed for the
  // payload and the name.
  Asset* clip = world.Assets().Add("Sounds/Clip", std::make_unique<AudioClip>());
  clip->SetName("Clip");

  // Content calls OnTriggerEvent by name, as a button or an animation event would.
  auto trigger = [](Component* c, const Value& v) {
    // Looking the method up through the type registry lets one lambda serve every dispatcher type.
    // ASSERT_TRUE returns from the lambda alone, so a missing method marks the test as failed
    // while the loop goes on.
    const MethodInfo* m = TypeRegistry::Get().TypeOf(c)->FindMethod("OnTriggerEvent");
    ASSERT_TRUE(m) << c->GetTypeName();
    m->call(c, v);
  };
  // The order of the expected entries comes from the order of the components in the prefab, not
  // from the order of the checks below.
  for (const auto& c : root->GetTransform()->Find("Triggers")->GetGameObject()->GetComponentList()) {
    const std::string type = c->GetTypeName();
    if (type == "BasicEventDispatcher") trigger(c.get(), {});
    if (type == "FloatEventDispatcher") trigger(c.get(), 2.5f);
    if (type == "BoolEventDispatcher") trigger(c.get(), false);
    if (type == "AudioClipEventDispatcher") trigger(c.get(), static_cast<Object*>(clip));
  }
  EXPECT_EQ(recorder->got, (std::vector<std::string>{"basic", "float 2.500000", "bool false", "object Clip"}));

  // Empties the log so that the check below sees only what the dispatchers without a channel do.
  recorder->got.clear();
  // The name filter keeps the lookup of OnTriggerEvent away from other components on the object.
  for (const auto& c : root->GetTransform()->Find("Unset")->GetGameObject()->GetComponentList())
    if (c->GetTypeName().find("Dispatcher") != std::string::npos) trigger(c.get(), 1.0f);
  EXPECT_TRUE(recorder->got.empty());
}

TEST_F(ChannelContent, ListenerNamingAChannelOfAnotherTypeIsRejected) {
  folder.Resource("Wrong", R"({ "name": "Wrong", "components": [ { "type": "IntEventListener", "Event": "Events/FloatEvent" } ] })");
  // The load below is meant to log an error. Console output is off so that it does not clutter the
  // test run, while the capture still collects the line.
  platform::log::SetConsoleEnabled(false);
  platform::log::Capture capture;
  // The mismatch rejects the whole prefab; it does not load with the reference left empty.
  EXPECT_EQ(Resources::LoadPrefab("Wrong"), nullptr);
  platform::log::SetConsoleEnabled(true);
  // The failure message tests for an empty capture first, because back() needs at least one line.
  EXPECT_TRUE(capture.Contains("not a IntEvent")) << (capture.Lines().empty() ? "" : capture.Lines().back().text);
}
