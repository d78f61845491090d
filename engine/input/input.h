#pragma once
// Input: the primary pointer, touches, keys and typed text, and the pointer
// event system that routes presses, drags and clicks to the objects under
// the pointers.
//
// Every source of input (the desktop window, tests, the autoplay bot) goes
// through InputSystem's Inject calls. Injected events are queued and applied
// at the start of the next frame, before the fixed steps, so a whole frame
// sees one consistent state. A pointer or key changes state at most once per
// frame: a press and its release injected before the same frame show as
// pressed in one frame and released in the next, so a quick tap is never
// lost.
//
// Pointer ids: mouse buttons are negative (left -1, right -2, middle -3) and
// share one mouse position; touches are 0, 1, ... The injecting side gives a
// new touch the lowest id not in use, so ids follow the order touches began.
// The primary pointer is the left mouse button or touch 0.
//
// Screen positions are pixels of the game's view (Screen::Width() x
// Screen::Height()), origin at the bottom left, y up.

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/core.h"

namespace engine {

class BaseRaycaster;
class EventSystem;
class InputSystem;
class PointerEventData;
struct RaycastHit;

// ---- Keys and the primary pointer ---------------------------------------

enum class KeyCode {
  None,
  Escape, Return, Space, Backspace, Tab, Delete,
  LeftArrow, RightArrow, UpArrow, DownArrow,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  // Added after the letters so that the numbers recorded replays use stay
  // the same. The Pad keys are a game pad's buttons (any pad; the window
  // layer maps them by position, so A is the bottom face button).
  LeftShift, RightShift,
  PadA, PadB, PadX, PadY, PadBack, PadStart, PadLeftShoulder, PadRightShoulder,
  PadUp, PadDown, PadLeft, PadRight,
  Count
};
// Names as content and the controls screen write them ("LeftArrow", "PadA").
std::span<const std::pair<KeyCode, const char*>> EnumNames(KeyCode);
// The key a name stands for; KeyCode::None for an unknown name.
KeyCode KeyCodeFromName(std::string_view name);
const char* KeyCodeName(KeyCode key);  // "" for None and out-of-range values
bool IsPadKey(KeyCode key);

// A game pad's sticks: each axis -1..1, x right, y up, raw (no dead zone).
enum class Stick { Left, Right, Count };

struct PointerId {
  static constexpr int MOUSE_LEFT = -1;
  static constexpr int MOUSE_RIGHT = -2;
  static constexpr int MOUSE_MIDDLE = -3;
  static bool IsMouse(int id) { return id <= MOUSE_LEFT && id >= MOUSE_MIDDLE; }
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position{0, 0};
  Vector2 deltaPosition{0, 0};  // since the previous frame; zero in the frame it began
  TouchPhase phase = TouchPhase::Began;
};

// The input state of the current frame in the running world. Outside a
// frame (a test between two steps) it reads the last frame's state. Each
// call is a lookup in a handful of entries.
struct Input {
  // Button 0 is the primary pointer (left mouse button or touch 0),
  // 1 the right and 2 the middle mouse button.
  static bool GetMouseButtonDown(int button);  // went down this frame
  static bool GetMouseButton(int button);      // held
  static bool GetMouseButtonUp(int button);    // went up this frame
  // The primary pointer's position: touch 0 while it exists, else the
  // mouse's last position (z = 0). (0, 0, 0) before any pointer was seen.
  static Vector3 MousePosition();
  static bool MousePresent();

  // Touches of this frame in the order they began, including those that
  // ended this frame; the mouse is not a touch.
  static int TouchCount();
  // The touch at `index`; an index out of range logs and gives a default.
  static Touch GetTouch(int index);

  static bool GetKeyDown(KeyCode key);
  static bool GetKey(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // A pad stick's deflection this frame (the last injected value); (0, 0)
  // without a pad.
  static Vector2 GetStick(Stick stick);
  // Text typed this frame, UTF-8 (for a one-line text field).
  static const std::string& InputString();
};

// ---- Raycast results and event data -------------------------------------

// One object found under a pointer by a raycaster.
struct RaycastResult {
  Ref<GameObject> gameObject;  // null: nothing under the pointer
  Ref<BaseRaycaster> module;   // the raycaster that found it
  float distance = 0;          // along the ray, world units (0 for screen-space hits)
  int index = 0;               // position in the raycaster's own results
  int depth = 0;               // UI draw depth; higher is in front
  int sortingLayer = 0;
  int sortingOrder = 0;        // higher is in front
  Vector3 worldPosition{0, 0, 0};
  Vector3 worldNormal{0, 0, 0};
  Vector2 screenPosition{0, 0};
  int displayIndex = 0;

  bool IsValid() const { return gameObject.Get() != nullptr && module.Get() != nullptr; }
};

// What data wiring receives: the event is passed as an Object*, so a wired
// method declared `void OnPointerDown(engine::BaseEventData* data)` gets it
// and can dynamic_cast to PointerEventData (the cast fails for events that
// are not pointer events). Copies are fresh objects with the same fields.
class BaseEventData : public Object {
 public:
  BaseEventData() = default;
  BaseEventData(const BaseEventData& other) : Object(), used(other.used) {}
  BaseEventData& operator=(const BaseEventData& other) {
    used = other.used;
    return *this;
  }
  // Advisory: a handler marks an event it took; reset every frame.
  bool used = false;
  void Use() { used = true; }
};

enum class InputButton { Left, Right, Middle };

// The state of one pointer as the event system sees it. One instance lives
// per pointer while it exists (touches: from press to release), so a Ref to
// it stays valid during a gesture.
class PointerEventData : public BaseEventData {
 public:
  int pointerId = PointerId::MOUSE_LEFT;
  Vector2 position{0, 0};
  Vector2 delta{0, 0};  // movement since the previous frame
  Vector2 pressPosition{0, 0};
  InputButton button = InputButton::Left;
  int clickCount = 0;   // 2 for a second press on the same object within 0.3 s
  float clickTime = 0;  // unscaled time of the last press
  bool dragging = false;
  bool eligibleForClick = false;
  // Handlers of IInitializePotentialDragHandler may clear it to drag at once.
  bool useDragThreshold = true;

  RaycastResult pointerPressRaycast;    // under the pointer when it went down
  RaycastResult pointerCurrentRaycast;  // under the pointer now (may hit nothing)

  Ref<GameObject> pointerEnter;     // the object hovered, following the pointer
  Ref<GameObject> pointerPress;     // the object that took the press (gets up and click)
  Ref<GameObject> rawPointerPress;  // the object hit at press, handler or not
  Ref<GameObject> lastPress;
  Ref<GameObject> pointerDrag;      // the object that gets the drag events
  Ref<GameObject> pointerClick;     // the object a release on the same object clicks
  std::vector<Ref<GameObject>> hovered;  // pointerEnter and its ancestors that got enter

  bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
  // Cameras of the raycasters that found the press and the current object.
  Camera* PressEventCamera() const;
  Camera* EnterEventCamera() const;
};

// ---- Handlers -------------------------------------------------------------
// A component receives an event by implementing the handler interface:
//   class Knob : public engine::Component, public engine::IDragHandler { ... };
// Events go to every active and enabled implementing component of the
// object under the pointer, or of its nearest ancestor that has one.

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
// Pointer up goes to the object that took the press (an IPointerDownHandler,
// or failing one, an IPointerClickHandler), wherever the pointer is.
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
// Called at press on the object that would get the drag, before any movement.
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
// The drag target is the nearest IDragHandler at press; an object without
// one gets no begin drag, drag or end drag.
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

// Delivery helpers, for modules that forward events (a scroll view passing
// a drag to its parent). Cost: a scan of the object's components (and its
// ancestors' for the hierarchy calls).
struct ExecuteEvents {
  // Calls `fn(handler)` on every active and enabled component of `target`
  // implementing H; handlers destroyed or disabled by an earlier call are
  // skipped. Returns whether any was called.
  template <class H, class F>
  static bool Execute(GameObject* target, F&& fn);
  // Execute on `root` or its nearest ancestor implementing H; that object.
  template <class H, class F>
  static GameObject* ExecuteHierarchy(GameObject* root, F&& fn);
  // The object that ExecuteHierarchy would deliver to, or nullptr.
  template <class H>
  static GameObject* GetEventHandler(GameObject* root);
  template <class H>
  static bool CanHandle(const GameObject* target);
};

// ---- Raycasters -----------------------------------------------------------

// Finds what lies under a pointer. A raycaster registers with the event
// system while it is enabled (derived classes that override OnEnable or
// OnDisable must call these). Results of all raycasters are merged: results
// of different raycasters order by camera depth (both with cameras, higher
// first), then SortOrderPriority, then RenderOrderPriority (higher first);
// then by sorting layer, sorting order, depth (same raycaster only), all
// higher first, then nearest distance and lowest index. A screen-space UI
// raycaster (no camera, a priority above INT_MIN) thus comes before every
// 3D raycaster.
class BaseRaycaster : public Component {
 public:
  // Appends what lies under eventData.position to `results`.
  virtual void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
  virtual Camera* EventCamera() const { return nullptr; }
  virtual int SortOrderPriority() const { return INT_MIN; }
  virtual int RenderOrderPriority() const { return INT_MIN; }

  void OnEnable() override;
  void OnDisable() override;
};

// The 3D raycaster: on an object with a Camera, it casts a ray from the
// camera through the pointer up to the far plane against physics colliders
// on the layers of the camera's culling mask and the event mask, and reports
// every hit nearest first with the world point and normal. Pointers outside
// the camera's part of the view find nothing. Triggers are hit when the
// physics world's setting says so. Cost: one physics ray query per pointer
// per frame.
class PhysicsRaycaster : public BaseRaycaster {
 public:
  uint32_t eventMask = 0xFFFFFFFFu;
  // 0: every hit; n > 0: at most n hits (the nearest n after sorting).
  int maxRayIntersections = 0;

  void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) override;
  Camera* EventCamera() const override;
  // The layers the ray can hit: the camera's culling mask and the event mask.
  uint32_t FinalEventMask() const;

 protected:
  // The ray through a screen point and its length; false when the point is
  // outside the camera's view rectangle or there is no camera.
  bool ComputeRayAndDistance(const PointerEventData& eventData, Ray& ray, float& distance) const;
  // Cuts hits to maxRayIntersections (when above 0; so order them first) and
  // appends one result per hit with a collider, its target the collider's
  // own object and its index counting on from the results already there.
  void AppendResults(const PointerEventData& eventData, std::vector<RaycastHit>& hits,
                     std::vector<RaycastResult>& results);
};

// ---- Event system ---------------------------------------------------------

// One pointer's input in one frame, as the input system hands it to the
// event system.
struct PointerFrame {
  int id = 0;
  Vector2 position{0, 0};
  Vector2 delta{0, 0};
  bool pressed = false;   // went down this frame
  bool released = false;  // went up (or was canceled) this frame
  bool canceled = false;  // released without a click
  bool held = false;      // down after this frame's events
};

// Routes pointers to objects, once per frame right after the input is
// applied. For each pointer: raycast all raycasters; pointer enter and exit
// follow the object under the pointer (mouse always, touches from press to
// release); at press the object gets pointer down; after the pointer moved
// `dragThreshold` pixels from the press point the drag target gets begin
// drag, then drag in every frame the pointer moves; at release the pressed
// object gets pointer up, the drag target end drag, and the pressed object
// a click if the pointer is still over it. A canceled pointer gets up and
// end drag but no click.
class EventSystem {
 public:
  // The running world's event system (made with its input system on first use).
  static EventSystem& Current();
  // The event system of the running world if it exists; never creates one.
  static EventSystem* Find();

  float dragThreshold = 10.0f;  // pixels

  void RegisterRaycaster(BaseRaycaster* raycaster);
  void UnregisterRaycaster(BaseRaycaster* raycaster);
  // Enabled raycasters in the order they registered.
  std::vector<BaseRaycaster*> Raycasters() const;

  // Every result of every raycaster for eventData.position, front first.
  void RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& results);
  // The event being delivered right now, or nullptr outside a delivery.
  PointerEventData* CurrentPointerEvent() const { return current_; }
  // The event data of a pointer that exists this frame, or nullptr.
  PointerEventData* GetPointerData(int pointerId) const;
  // Whether the pointer is over an object some raycaster found.
  bool IsPointerOverGameObject(int pointerId = PointerId::MOUSE_LEFT) const;

  // Internal: called by the input system each frame.
  void Process(std::span<const PointerFrame> frames);

 private:
  PointerEventData& DataFor(const PointerFrame& frame);
  void ProcessPress(PointerEventData& data, const PointerFrame& frame);
  void ProcessRelease(PointerEventData& data, bool canceled);
  void ProcessDrag(PointerEventData& data);
  void HandleEnterExit(PointerEventData& data, GameObject* newEnter);

  std::vector<Ref<BaseRaycaster>> raycasters_;
  std::vector<std::pair<int, std::unique_ptr<PointerEventData>>> pointers_;
  std::vector<RaycastResult> scratch_;
  PointerEventData* current_ = nullptr;
};

// ---- Keyboard and pad navigation ------------------------------------------

// Which keys navigate (the game's controls table may set others). A `next`
// key with Shift held goes to the previous widget.
struct NavigationKeys {
  std::vector<KeyCode> left{KeyCode::LeftArrow, KeyCode::PadLeft};
  std::vector<KeyCode> right{KeyCode::RightArrow, KeyCode::PadRight};
  std::vector<KeyCode> up{KeyCode::UpArrow, KeyCode::PadUp};
  std::vector<KeyCode> down{KeyCode::DownArrow, KeyCode::PadDown};
  std::vector<KeyCode> press{KeyCode::Space, KeyCode::PadA};  // the cursor's button, or the focused widget's
  std::vector<KeyCode> submit{KeyCode::Return};               // the focused widget, in either mode
  std::vector<KeyCode> back{KeyCode::Escape, KeyCode::PadB};
  std::vector<KeyCode> next{KeyCode::Tab, KeyCode::PadRightShoulder};
  std::vector<KeyCode> previous{KeyCode::PadLeftShoulder};
  static void Fields(RecordFields<NavigationKeys>& f);
  // Whether any of `keys` went down, or is held, this frame.
  static bool AnyDown(const InputSystem& input, const std::vector<KeyCode>& keys);
  static bool AnyHeld(const InputSystem& input, const std::vector<KeyCode>& keys);
};

// How the keyboard and pad cursor moves. Speeds are view heights per second,
// so the cursor crosses the view in the same time at any window size.
struct CursorSettings {
  float startSpeed = 0.3f;            // when a key goes down
  float maxSpeed = 1.2f;              // after accelerationSeconds of holding
  float accelerationSeconds = 0.6f;   // held time from start to full speed
  float deadZone = 0.2f;              // stick deflection (0..1) that moves nothing
  NavigationKeys keys;
  static void Fields(RecordFields<CursorSettings>& f);
};

// What the navigation keys do: Pointer steers the cursor and the press keys
// (Space, PadA) press at it; Focus moves the UI focus and the press keys
// press the focused widget (the UI module acts on Focus). The direction keys
// and the left stick switch to Pointer; the next and previous keys (Tab, the
// shoulder buttons) to Focus.
enum class NavigationMode { Pointer, Focus };

// A key that, in one mini-game, presses the cursor's pointer at a fixed
// place instead of steering: held, the pointer is held there; released, it
// is released. `at` is a fraction of the view (0..1, origin bottom left).
// The key does not steer the cursor while the binding is set.
struct DirectBinding {
  KeyCode key = KeyCode::None;
  Vector2 at{0.5f, 0.5f};
  bool operator==(const DirectBinding&) const = default;
};

// The cursor a keyboard or pad player steers. It is the left mouse button's
// pointer, so every game and widget reads it as it reads the mouse: arrows
// (or the pad's direction buttons) move it, faster the longer they are held,
// per axis; the left stick moves it in proportion to its deflection past the
// dead zone; Space or PadA held is the button held. It stays inside the view.
// It shows from the first key or pad use and hides at the next mouse or
// touch use (a mouse move also puts it where the mouse is). Its pointer
// events are worked out from the keys at the start of each frame, so a
// recording of the keys replays them exactly. Cost: a few comparisons a frame.
class KeyCursor {
 public:
  // Shift (or the pad's X) held scales the cursor's speed by this, for slow
  // careful drags.
  static constexpr float FINE_FACTOR = 0.15f;

  CursorSettings settings;

  Vector2 Position() const { return position_; }
  // Keys or a pad were used last (not the mouse or a touch).
  bool KeysInUse() const { return keysInUse_; }
  // The cursor is drawn: keys in use and the mode is Pointer.
  bool Visible() const { return keysInUse_ && mode_ == NavigationMode::Pointer; }
  bool IsPressing() const { return pressing_; }
  NavigationMode Mode() const { return mode_; }
  void SetMode(NavigationMode mode) { mode_ = mode; }
  // This frame's keys picked the mode (a Tab, an arrow, the stick).
  bool ModeChosenThisFrame() const { return modeChosen_; }
  // The running mini-game's direct bindings (empty: none).
  void SetDirectBindings(std::vector<DirectBinding> bindings) { bindings_ = std::move(bindings); }
  const std::vector<DirectBinding>& DirectBindings() const { return bindings_; }
  // Whether a direct binding uses the key.
  bool IsBound(KeyCode key) const;
  // The speed of a key held that long (view heights per second).
  float SpeedAfter(float heldSeconds) const;

 private:
  friend class InputSystem;
  Vector2 position_{0, 0};
  bool placed_ = false;       // position_ was set (from the mouse or the view centre)
  bool keysInUse_ = false;
  bool pressing_ = false;     // the cursor holds the pointer down
  NavigationMode mode_ = NavigationMode::Pointer;
  bool modeChosen_ = false;
  float heldX_ = 0, heldY_ = 0;  // seconds the keys of each axis have been held
  std::vector<DirectBinding> bindings_;
};

// ---- The input system -----------------------------------------------------

// Queues raw input and applies it at the start of each frame; owns the
// world's event system. Created on demand; one per world.
class InputSystem : public System {
 public:
  static InputSystem& Current();

  // Before every other system's BeginFrame, so the frame starts with input.
  int Priority() const override { return -1000; }
  void BeginFrame() override;

  // A pointer went down, moved or went up at a screen position. A down of a
  // pointer that is already down counts as a move; a move or up of a
  // pointer that is not down is ignored (a mouse move still moves the mouse).
  void InjectPointerDown(int id, Vector2 position);
  void InjectPointerMove(int id, Vector2 position);
  void InjectPointerUp(int id, Vector2 position);
  // The pointer ends without a click (the window lost the touch).
  void InjectPointerCancel(int id);
  void InjectKey(KeyCode key, bool down);
  // A pad stick's new deflection (each axis clamped to -1..1).
  void InjectStick(Stick stick, Vector2 value);
  // Typed text; invalid UTF-8 is dropped with a log line.
  void InjectText(const std::string& utf8);

  EventSystem& Events() { return events_; }

  // One queued event as an Inject call made it (after its checks).
  struct RawEvent {
    enum class Kind { Down, Move, Up, Cancel, Key, Text, Stick } kind = Kind::Move;
    int id = 0;             // pointer id; for Stick the stick's number
    Vector2 position{0, 0};  // for Stick the deflection
    KeyCode key = KeyCode::None;
    bool down = false;
    std::string text;
  };
  // Recording and replaying input: the hook sees every event an Inject call
  // is about to queue and returns whether it is queued. One hook at a time;
  // an empty function removes it. Cost: one call per injected event.
  using InjectionHook = std::function<bool(const RawEvent&)>;
  void SetInjectionHook(InjectionHook hook) { hook_ = std::move(hook); }
  // Queues a recorded event as its Inject call would (through the hook).
  void Inject(RawEvent event);

  // This frame's state (read through Input).
  struct Button {
    bool held = false, down = false, up = false;
  };
  Button PrimaryButton() const;
  Button MouseButton(int id) const;
  const Button& Key(KeyCode key) const;
  Vector2 StickValue(Stick stick) const;
  KeyCursor& Cursor() { return cursor_; }
  const KeyCursor& Cursor() const { return cursor_; }
  Vector2 MousePosition() const { return mousePosition_; }
  bool MousePresent() const { return mousePresent_; }
  const std::vector<Touch>& Touches() const { return touches_; }
  const std::string& Text() const { return text_; }
  // Pointers of this frame, mouse first, then touches in the order they began.
  std::span<const PointerFrame> Frames() const { return frames_; }

 private:
  struct PointerState {
    int id = 0;
    Vector2 position{0, 0}, previous{0, 0};
    bool held = false, pressed = false, released = false, canceled = false, changed = false;
  };
  bool ApplyEvent(const RawEvent& e);
  PointerState* FindState(int id);
  void BuildFrame();
  // Moves and presses the cursor from this frame's keys and sticks.
  void StepCursor(float dt);
  bool ApplyCursorEvent(RawEvent::Kind kind, Vector2 position);

  std::vector<RawEvent> queue_;
  InjectionHook hook_;
  std::vector<PointerState> states_;  // mouse buttons and touches, touches in the order they began
  Vector2 mousePosition_{0, 0}, mousePrevious_{0, 0};
  bool mousePresent_ = false;
  Button keys_[static_cast<int>(KeyCode::Count)];
  bool keyChanged_[static_cast<int>(KeyCode::Count)] = {};
  std::string text_;
  Vector2 sticks_[static_cast<int>(Stick::Count)] = {};
  KeyCursor cursor_;
  bool applyingCursor_ = false;  // the cursor's own pointer events are being applied
  std::vector<Touch> touches_;
  std::vector<PointerFrame> frames_;
  EventSystem events_;
};

// ---- Data-wired pointer events ---------------------------------------------

enum class EventTriggerType { PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag };
std::span<const std::pair<EventTriggerType, const char*>> EnumNames(EventTriggerType);

// Calls content-wired methods on pointer events of its object:
//   { "type": "EventTrigger", "triggers": [
//       { "eventID": "PointerDown", "callback": [ { "target": "Game", "component": "BallDropGame.Game",
//                                                   "method": "OnPointerDown" } ] } ] }
// A call without "arg" receives the PointerEventData as an Object* (see
// BaseEventData). Having every handler, it takes presses and drags of its
// object even for events no entry names.
class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
 public:
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    EventWiring callback;
    static void Fields(RecordFields<Entry>& f);
  };
  std::vector<Entry> triggers;

  // The first entry's wiring for an event type, added when missing (for code
  // that adds listeners); valid until the next call that adds an entry.
  EventWiring& GetOrAdd(EventTriggerType id);

  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerClick(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;

 private:
  void Raise(EventTriggerType id, PointerEventData& eventData);
};

// ---- Template definitions -------------------------------------------------

template <class H>
bool ExecuteEvents::CanHandle(const GameObject* target) {
  if (!target) return false;
  for (const auto& c : target->GetComponentList())
    if (!c->IsDestroyed() && c->IsActiveAndEnabled() && detail::IsA<H>(*c)) return true;
  return false;
}

template <class H, class F>
bool ExecuteEvents::Execute(GameObject* target, F&& fn) {
  if (!target) return false;
  // Collected first: a handler may add, disable or destroy components.
  std::vector<Ref<Component>> handlers;
  for (const auto& c : target->GetComponentList())
    if (!c->IsDestroyed() && c->IsActiveAndEnabled() && detail::IsA<H>(*c)) handlers.emplace_back(c.get());
  bool any = false;
  for (const Ref<Component>& ref : handlers) {
    Component* c = ref.Get();
    if (!c || c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
    fn(*dynamic_cast<H*>(c));
    any = true;
  }
  return any;
}

template <class H>
GameObject* ExecuteEvents::GetEventHandler(GameObject* root) {
  for (Transform* t = root ? root->GetTransform() : nullptr; t; t = t->GetParent())
    if (CanHandle<H>(t->GetGameObject())) return t->GetGameObject();
  return nullptr;
}

template <class H, class F>
GameObject* ExecuteEvents::ExecuteHierarchy(GameObject* root, F&& fn) {
  GameObject* target = GetEventHandler<H>(root);
  if (target) Execute<H>(target, fn);
  return target;
}

}  // namespace engine
