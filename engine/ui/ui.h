#pragma once
// The UI canvas: screen-space canvases drawn over the 3D view, rectangles
// with anchors and pivots, graphics (images, raw images, texts), canvas
// groups and rectangular masks, and the widgets built on them (buttons,
// toggles, a scroll view, a one-line text field). A GraphicRaycaster on a
// canvas lets pointer events reach the UI before the 3D scene behind it.
//
// Spaces and units
//   A root canvas (a Canvas with no Canvas above it) covers the game's view.
//   It places its own Transform at the centre of the view with a scale of
//   ScaleFactor() (view pixels per canvas unit), so the world position of any
//   UI element is its position in view pixels (origin bottom left, y up), the
//   same space as pointer positions. Sizes, anchored positions and font sizes
//   are canvas units; with the default CanvasScaler the reference resolution
//   is 1080 x 1920 units, which the 9:16 view shows exactly.
//
// Rectangles
//   Every UI object has a RectTransform next to its Transform. The rectangle
//   is computed from the parent's rectangle, the anchors, the pivot, the
//   anchored position and the size delta; the Transform's local position is
//   kept in line with it (x and y; z is left alone). Moving the Transform
//   (a tween, an animator, SetPosition) is honoured: at the next layout the
//   anchored position is taken from where the Transform was put. Layout runs
//   every frame after the animators, and on demand whenever a rectangle is
//   asked for. In content, a UI object's place is its RectTransform's: the
//   object's "position" x and y are replaced at the first layout. An object
//   without a RectTransform inside a canvas passes its parent's rectangle on
//   to its children, centred on its own origin.
//
// Drawing
//   Once per frame after the 3D cameras (an overlay of the RenderSystem),
//   canvases in ascending sortingOrder (equal orders in the order they were
//   enabled), each canvas's graphics in hierarchy order (a parent under its
//   children, earlier siblings under later ones). CanvasGroup alphas multiply
//   down the tree and RectMask clips its subtree. Without a device (headless)
//   nothing is drawn; layout, state and raycasts work the same.
//   Rotation about z is drawn for images; texts are drawn unrotated. A
//   mirrored (negative) scale is drawn unmirrored.
//
// Log lines start with "UI: ". Missing pictures or fonts draw nothing (said
// once by the render module); nothing here throws. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "engine/gfx/gfx.h"
#include "engine/input/input.h"
#include "engine/render/render.h"

namespace engine {

class Canvas;
class Graphic;
class InputField;
class Selectable;
class Text;
// The drawing's own records (what a graphic draws and what the tree above
// hands it) live in ui_internal.h, for the module and its tests.
struct UiBatch;
struct UiContext;

// ---------------------------------------------------------------------------
// Rectangles

class RectTransform : public Component {
 public:
  // Fractions of the parent's rectangle: equal anchors pin a point, different
  // ones stretch between two points.
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  // The pivot's offset from the point between the anchors given by the pivot.
  Vector2 anchoredPosition{0.0f, 0.0f};
  // The size beyond the anchors' span (the whole size when the anchors meet).
  Vector2 sizeDelta{100.0f, 100.0f};
  // The point of the rectangle that sits at the Transform's position, 0..1.
  Vector2 pivot{0.5f, 0.5f};

  // Lower-left and upper-right corners relative to their anchors.
  Vector2 GetOffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  Vector2 GetOffsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1.0f) - pivot); }
  void SetOffsetMin(Vector2 offset);
  void SetOffsetMax(Vector2 offset);
  // Sets the anchored position and moves the Transform at once.
  void SetAnchoredPosition(Vector2 position);
  // Makes the rectangle `size` units wide (axis 0) or high (axis 1) whatever the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // The rectangle in this object's own units, relative to the pivot (so x and
  // y are -pivot * size). Lays out the parent chain first: O(depth).
  Rect GetRect() const;
  // Corners in world space (view pixels under a canvas): bottom left, top
  // left, top right, bottom right. O(depth).
  void GetWorldCorners(Vector3 corners[4]) const;
  void GetLocalCorners(Vector3 corners[4]) const;
  // The axis-aligned box around the world corners, in view pixels.
  Rect GetScreenRect() const;
  // The same box in canvas units from the canvas's bottom left (view pixels outside a canvas).
  Rect GetCanvasRect() const;
  // A view-pixel point in this rectangle's local units (relative to the
  // pivot, ignoring z); false when the rectangle's scale is zero.
  bool ScreenPointToLocal(Vector2 screenPoint, Vector2& local) const;
  bool ContainsScreenPoint(Vector2 screenPoint) const;

  // Internal: lays this rectangle out in its parent's rectangle (given in the
  // parent's local units) and brings the Transform in line; returns GetRect().
  Rect LayoutIn(const Rect& parentRect);

 private:
  // What the last layout was computed from. The fields are public and written
  // directly, so a change is found by comparing them with this copy.
  struct Inputs {
    Vector2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
    Rect parent;
    bool operator==(const Inputs&) const = default;
  };
  Inputs Current(const Rect& parent) const { return {anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot, parent}; }

  bool synced_ = false;
  Vector2 written_{0.0f, 0.0f};  // the local x, y last given to the Transform
  Inputs laidOut_{};
  Rect rect_{};  // the rectangle laid out from laidOut_
};

// The rectangle children of `transform` lay out in, in its local units: its
// RectTransform's rectangle, a root canvas's view, or (for a plain object)
// what its parent passes on. O(depth).
Rect ChildAreaOf(const Transform* transform);

// ---------------------------------------------------------------------------
// Canvases

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
std::span<const std::pair<CanvasScaleMode, const char*>> EnumNames(CanvasScaleMode);
enum class ScreenMatchMode {
  MatchWidthOrHeight,  // blend width and height ratios by matchWidthOrHeight
  Expand,              // the whole reference resolution fits inside the view
  Shrink,              // the reference resolution covers the view
};
std::span<const std::pair<ScreenMatchMode, const char*>> EnumNames(ScreenMatchMode);

// A screen-space overlay canvas. A root canvas covers the view and draws its
// subtree; a nested canvas is part of its parent's drawing unless
// overrideSorting gives it its own place in the order (it then needs its own
// GraphicRaycaster to take pointer events).
class Canvas : public Component {
 public:
  int sortingOrder = 0;           // higher draws later, in front
  bool overrideSorting = false;   // nested canvases only
  float scaleFactor = 1.0f;       // view pixels per unit when there is no CanvasScaler

  bool IsRootCanvas() const;
  Canvas* GetRootCanvas() const;
  // View pixels per canvas unit: the CanvasScaler's (if enabled) or scaleFactor; nested canvases use their root's.
  float ScaleFactor() const;
  // The root's size in canvas units (the view divided by the scale).
  Vector2 GetSize() const;
  // The sorting order it draws with (a nested canvas without override: its root's).
  int EffectiveSortingOrder() const;
  // Position in the last computed drawing order (0 first), -1 when not drawn.
  int RenderOrder() const { return renderOrder_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Internal: a root canvas puts its Transform over the view.
  void ApplyRootTransform();
  void SetRenderOrder(int order) { renderOrder_ = order; }

  // Internal: what a root canvas lays out, listed in walk order while the
  // hierarchy keeps the version it was listed at (UISystem::LayoutAll).
  struct LayoutStep {
    RectTransform* rect;  // null: a plain object, centred in its parent's area
    int parent;           // the step it lays out in; -1 for the canvas itself
  };
  struct LayoutPlan {
    std::vector<LayoutStep> steps;
    std::vector<Rect> areas;  // each step's rectangle, this frame
    uint64_t version = 0;
  };
  LayoutPlan& GetLayoutPlan() { return layoutPlan_; }

 private:
  int renderOrder_ = -1;
  LayoutPlan layoutPlan_;
};

// How a root canvas scales with the view. With ScaleWithScreenSize the scale
// is view / referenceResolution per axis, combined by screenMatchMode.
class CanvasScaler : public Component {
 public:
  CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1080.0f, 1920.0f};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
  float matchWidthOrHeight = 0.0f;  // 0 width .. 1 height (MatchWidthOrHeight)
  float scaleFactor = 1.0f;         // ConstantPixelSize

  // View pixels per canvas unit for a view of `screenSize` pixels.
  float ComputeScaleFactor(Vector2 screenSize) const;
};

// Fits its rectangle to Screen::SafeArea() (by setting its anchors in its
// parent's rectangle, offsets zero) whenever the safe area or the view size
// changes. The parent is expected to cover the view without rotation.
class SafeArea : public Component {
 public:
  void OnEnable() override;
  void Update() override;
  // Fits now. O(depth).
  void Apply();

 private:
  Rect applied_{-1, -1, -1, -1};
  Vector2 screen_{0, 0};
};

// Multiplies the alpha of everything below it (itself included) and can make
// the subtree ignore pointers or refuse interaction. As a colour target its
// colour is white with the group's alpha.
class CanvasGroup : public Component, public IColorTarget {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;  // start a fresh product here

  Color GetColor() const override { return {1, 1, 1, alpha}; }
  void SetColor(Color c) override { alpha = c.a; }
  float GetAlpha() const override { return alpha; }
  void SetAlpha(float a) override { alpha = a; }
};

// Clips the drawing and the raycasts of its subtree to its rectangle (the
// axis-aligned box around it). Masks nest by intersection.
class RectMask : public Component {};

// ---------------------------------------------------------------------------
// Graphics

// The base of everything a canvas draws. The colour transitions of widgets
// (CrossFadeColor, CrossFadeAlpha) go to a separate tint that multiplies
// `color` at draw time, so code that sets `color` and a button's tint do not
// fight. Derived classes that override Awake must call it.
class Graphic : public Component, public IColorTarget {
 public:
  Color color = Color::White();
  bool raycastTarget = true;  // whether pointers can hit it

  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }

  RectTransform* GetRectTransform() const;
  Canvas* GetCanvas() const;  // the nearest canvas above it (or on it)

  // Fades the tint to `target` over `duration` seconds (unscaled time unless
  // ignoreTimeScale is false); 0 sets it at once. useRgb/useAlpha choose the
  // channels that change. A new fade replaces a running one from where it is.
  void CrossFadeColor(Color target, float duration, bool ignoreTimeScale = true, bool useAlpha = true,
                      bool useRgb = true);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale = true);
  Color GetTint() const { return tint_; }
  bool IsFading() const { return fading_; }

  // Whether a view-pixel point lies on this graphic's rectangle. O(depth).
  bool HitTest(Vector2 screenPoint) const;

  void Awake() override;  // adds a RectTransform when the object has none

  // Internal: appends this graphic's draws; advances its fade.
  virtual void Populate(UiBatch& batch, const UiContext& context) = 0;
  bool AdvanceFade(float scaledDt, float unscaledDt);

 protected:
  // The drawn rectangle in batch units and its rotation, from the Transform.
  struct Placement {
    Rect rect;             // unrotated, canvas units
    float rotation = 0;    // degrees, counter-clockwise about the pivot
    Vector2 pivot{0.5f};
    float scale = 1.0f;    // the element's vertical scale relative to the canvas
    bool valid = false;    // false for a zero or invalid scale
  };
  Placement Place(const Rect& localRect, float canvasScale) const;
  Color DrawColor() const;  // color times tint

 private:
  Color tint_ = Color::White();
  Color fadeFrom_ = Color::White(), fadeTo_ = Color::White();
  float fadeTime_ = 0, fadeDuration_ = 0;
  bool fadeUnscaled_ = true;
  bool fading_ = false;
};

// A picture made at run time (a downloaded image) that an Image or RawImage
// shows instead of a resource path. Uploaded to the device on first draw and
// released when replaced or when its owner is destroyed. It is not content:
// Instantiate does not copy it.
class RuntimePicture {
 public:
  RuntimePicture() = default;
  ~RuntimePicture();
  RuntimePicture(const RuntimePicture& other) : image_(other.image_) {}
  RuntimePicture& operator=(const RuntimePicture& other);

  void Set(std::shared_ptr<const gfx::Image> image);
  const std::shared_ptr<const gfx::Image>& Get() const { return image_; }
  // The device texture, uploaded on first use; null headless or without a picture.
  gfx::TextureHandle Texture();
  void Release();

 private:
  std::shared_ptr<const gfx::Image> image_;
  gfx::TextureHandle texture_{};
  const gfx::Device* device_ = nullptr;
};

enum class ImageType {
  Simple,  // the picture (or the colour) over the whole rectangle
  Sliced,  // a rounded panel: corners of cornerRadius units, anti-aliased
  Filled,  // cut by fillMethod and fillAmount (rounded by cornerRadius too)
};
std::span<const std::pair<ImageType, const char*>> EnumNames(ImageType);
enum class ImageFillMethod { Horizontal, Vertical, Radial360 };
std::span<const std::pair<ImageFillMethod, const char*>> EnumNames(ImageFillMethod);

class Image : public Graphic {
 public:
  // A PNG or JPEG resource path ("UI/Sprites/Skip.png"); "" draws the colour.
  std::string sprite;
  ImageType type = ImageType::Simple;
  float cornerRadius = 0.0f;  // canvas units (Sliced, Filled)
  ImageFillMethod fillMethod = ImageFillMethod::Horizontal;
  float fillAmount = 1.0f;    // 0..1 (Filled)
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;  // Radial360
  bool preserveAspect = false;  // fit the picture's aspect inside the rectangle

  // Shows pixels made at run time instead of `sprite` (null goes back to it).
  void SetPicture(std::shared_ptr<const gfx::Image> image) { picture_.Set(std::move(image)); }
  // The picture's size in pixels ((0, 0) without one). Without a device the
  // file is decoded once to learn it.
  Vector2 GetNativeSize() const;
  // Makes the rectangle the picture's size in canvas units.
  void SetNativeSize();

  void OnDestroy() override { picture_.Release(); }
  void Populate(UiBatch& batch, const UiContext& context) override;

 private:
  RuntimePicture picture_;
};

// A texture shown through a UV rectangle (a sprite-sheet frame, a scrolling pattern).
class RawImage : public Graphic {
 public:
  std::string texture;            // a PNG or JPEG resource path
  Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};  // part of the texture shown, v = 0 at its bottom

  void SetPicture(std::shared_ptr<const gfx::Image> image) { picture_.Set(std::move(image)); }
  const std::shared_ptr<const gfx::Image>& GetPicture() const { return picture_.Get(); }

  void OnDestroy() override { picture_.Release(); }
  void Populate(UiBatch& batch, const UiContext& context) override;

 private:
  RuntimePicture picture_;
};

enum class HorizontalWrapMode { Wrap, Overflow };
std::span<const std::pair<HorizontalWrapMode, const char*>> EnumNames(HorizontalWrapMode);
enum class VerticalWrapMode { Truncate, Overflow };
std::span<const std::pair<VerticalWrapMode, const char*>> EnumNames(VerticalWrapMode);

// Text in its rectangle with SDL2_ttf: alignment by one of nine anchors,
// wrapping at the rectangle's width, rich text <size=N> / <color=#RRGGBB[AA]>
// (sizes in canvas units). Truncate drops the lines below the rectangle at a
// word boundary, but never the first line. Best fit picks the largest whole
// size in [resizeTextMinSize, resizeTextMaxSize] at which the text fits.
// Layout results are cached until the text, font, size or rectangle change;
// a change costs a few font measures (one per word each).
class Text : public Graphic {
 public:
  std::string text;
  // A font file name in the packaged fonts or the system font folders, with
  // or without its extension ("DejaVuSans-Bold"), or an absolute file path;
  // "" is DejaVu Sans. fontIndex picks a face of a collection (.ttc).
  std::string font;
  int fontIndex = 0;
  // Faces for the characters font lacks, tried in order, named as font is.
  std::vector<FontName> fallbackFonts;
  float outlineWidth = 0.0f;  // fraction of the font size around each glyph; 0 draws none
  Color outlineColor = Color::Black();
  int fontSize = 40;  // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1.0f;
  bool richText = true;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;

  Text() { color = Color(0.196f, 0.196f, 0.196f, 1.0f); }

  // The face the text draws with (empty path when the font is missing).
  gfx::FontFace GetFace() const;
  // The size the whole text needs, in canvas units: unwrapped, or wrapped at
  // wrapWidth when that is positive. Costs one measure.
  Vector2 GetPreferredSize(float wrapWidth = 0.0f) const;
  // What the last layout shows: the text after truncation, and the size after best fit.
  const std::string& DisplayedText() const;
  int DisplayedFontSize() const;

  void Populate(UiBatch& batch, const UiContext& context) override;

 private:
  struct Fit {
    std::string key;
    std::string shown;
    int size = 0;
  };
  const Fit& Layout(const Rect& rect, float pixelsPerUnit, float scale) const;
  gfx::TextStyle StyleFor(float size) const;
  mutable Fit fit_;
};

// ---------------------------------------------------------------------------
// Pointer hits

// Finds the graphics of its canvas under a pointer, front first. Overlay
// canvases come before every 3D raycaster; between canvases the higher
// sortingOrder (then the later drawn) wins. Graphics with raycastTarget off,
// under a CanvasGroup with blocksRaycasts off, or outside a RectMask are not
// hit. Cost: a walk of the canvas's tree per pointer per frame.
class GraphicRaycaster : public BaseRaycaster {
 public:
  void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) override;
  int SortOrderPriority() const override;
  int RenderOrderPriority() const override;
};

// ---------------------------------------------------------------------------
// Widgets

struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor{0.961f, 0.961f, 0.961f, 1.0f};
  Color pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
  float colorMultiplier = 1.0f;
  float fadeDuration = 0.1f;  // seconds, unscaled
  static void Fields(RecordFields<ColorBlock>& f);
};

enum class SelectableTransition { None, ColorTint };
std::span<const std::pair<SelectableTransition, const char*>> EnumNames(SelectableTransition);

// The base of the interactive widgets: an interactable flag (also refused by
// a CanvasGroup above with interactable off), a colour tint of targetGraphic
// for the normal, highlighted (pointer over), pressed and disabled states,
// and an optional press scale for feedback. State changes from pointer
// events show in the same frame; the tint and scale then ease over
// colors.fadeDuration of unscaled time. Derived classes that override Awake,
// the pointer calls, OnEnable or OnDisable must call these.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  enum class State { Normal, Highlighted, Pressed, Disabled };

  bool interactable = true;
  SelectableTransition transition = SelectableTransition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;  // null: the Graphic on the same object
  float pressedScale = 1.0f;   // the object's scale while pressed, relative to its own

  // The own flag and every CanvasGroup above (up to one ignoring its parents).
  bool IsInteractable() const;
  State CurrentState() const;
  bool IsPressed() const { return pointerDown_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;

  // Internal: the UI system calls it every frame to show state changes (a
  // group that stopped being interactable, a field set in code).
  virtual void Refresh(float unscaledDt);

 protected:
  void ShowState(bool instant);

 private:
  bool pointerDown_ = false;
  bool pointerInside_ = false;
  bool shown_ = false;
  State shownState_ = State::Normal;
  // Press scale: the scale the object had before the press and how far the ease is.
  Vector3 restScale_{1.0f};
  float pressBlend_ = 0.0f;  // 0 at rest .. 1 fully pressed
};

// Calls onClick on a click (press and release on it) while interactable.
class Button : public Selectable, public IPointerClickHandler {
 public:
  EventWiring onClick;

  Button() { pressedScale = 0.95f; }
  void OnPointerClick(PointerEventData& eventData) override;
};

enum class ToggleTransition { None, Fade };
std::span<const std::pair<ToggleTransition, const char*>> EnumNames(ToggleTransition);

// Flips isOn on a click while interactable and calls onValueChanged with the
// new value; `graphic` (the check mark) shows while on. Setting `isOn`
// directly shows at the next frame without calling onValueChanged.
class Toggle : public Selectable, public IPointerClickHandler {
 public:
  bool isOn = true;
  ToggleTransition toggleTransition = ToggleTransition::Fade;
  Ref<Graphic> graphic;
  EventWiring onValueChanged;  // receives the new value (bool)

  void SetIsOn(bool value);
  void SetIsOnWithoutNotify(bool value);

  void OnEnable() override;
  void OnPointerClick(PointerEventData& eventData) override;
  void Refresh(float unscaledDt) override;

 private:
  void ShowGraphic(bool instant);
  bool shownOn_ = false;
};

enum class ScrollMovementType {
  Unrestricted,  // the content can leave the view
  Elastic,       // it can be pulled past the ends and springs back
  Clamped,       // it stops at the ends
};
std::span<const std::pair<ScrollMovementType, const char*>> EnumNames(ScrollMovementType);

// Drags `content` inside `viewport` (itself when null; give it a RectMask to
// clip): along y (and x when horizontal), with inertia after the release and
// elastic ends. Positions are content.anchoredPosition; content is expected
// to be a child of the viewport. Runs on unscaled time in LateUpdate.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  ScrollMovementType movementType = ScrollMovementType::Elastic;
  float elasticity = 0.1f;         // seconds the spring takes, roughly
  bool inertia = true;
  float decelerationRate = 0.135f; // velocity kept after one second
  EventWiring onValueChanged;      // receives the normalized position (Vector2)

  Vector2 GetVelocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = {0, 0}; }
  bool IsDragging() const { return dragging_; }
  // 0 shows the content's bottom (left), 1 its top (right). O(depth).
  Vector2 GetNormalizedPosition() const;
  float GetVerticalNormalizedPosition() const { return GetNormalizedPosition().y; }
  void SetNormalizedPosition(float value, int axis);
  void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct Bounds2 {
    Vector2 min{0, 0}, max{0, 0};
    Vector2 Size() const { return max - min; }
  };
  RectTransform* View() const;
  void UpdateBounds() const;
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentPosition(Vector2 position);

  Vector2 velocity_{0, 0};
  bool dragging_ = false;
  Vector2 pointerStart_{0, 0};
  Vector2 contentStart_{0, 0};
  Vector2 previousPosition_{0, 0};
  bool hasPrevious_ = false;
  mutable Bounds2 viewBounds_, contentBounds_;
};

// A one-line text field. A press on it focuses it (one field at a time); while
// focused it takes the text typed each frame (control characters dropped, up
// to characterLimit code points), Backspace deletes the last character (and
// repeats while held), and Return submits: the field loses focus and calls
// onEndEdit, then onSubmit, with the text. A press elsewhere ends the edit
// with onEndEdit only; a field disabled while focused just loses focus.
// textComponent shows the text (rich text off; a line longer than the field
// is right-aligned so its end shows), placeholder shows while the text is
// empty, and a blinking caret follows the text while focused. There is no
// caret movement, selection or clipboard.
class InputField : public Selectable {
 public:
  std::string text;
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  int characterLimit = 0;  // 0: no limit
  Color caretColor{0.196f, 0.196f, 0.196f, 1.0f};
  float caretWidth = 4.0f;        // canvas units
  float caretBlinkRate = 0.85f;   // blinks per second; 0 never blinks
  EventWiring onValueChanged;     // the new text (string) after every change
  EventWiring onEndEdit;          // the text (string) when editing ends
  EventWiring onSubmit;           // the text (string) when Return ends the edit

  bool IsFocused() const;
  void ActivateInputField();
  // Ends the edit and calls onEndEdit (nothing when not focused).
  void DeactivateInputField();
  // Replaces the text (trimmed to the limit) and calls onValueChanged when it changed.
  void SetText(const std::string& value);
  void SetTextWithoutNotify(const std::string& value);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnPointerDown(PointerEventData& eventData) override;

  // Internal: the caret's draw, after the field's subtree.
  void PopulateCaret(UiBatch& batch, const UiContext& context);

 private:
  void ShowText();
  bool Append(const std::string& typed);
  bool DeleteLast();

  TextAnchor baseAlignment_ = TextAnchor::MiddleLeft;  // the label's own, before a long line right-aligns it
  bool alignmentKept_ = false;
  uint64_t pressFrame_ = UINT64_MAX;
  float focusTime_ = 0.0f;
  float backspaceHeld_ = 0.0f;
  float backspaceRepeat_ = 0.0f;
};

// ---------------------------------------------------------------------------
// The UI system

// Keeps the enabled canvases and widgets, runs the per-frame UI work in the
// Animate phase after the animators (fades, widget states, layout of every
// root canvas) and draws the canvases as an overlay of the RenderSystem.
// Cost per frame: one walk of each canvas's tree for layout (a rectangle whose
// fields, parent rectangle and Transform are as it left them costs one compare
// of its inputs), one more for drawing when there is a device, and one text
// layout per changed text.
class UISystem : public System {
 public:
  static UISystem& Current();
  UISystem();
  ~UISystem() override;

  int Priority() const override { return 100; }  // after the animators
  void BeginFrame() override;
  void Animate(float dt) override;

  // Lays out every enabled root canvas now (Transforms follow their rectangles).
  // O(objects under the canvases) with the hierarchy as it was the last time;
  // after a change to it, each canvas's tree is walked once more first.
  void LayoutAll();
  // Canvases with their own place in the drawing order, in that order.
  std::vector<Canvas*> SortingCanvases();
  // Everything that would be drawn now, one batch per sorting canvas. Lays
  // out first. Pure data: works headless (texture handles are then null).
  // The batch records are declared in ui_internal.h.
  std::vector<UiBatch> BuildFrame();
  // Draws BuildFrame() on the device (the RenderSystem overlay does this).
  void Draw(gfx::Device& device);

  InputField* FocusedField() const { return focused_.Get(); }

  // One factor on the size of every Text (a player's "larger texts"): each
  // text draws at fontSize x scale (best-fit texts up to resizeTextMaxSize x
  // scale, rich-text sizes likewise), and a text that no longer fits its box
  // at the larger size is shrunk to the largest whole size that fits, never
  // below the size it has at 1. Clamped to 0.5 .. 2; 1 by default. Texts lay
  // out anew on the next frame.
  void SetTextScale(float scale);
  float TextScale() const { return textScale_; }

  // Internal registration, from the components' OnEnable / OnDisable.
  void Add(Canvas* canvas);
  void Remove(Canvas* canvas);
  void Add(Selectable* selectable);
  void Remove(Selectable* selectable);
  void StartFade(Graphic* graphic);
  void SetFocused(InputField* field) { focused_ = field; }

  // ---- Keyboard and pad navigation
  // Tab / PadRightShoulder move the focus to the next selectable of the scope,
  // Shift+Tab / PadLeftShoulder to the one before, wrapping around; inactive,
  // disabled and non-interactable ones are skipped. Return presses the
  // focused one, and so do Space and PadA in the Focus navigation mode (a
  // press is a click: its click handlers run). Escape and PadB call the back
  // handler. The order is reading order: rows from the top down (centres
  // less than half a widget's height apart share a row), left to right.
  // A visible ring is drawn around the focused selectable while the keys are
  // in use and the mode is Focus, and the cursor is drawn while it shows; the
  // mouse or a touch hides both. Cost per frame: nothing until a navigation
  // key is used; a key costs a walk of the registered selectables.

  // Where the focus may go: under `root` (every selectable when null). In a
  // menu, keys that come into use or a new menu put the focus on its first
  // selectable and the mode to Focus; a scope that is no menu (a level being
  // played) puts the mode back to Pointer.
  struct FocusScope {
    GameObject* root = nullptr;
    bool menu = false;
    bool operator==(const FocusScope&) const = default;
  };
  struct NavigationHandlers {
    std::function<FocusScope()> scope;  // asked once a frame while keys are in use
    std::function<void()> back;         // Escape or PadB went down
  };
  // The game's handlers, for every world (the engine knows no views). Empty
  // functions: the whole UI is the scope and back does nothing.
  static void SetNavigationHandlers(NavigationHandlers handlers);
  Selectable* KeyFocus() const { return keyFocus_.Get(); }
  void SetKeyFocus(Selectable* selectable) { keyFocus_ = selectable; }
  // The selectables the focus can go to now, in focus order.
  std::vector<Selectable*> FocusOrder() const;
  // Moves the focus `step` places along FocusOrder (wrapping); the first (or
  // the last, for a negative step) when nothing in the order is focused.
  void MoveFocus(int step);
  // Clicks the focused selectable; false when none is focused and usable.
  bool SubmitFocus();
  // The ring around the focused selectable (view pixels), when it shows.
  std::optional<Rect> FocusRingRect() const;

 private:
  void EnsureOverlay();
  void Navigate();
  // The ring and the cursor, as a batch of view pixels (empty when neither shows).
  UiBatch NavigationBatch() const;

  float textScale_ = 1.0f;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<Ref<Selectable>> selectables_;
  std::vector<Ref<Graphic>> fading_;
  Ref<InputField> focused_;
  Ref<Selectable> keyFocus_;
  FocusScope scope_;
  bool scopeSeen_ = false;   // scope_ was asked this frame's keys-in-use stretch
  bool keysWereInUse_ = false;
  int overlayId_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
