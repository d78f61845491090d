#pragma once
// Rendering components: materials, mesh renderers over the built-in shapes, one
// directional light, world-space text, sprites and particle bursts, and the
// RenderSystem that draws every camera on the graphics device once per frame.
//
// Without a device (headless runs, logic tests) every component keeps exactly
// the same state (materials and their copies, colours, particle positions)
// and nothing is drawn; no call here needs a GL context.
//
// Resource paths (textures, sprites) are relative to the packaged resources
// folder and keep their extension: "Materials/Textures/Gingham.png" is
// <assets>/resources/Materials/Textures/Gingham.png. Absolute paths and ".."
// are refused.
//
// Log lines start with "Render: ". A bad texture, font or material logs one line
// and draws untextured or not at all; nothing here throws.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "engine/gfx/gfx.h"

namespace engine {

class RenderSystem;
class RenderContext;

// ---------------------------------------------------------------------------
// Materials

enum class MaterialShader {
  Lit,               // the light plus the soft ambient fill and a highlight
  LitTransparent,    // the same, alpha blended, drawn back to front
  Unlit,             // colour times texture
  UnlitTransparent,  // alpha blended: sprites, text, particles
};
std::span<const std::pair<MaterialShader, const char*>> EnumNames(MaterialShader);

// A shared asset, or a renderer's own copy of one. Content:
//   {"type": "Material", "shader": "Lit", "_Color": "#E84A3C",
//    "_Texture": "Materials/Textures/Gingham.png", "_Texture_ST": [4, 4, 0, 0], "_Glossiness": 0.3}
// Properties are also reached by name, as game code names them: "_Color"
// (colour), "_Texture" (texture path), "_Texture_ST" (vector: scale xy,
// offset zw), "_Glossiness" (float). A name the material does not have logs
// one line per name and reads as a default.
class Material : public Asset {
 public:
  MaterialShader shader = MaterialShader::Lit;
  Color color = Color::White();          // "_Color"
  std::string texture;                   // "_Texture": a PNG or JPEG resource path, "" for none
  Vector4 textureST{1.0f, 1.0f, 0.0f, 0.0f};  // "_Texture_ST": uv * (x, y) + (z, w)
  float glossiness = 0.3f;               // "_Glossiness": 0 matte .. 1 glossy (lit shaders only)

  // A copy with the same properties, named "<name> (Instance)". It belongs to
  // the caller and is not in the asset database.
  std::unique_ptr<Material> Clone() const;
  void CopyPropertiesFrom(const Material& other);

  bool HasProperty(const std::string& name) const;
  Color GetColor(const std::string& name = "_Color") const;
  void SetColor(const std::string& name, Color value);
  Vector4 GetVector(const std::string& name) const;
  void SetVector(const std::string& name, Vector4 value);
  float GetFloat(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  // The texture property and its scale and offset ("_Texture" reads and
  // writes "_Texture_ST").
  const std::string& GetTexture(const std::string& name = "_Texture") const;
  void SetTexture(const std::string& name, std::string path);
  Vector2 GetTextureScale(const std::string& name = "_Texture") const;
  void SetTextureScale(const std::string& name, Vector2 scale);
  Vector2 GetTextureOffset(const std::string& name = "_Texture") const;
  void SetTextureOffset(const std::string& name, Vector2 offset);

  // The white lit material that renderers without one draw with.
  static const Material& Default();
};

// One material of a renderer: the shared asset it names or the renderer's own
// copy. In content an entry is a material path, or an inline object with the
// material's fields (which makes a copy of the renderer's own); a copied
// renderer (Instantiate) copies its own materials too.
class MaterialSlot {
 public:
  MaterialSlot() = default;
  MaterialSlot(Material* shared) : shared_(shared) {}
  MaterialSlot(const MaterialSlot& other);
  MaterialSlot& operator=(const MaterialSlot& other);
  MaterialSlot(MaterialSlot&&) noexcept = default;
  MaterialSlot& operator=(MaterialSlot&&) noexcept = default;

  // The renderer's own copy when it has one, else the shared asset (may be null).
  Material* Get() const { return own_ ? own_.get() : shared_.Get(); }
  Material* Shared() const { return shared_.Get(); }
  bool HasOwnCopy() const { return own_ != nullptr; }
  // The own copy, made on first call from the shared material (or Default()).
  Material* Own();
  void SetShared(Material* material);  // drops the own copy
  void SetOwn(std::unique_ptr<Material> material);

 private:
  Ref<Material> shared_;
  std::unique_ptr<Material> own_;
};

template <>
struct FieldCodec<MaterialSlot> {
  static std::string Read(const Json& j, MaterialSlot& slot, ReadContext& ctx);
  static Json Write(const MaterialSlot& slot, WriteContext& ctx);
};

// ---------------------------------------------------------------------------
// Renderers

// The base of everything the RenderSystem draws. A renderer is drawn by every
// camera whose culling mask holds its object's layer, while it is enabled and
// its object active. Derived classes that override OnEnable or OnDisable must
// call these.
class Renderer : public Component {
 public:
  // Order of transparent draws at the same distance from the camera (sprites in
  // one plane): higher draws later, in front. Opaque draws ignore it.
  int sortingOrder = 0;

  void OnEnable() override;
  void OnDisable() override;

  // Records this renderer's draws into the current camera pass. Called by the
  // RenderSystem only when there is a device.
  virtual void Draw(RenderContext& context) = 0;
};

enum class PrimitiveType { Cube, Sphere, Cylinder, Capsule, Torus, Cone, Plane, Quad };
std::span<const std::pair<PrimitiveType, const char*>> EnumNames(PrimitiveType);
gfx::PrimitiveShape ToShape(PrimitiveType type);
// The radius of the sphere around a built-in shape, before any scale.
float BoundingRadius(PrimitiveType type);

// Which built-in shape a MeshRenderer draws (sizes in gfx.h: unit cube,
// diameter-1 sphere, 10 x 10 plane facing up, 1 x 1 quad facing -z, ...).
// Content: {"type": "MeshFilter", "mesh": "Torus"}.
class MeshFilter : public Component {
 public:
  PrimitiveType mesh = PrimitiveType::Cube;
};

// Draws its object's MeshFilter shape with its first material (generated
// meshes have one part; further materials are kept but not drawn). Content:
//   {"type": "MeshRenderer", "materials": ["Materials/Tomato"]}
// GetMaterial() makes the renderer's own copy on first call, and changing it
// leaves the shared asset alone; GetSharedMaterial() returns what the renderer
// draws with (that copy, once made). As a colour target it reads the colour
// it draws with and writes the colour of its own copy.
class MeshRenderer : public Renderer, public IColorTarget {
 public:
  std::vector<MaterialSlot> materials;

  Material* GetSharedMaterial() const;
  void SetSharedMaterial(Material* material);
  Material* GetMaterial();
  // Draws with `material` from now on (the own copy, if any, is dropped).
  void SetMaterial(Material* material) { SetSharedMaterial(material); }

  Color GetColor() const override;
  void SetColor(Color color) override;

  void Draw(RenderContext& context) override;

 private:
  Ref<MeshFilter> filter_;
};

enum class LightType { Directional };
std::span<const std::pair<LightType, const char*>> EnumNames(LightType);

// The scene's directional light: it shines along its object's forward (+z).
// With several lights only the first enabled one lights the scene (one info
// line says so); with none, only the ambient fill lights it, and that from
// the defaults below. The ambient colours fill by how much a surface faces up
// (sky) or down (ground).
class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color{1.0f, 0.96f, 0.9f, 1.0f};
  float intensity = 1.0f;
  Color ambientSkyColor{0.45f, 0.48f, 0.55f, 1.0f};
  Color ambientGroundColor{0.25f, 0.23f, 0.22f, 1.0f};

  void OnEnable() override;
  void OnDisable() override;
  gfx::Lighting ToLighting() const;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
std::span<const std::pair<TextAnchor, const char*>> EnumNames(TextAnchor);
enum class TextAlignment { Left, Center, Right };
std::span<const std::pair<TextAlignment, const char*>> EnumNames(TextAlignment);

// A font as texts name one: a file name (as their font field) and a face index.
struct FontName {
  std::string font;
  int index = 0;
  bool operator==(const FontName&) const = default;
};

// Text in the world, on the object's xy plane, read from -z (a default camera
// sees it the right way round). Sizes work like sprites at 100 pixels per
// unit: one em (the font size) is fontSize * characterSize / 100 world units
// before the object's scale, so fontSize 50 at characterSize 1 is half a unit.
// The text is rasterised at the pixel size it covers on screen (in steps of
// about 12%), so it stays sharp at any distance; each distinct text, colour
// and size is rasterised once and cached (RenderSystem::WorldText). Rich text <size=..>
// and <color=#..> is honoured. Characters the font lacks come from the first
// of fallbackFonts that has them; an outline is drawn under the glyphs when
// outlineWidth is positive.
class TextMesh : public Renderer, public IColorTarget {
 public:
  std::string text;
  int fontSize = 50;
  float characterSize = 1.0f;
  Color color = Color::White();
  TextAnchor anchor = TextAnchor::MiddleCenter;  // which point of the block sits at the object
  TextAlignment alignment = TextAlignment::Center;  // lines inside the block
  float lineSpacing = 1.0f;
  bool richText = true;
  std::string font;    // a font file name in the system font folders; "" is DejaVu Sans
  int fontIndex = 0;   // face inside a font collection (.ttc)
  std::vector<FontName> fallbackFonts;  // tried in order; missing ones are skipped
  float outlineWidth = 0.0f;            // fraction of the font size around each glyph
  Color outlineColor = Color::Black();

  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }

  // The block's size in the object's local units (before its scale). Measures
  // with the font library (no device needed); zero when empty or the font is
  // missing. Costs one layout.
  Vector2 GetLocalSize() const;
  // The block's rectangle in local units, with the anchor point at (0, 0).
  Rect GetLocalRect() const;

  void Draw(RenderContext& context) override;
};

// A picture in the world on the object's xy plane, facing -z, centred on the
// object, pixelsPerUnit pixels to a world unit. Drawn alpha blended.
class SpriteRenderer : public Renderer, public IColorTarget {
 public:
  std::string sprite;  // a PNG or JPEG resource path
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  float pixelsPerUnit = 100.0f;

  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }

  void Draw(RenderContext& context) override;
};

enum class ParticleShape {
  Confetti,   // lit paper rectangles tumbling down under gravity and air drag
  Explosion,  // lit translucent puffs that swell and fade
  Sparkle,    // small glowing stars facing the camera, shrinking and fading (touch effects)
};
std::span<const std::pair<ParticleShape, const char*>> EnumNames(ParticleShape);

// A one-shot burst of particles, simulated in Update in world space with game
// time (a moving emitter leaves them behind). Particles start at the object
// and fly within `spread` degrees of its up direction. Every random choice
// goes through engine::Random, so a seeded run repeats exactly. Play() adds a
// new burst; playOnAwake bursts at the first Update after the component is
// enabled. One burst holds at most 4096 live particles (one line says so).
// Content: {"type": "ParticleBurst", "shape": "Confetti", "burstCount": 80,
//   "colors": ["#E84A3C", "#F6C445"], "speedRange": [4, 8], ...}
class ParticleBurst : public Renderer {
 public:
  ParticleShape shape = ParticleShape::Confetti;
  int burstCount = 60;
  float lifetime = 2.5f;                 // seconds; each particle lives 70-100% of it
  Vector2 speedRange{4.0f, 8.0f};        // start speed, world units per second
  float spread = 35.0f;                  // degrees from the object's up; 180 is every direction
  float gravity = 9.81f;                 // units per second squared, along world -y
  float drag = 1.5f;                     // fraction of velocity lost per second (air)
  Vector2 sizeRange{0.12f, 0.22f};       // world units
  std::vector<Color> colors;             // each particle takes one; empty is white
  bool playOnAwake = true;
  float repeatInterval = 0.0f;           // > 0: bursts again every so many seconds while enabled
  bool destroyWhenDone = false;          // destroys the object once every particle is gone

  struct Particle {
    Vector3 position{0.0f}, velocity{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 spin{0.0f};  // degrees per second about each axis
    float size = 0.1f, age = 0.0f, lifetime = 1.0f;
    Color color;
    // One frame's turn for the frame time turnDt, kept while frames are equal.
    Quaternion turn{1.0f, 0.0f, 0.0f, 0.0f};
    float turnDt = -1.0f;
  };

  // Emits burstCount particles now. Costs burstCount random draws.
  void Play();
  // Removes every particle at once and stops repeating.
  void Clear();
  bool IsAlive() const { return !particles_.empty(); }
  const std::vector<Particle>& Particles() const { return particles_; }

  void OnEnable() override;
  void Update() override;
  void Draw(RenderContext& context) override;

 private:
  std::vector<Particle> particles_;
  bool pendingPlay_ = false;
  bool repeating_ = false;
  bool everPlayed_ = false;
  float sinceBurst_ = 0.0f;
};

// ---------------------------------------------------------------------------
// Drawing

// What a renderer's Draw gets: the device, the camera being drawn and shared
// device resources. Valid only during the call.
class RenderContext {
 public:
  gfx::Device& device;
  const Camera& camera;
  Vector3 cameraPosition;
  Quaternion cameraRotation;
  int viewHeight;  // pixels of the view

  RenderContext(RenderSystem& system, gfx::Device& device, const Camera& camera, const Matrix4& viewProjection,
                int viewHeight);

  // The device form of a material; its texture is loaded on first use (a
  // texture that cannot be read draws white, said once). Null draws Default().
  gfx::Material Resolve(const Material* material);
  // A built-in shape with the detail its size on screen needs: round shapes
  // drawn small (screenPixels is the diameter) get fewer segments, keeping
  // the silhouette within about a pixel and a half of the full mesh. The
  // default is full detail.
  gfx::MeshHandle Primitive(PrimitiveType type, float screenPixels = 1e9f);
  // Whether a world-space sphere reaches into this camera's view (six plane tests).
  bool IsVisible(Vector3 centre, float radius) const;
  // The diameter in pixels of a world-space sphere, measured at its side
  // nearest the camera; very large when the camera is inside or behind it.
  float ScreenDiameter(Vector3 centre, float radius) const;
  void CountCulled();  // a renderer left something out because IsVisible said so
  // A texture by resource path, loaded once per device and settings; null
  // when missing. Mipmapped (the default) suits surfaces seen at any distance
  // and angle; pictures drawn near their own size are cheaper without.
  gfx::TextureHandle Texture(const std::string& path, const gfx::TextureSettings& settings = {});
  // A texture made in code (a particle's glow), made once per device by `make`.
  gfx::TextureHandle GeneratedTexture(const std::string& key, const std::function<gfx::Image()>& make);
  // A font by file name ("" is the default face); an empty path when missing.
  gfx::FontFace Font(const std::string& fileName, int index);
  // A cached text block for world-space text (see RenderSystem::WorldText).
  gfx::TextTexture WorldText(std::string_view text, const gfx::TextStyle& style);
  // Screen pixels per world unit at a world point for this camera (0 behind it).
  float PixelsPerUnitAt(Vector3 point) const;
  void DrawMesh(gfx::MeshHandle mesh, const Matrix4& world, const gfx::Material& material);

 private:
  RenderSystem& system_;
  Vector4 planes_[6];  // the view's sides, normals inward, unit length
};

// Draws the world once per frame in the Render phase:
//   the device's frame -> every enabled camera on an active object, lowest
//   depth first (clear flags, then the renderers on its culling mask) ->
//   overlays (the UI canvas layers) -> end of the frame.
// Presenting the frame is the caller's (the app's) business, so a screenshot
// can be read first. Without a device it only keeps its lists.
//
// Costs per frame: one scan of the loaded scenes for cameras, and per camera
// one pass over the enabled renderers plus what their draws cost in gfx.h.
// Mesh renderers outside a camera's view are not sent to the device, and round
// shapes drawn small get fewer segments (the driver's vertex work is most of a
// frame's cost on a software renderer).
// A camera draws and clears only its view rectangle (Camera::rect), with the
// aspect of that rectangle; the rest of the view keeps what was drawn there.
class RenderSystem : public System {
 public:
  // The running world's render system (made on first use).
  static RenderSystem& Current();
  RenderSystem() = default;
  ~RenderSystem() override;  // releases its textures on the device, if it still has one

  // Before the input system, so pointer rays use this frame's view size.
  int Priority() const override { return -2000; }
  void BeginFrame() override;
  void Render() override;

  // The device to draw on; nullptr is headless. The device must outlive this
  // system or be detached first. With a device, Screen follows the device's
  // view (the letterboxed 9:16 rectangle) at the start of each frame.
  void SetDevice(gfx::Device* device);
  gfx::Device* GetDevice() const { return device_; }

  // Overlays draw after every camera, in ascending order (equal orders in the
  // order added), each with the device between BeginFrame and EndFrame: an
  // overlay opens its own passes (BeginUi ...). Returns an id for RemoveOverlay.
  // Only called when there is a device.
  int AddOverlay(std::function<void(gfx::Device&)> draw, int order = 0);
  void RemoveOverlay(int id);

  struct Stats {
    int cameras = 0;
    int renderersDrawn = 0;  // Draw calls on renderers, summed over cameras
    int meshesCulled = 0;    // mesh renderers outside a camera's view, not sent to the device
    int textsRasterised = 0; // world-space text blocks that missed the cache
  };
  const Stats& LastStats() const { return stats_; }

  // Enabled renderers on active objects, in the order they were enabled.
  const std::vector<Renderer*>& Renderers() const { return renderers_; }
  // The light that lights the scene: the first enabled one, or null.
  Light* MainLight() const;

  // Colours drawn in place of others, for a palette that stays apart under
  // colour-vision deficiencies: a mesh whose material colour is within
  // 1/255 per channel of a `from` draws with `to` (keeping its own alpha).
  // Only the drawing changes: materials keep their colours, so whatever game
  // code reads or compares is the same with or without swaps. Empty (the
  // default) draws every colour as it is. Costs a walk of the list per mesh drawn.
  struct ColorSwap {
    Color from, to;
  };
  void SetColorSwaps(std::vector<ColorSwap> swaps) { colorSwaps_ = std::move(swaps); }
  const std::vector<ColorSwap>& ColorSwaps() const { return colorSwaps_; }
  // The colour a material of colour `color` is drawn with.
  Color DrawnColor(Color color) const;

  // Measures text without a device (the device's own library when there is one).
  gfx::FontLibrary& Fonts();
  // A font file by name ("" is DejaVu Sans), looked up once; empty path when missing.
  gfx::FontFace FindFont(const std::string& fileName, int index);

  // Internal: renderers and lights join and leave as they are enabled.
  void Add(Renderer* renderer);
  void Remove(Renderer* renderer);
  void Add(Light* light);
  void Remove(Light* light);
  gfx::TextureHandle TextureFor(const std::string& path, const gfx::TextureSettings& settings);
  gfx::TextureHandle TextureFor(const std::string& path, gfx::TextureWrap wrap) {
    return TextureFor(path, gfx::TextureSettings{gfx::TextureFilter::Trilinear, wrap});  // mipmapped
  }
  // A world-space text block (style.size in pixels), rasterised once and kept
  // while it is drawn. Unlike the device's text cache it has no mipmaps: the
  // block is drawn near its raster size, and mipmapped textures cost a
  // software renderer a lot per draw. Blocks unused for about five seconds of
  // frames are released.
  gfx::TextTexture WorldText(std::string_view text, const gfx::TextStyle& style);
  gfx::TextureHandle GeneratedTexture(const std::string& key, const std::function<gfx::Image()>& make);
  // A built-in shape at a level of detail: 0 full, 1 half the segments, 2 about a third.
  gfx::MeshHandle PrimitiveAt(PrimitiveType type, int level);
  void CountCulled() { ++stats_.meshesCulled; }
  // Logs a warning line the first time it is given; repeats are dropped.
  void WarnOnce(const std::string& line);

 private:
  void SyncScreen();
  void DrawCamera(Camera& camera, const std::vector<Renderer*>& order);
  void ReleaseDeviceResources();
  void EvictTexts();

  gfx::Device* device_ = nullptr;
  std::vector<ColorSwap> colorSwaps_;
  std::vector<Renderer*> renderers_;
  std::vector<Light*> lights_;
  struct Overlay {
    int id = 0, order = 0;
    std::function<void(gfx::Device&)> draw;
  };
  std::vector<Overlay> overlays_;
  int nextOverlay_ = 1;
  Stats stats_;
  std::unordered_map<std::string, gfx::TextureHandle> textures_;  // key: settings + path
  std::unordered_map<std::string, gfx::FontFace> fonts_;
  gfx::MeshHandle detail_[8][2] = {};  // levels 1 and 2 of each shape, made on first use
  struct CachedText {
    gfx::TextTexture block;
    uint64_t lastUsed = 0;
  };
  std::unordered_map<std::string, CachedText> texts_;
  uint64_t frames_ = 0;
  std::unique_ptr<gfx::FontLibrary> ownFonts_;
  std::unordered_set<std::string> warned_;
  std::vector<Renderer*> scratch_;
};

}  // namespace engine
