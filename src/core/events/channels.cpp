// Registers the nine channels with their listeners and dispatchers under the
// names content uses ("IntEvent", "IntEventListener", "BoolEventDispatcher").

#include "src/core/events/events.h"

namespace {

// Binds the two fields that come from the EventChannelListener base, so one template serves all
// nine listener types. OnEventRaised is left to each registration because BasicEventListener
// overloads it.
template <class L>
void DescribeListener(engine::TypeBuilder<L>& t) {
  t.Field("Event", &L::Event);
  t.Field("Response", &L::Response);
}

// Taking the address of OnTriggerEvent works only where the name means a single function, so this
// fits the dispatchers that add no overload.
template <class D>
void DescribeDispatcher(engine::TypeBuilder<D>& t) {
  t.Field("RaiseEvent", &D::RaiseEvent);
  t.Method("OnTriggerEvent", &D::OnTriggerEvent);
}

}  // namespace

// The bodies are empty because a channel exposes no fields to content: its listener list is filled
// at run time as listeners are enabled. The quoted name is the "type" a channel's JSON file gives,
// so renaming one here means changing those files too.
DW_REGISTER_ASSET(BasicEvent, "BasicEvent") {}
DW_REGISTER_ASSET(BoolEvent, "BoolEvent") {}
DW_REGISTER_ASSET(FloatEvent, "FloatEvent") {}
DW_REGISTER_ASSET(IntEvent, "IntEvent") {}
DW_REGISTER_ASSET(RectEvent, "RectEvent") {}
DW_REGISTER_ASSET(StringEvent, "StringEvent") {}
DW_REGISTER_ASSET(StringArrayEvent, "StringArrayEvent") {}
DW_REGISTER_ASSET(TextureEvent, "TextureEvent") {}
DW_REGISTER_ASSET(AudioClipEvent, "AudioClipEvent") {}

DW_REGISTER_COMPONENT(BasicEventListener, "BasicEventListener") {
  DescribeListener(t);
  // OnEventRaised exists here both with a std::monostate value and without an argument, so its
  // plain address would be ambiguous. The cast picks the one without an argument, which forwards
  // an empty value to Response.
  t.Method("OnEventRaised", static_cast<void (BasicEventListener::*)()>(&BasicEventListener::OnEventRaised));
}
DW_REGISTER_COMPONENT(BoolEventListener, "BoolEventListener") {
  DescribeListener(t);
  // The inherited override is the only function of this name, so no cast is needed. A call wired
  // to it goes straight to this listener's Response without passing through the channel or
  // reaching other listeners.
  t.Method("OnEventRaised", &BoolEventListener::OnEventRaised);
}
DW_REGISTER_COMPONENT(FloatEventListener, "FloatEventListener") {
  DescribeListener(t);
  t.Method("OnEventRaised", &FloatEventListener::OnEventRaised);
}
DW_REGISTER_COMPONENT(IntEventListener, "IntEventListener") {
  DescribeListener(t);
  t.Method("OnEventRaised", &IntEventListener::OnEventRaised);
}
DW_REGISTER_COMPONENT(RectEventListener, "RectEventListener") {
  DescribeListener(t);
  t.Method("OnEventRaised", &RectEventListener::OnEventRaised);
}
DW_REGISTER_COMPONENT(StringEventListener, "StringEventListener") {
  DescribeListener(t);
  t.Method("OnEventRaised", &StringEventListener::OnEventRaised);
}
DW_REGISTER_COMPONENT(StringArrayEventListener, "StringArrayEventListener") {
  DescribeListener(t);
  t.Method("OnEventRaised", &StringArrayEventListener::OnEventRaised);
}
DW_REGISTER_COMPONENT(TextureEventListener, "TextureEventListener") {
  DescribeListener(t);
  t.Method("OnEventRaised", &TextureEventListener::OnEventRaised);
}
DW_REGISTER_COMPONENT(AudioClipEventListener, "AudioClipEventListener") {
  DescribeListener(t);
  t.Method("OnEventRaised", &AudioClipEventListener::OnEventRaised);
}

DW_REGISTER_COMPONENT(BasicEventDispatcher, "BasicEventDispatcher") {
  t.Field("RaiseEvent", &BasicEventDispatcher::RaiseEvent);
  // Registered by hand instead of through DescribeDispatcher, since the overload without an
  // argument has to be picked by a cast.
  t.Method("OnTriggerEvent", static_cast<void (BasicEventDispatcher::*)()>(&BasicEventDispatcher::OnTriggerEvent));
}
// Besides the empty payload, only bool, float and sound clip have a dispatcher type; an IntEvent,
// for example, has none.
DW_REGISTER_COMPONENT(BoolEventDispatcher, "BoolEventDispatcher") { DescribeDispatcher(t); }
DW_REGISTER_COMPONENT(FloatEventDispatcher, "FloatEventDispatcher") { DescribeDispatcher(t); }
DW_REGISTER_COMPONENT(AudioClipEventDispatcher, "AudioClipEventDispatcher") { DescribeDispatcher(t); }
