#pragma once
// Event channels: parts of the game that must not know each other talk
// through shared channel assets. A sender holds a channel and raises it with
// a value; listeners (scene components) register with it while they are
// enabled and pass each value to the calls wired in their Response; a
// dispatcher lets wired content (a button, an animation event) raise one.
//
// A channel is a shared asset, loaded once per run from
// resources/<path>.json: {"type": "IntEvent"}. Content names it by path:
//
//   { "type": "IntEventListener", "Event": "Events/Score",
//     "Response": [ { "target": "Canvas/Game", "component": "GameView", "method": "OnScore" } ] }
//
// A raise visits the listeners from the last registered to the first.
// The texture payload is an opaque engine object (the engine has no texture
// object type yet); receivers cast it. Object payloads reach wired methods
// taking a pointer of their own type.
//
// Separately, EventListener is the code-level hub of two notifications
// (language changed, reset button). Main thread only.

#include <string>
#include <variant>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "src/core/events/channel.h"
#include "src/core/events/event_listener.h"

// ---- Channels ----------------------------------------------------------------

class BasicEvent final : public EventChannel<std::monostate> {
 public:
  using EventChannel::Raise;
  void Raise() { EventChannel::Raise(std::monostate{}); }
};
class BoolEvent final : public EventChannel<bool> {};
class FloatEvent final : public EventChannel<float> {};
class IntEvent final : public EventChannel<int> {};
class RectEvent final : public EventChannel<engine::Rect> {};
class StringEvent final : public EventChannel<std::string> {};
class StringArrayEvent final : public EventChannel<std::vector<std::string>> {};
// Payload: the image object, or null.
class TextureEvent final : public EventChannel<engine::Object*> {};
// Payload: the sound clip, or null.
class AudioClipEvent final : public EventChannel<engine::AudioClip*> {};

// ---- Listeners: fields Event (the channel) and Response (the wired calls) ----

// Its wired calls take no argument.
class BasicEventListener final : public EventChannelListener<std::monostate, BasicEvent> {
 public:
  using EventChannelListener::OnEventRaised;
  void OnEventRaised() { EventChannelListener::OnEventRaised(std::monostate{}); }
};
class BoolEventListener final : public EventChannelListener<bool, BoolEvent> {};
class FloatEventListener final : public EventChannelListener<float, FloatEvent> {};
class IntEventListener final : public EventChannelListener<int, IntEvent> {};
class RectEventListener final : public EventChannelListener<engine::Rect, RectEvent> {};
class StringEventListener final : public EventChannelListener<std::string, StringEvent> {};
class StringArrayEventListener final : public EventChannelListener<std::vector<std::string>, StringArrayEvent> {};
class TextureEventListener final : public EventChannelListener<engine::Object*, TextureEvent> {};
class AudioClipEventListener final : public EventChannelListener<engine::AudioClip*, AudioClipEvent> {};

// ---- Dispatchers: field RaiseEvent, wired method OnTriggerEvent ----------------

class BasicEventDispatcher final : public EventChannelDispatcher<std::monostate, BasicEvent> {
 public:
  using EventChannelDispatcher::OnTriggerEvent;
  void OnTriggerEvent() { EventChannelDispatcher::OnTriggerEvent(std::monostate{}); }
};
class BoolEventDispatcher final : public EventChannelDispatcher<bool, BoolEvent> {};
class FloatEventDispatcher final : public EventChannelDispatcher<float, FloatEvent> {};
class AudioClipEventDispatcher final : public EventChannelDispatcher<engine::AudioClip*, AudioClipEvent> {};
