#pragma once
// The graphics device: an OpenGL 3.3 core context in an SDL2 window, GPU meshes
// and textures, a lit and an unlit shader, a 2D UI pass and text rasterised with
// SDL2_ttf. It knows nothing of game objects; the render and UI components sit on
// top of it and hand it plain data each frame.
//
// Everything above the "Device" section works without a GL context (and most of
// it without SDL): mesh generation, letterbox maths, camera matrices, rich-text
// parsing, image decoding and PNG writing, font measuring. A headless run simply
// never creates a Device.
//
// Coordinates
//   World: left-handed, y up, z into the screen. A camera at (0, 0, -10) with the
//   identity rotation looks along +z and sees +x to the right.
//   GL's normalised device space is left-handed too (x right, y up, z into the
//   screen), so no axis is flipped anywhere: the view matrix is the inverse of the
//   camera's translate * rotate, and the projection is glm's left-handed one with
//   a -1..1 depth range (perspectiveLH_NO / orthoLH_NO).
//   Triangles are clockwise seen from their front (in maths terms
//   cross(b - a, c - a) points along the outward normal); the device culls back
//   faces with glFrontFace(GL_CW). A world matrix that mirrors (negative
//   determinant) is drawn with the winding swapped, so it is not culled inside out.
//   Screen, view and UI: origin at the bottom left, y up, like the pointer events.
//   Images: top row first in memory (as files and SDL surfaces are); textures
//   are uploaded so that v = 0 is the picture's bottom row.
//
// Log lines start with "Gfx: ". Failures log one line and return an empty value
// (null handle, empty image, false); nothing here throws. Main thread only.

#ifndef GLM_FORCE_XYZW_ONLY
#define GLM_FORCE_XYZW_ONLY  // the engine's math types are built the same way
#endif
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::gfx {

// ---------------------------------------------------------------------------
// Rectangles and letterboxing

// An integer pixel rectangle, origin at the bottom left (as glViewport takes it).
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

// A float rectangle in whatever units the call says, origin at the bottom left.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// The game is composed for a portrait 9:16 view.
constexpr float VIEW_ASPECT = 9.0f / 16.0f;

// The largest rectangle of the given aspect (width / height) centred in the
// drawable, in whole pixels; the rest are black bars. An empty drawable gives an
// empty rectangle; a non-positive aspect fills the drawable.
PixelRect Letterbox(glm::ivec2 drawableSize, float aspect = VIEW_ASPECT);

// Maps a window point (SDL mouse coordinates, or a touch's normalised point times
// the window size: window units, origin top left, y down) to view pixels (origin at the view's bottom left, y up, 0..width
// and 0..height inside the view). Window units and drawable pixels differ on
// high-density screens; both sizes are needed to convert. Points over the bars
// map outside 0..size; check with ViewContains.
glm::vec2 WindowToView(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 drawableSize,
                       const PixelRect& view);
bool ViewContains(const PixelRect& view, glm::vec2 viewPoint);

// ---------------------------------------------------------------------------
// Meshes on the CPU

struct Vertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};  // unit length, per vertex (smooth where the surface is)
  glm::vec2 uv{0.0f};
};

struct Bounds {
  glm::vec3 min{0.0f}, max{0.0f};
  glm::vec3 Size() const { return max - min; }
  glm::vec3 Center() const { return (min + max) * 0.5f; }
};

// Indexed triangles, three indices each, clockwise seen from the front.
struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  Bounds ComputeBounds() const;  // O(vertices); zero bounds when empty
};

enum class PrimitiveShape { Cube, Sphere, Cylinder, Capsule, Torus, Cone, Plane, Quad };

// All shapes are centred on the origin unless said otherwise; round shapes have
// their axis along y. Segment counts are clamped to at least 3 around (and 2 along).
MeshData MakeCube();                                         // edge 1, flat faces
MeshData MakeSphere(int segments = 32, int rings = 16);      // UV sphere, diameter 1
MeshData MakeCylinder(int segments = 32);                    // height 2, diameter 1, flat caps
MeshData MakeCapsule(int segments = 32, int capRings = 8);   // height 2 overall, diameter 1
MeshData MakeTorus(int segments = 32, int tubeSegments = 16);// outer diameter 1, tube diameter 0.25, lying in xz
MeshData MakeCone(int segments = 32);                        // height 1, base diameter 1, apex up
MeshData MakePlane(int cells = 10);                          // 10 x 10 units in xz, facing +y
MeshData MakeQuad();                                         // 1 x 1 in xy, facing -z (toward a default camera)
MeshData MakePrimitive(PrimitiveShape shape);                // the default of each shape above

// ---------------------------------------------------------------------------
// Images

// RGBA8 pixels, straight (not premultiplied) alpha, top row first.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4
  bool Empty() const { return width <= 0 || height <= 0; }
  glm::u8vec4 At(int x, int y) const;  // x from the left, y from the top; no range check
};

// Decodes PNG or JPEG file bytes. Logs "Gfx: cannot decode image '<name>': ..."
// and returns nothing when the bytes are not a picture. Costs a full decode.
std::optional<Image> DecodeImage(std::span<const std::uint8_t> fileBytes, std::string_view name = "");
// Writes a PNG file (not atomically); false with a log line on failure.
bool WritePng(const Image& image, const std::string& path);

// ---------------------------------------------------------------------------
// Camera and light

enum class ClearFlags {
  SolidColor,  // clear the view to the camera's colour and clear depth
  DepthOnly,   // keep what earlier cameras drew, clear depth (stacked cameras)
  Nothing,
};

struct Camera {
  glm::vec3 position{0.0f, 0.0f, -10.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // (w, x, y, z); identity looks along +z
  bool orthographic = false;
  float fieldOfView = 60.0f;     // vertical, degrees
  float orthographicSize = 5.0f; // half the view height in world units
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  float aspect = 0.0f;           // width / height; 0 takes the view's
  ClearFlags clearFlags = ClearFlags::SolidColor;
  glm::vec4 clearColor{0.19f, 0.30f, 0.47f, 1.0f};
  // The part of the view the pass draws and clears: x, y, width, height as
  // fractions of the view (origin bottom left). Pass the matching aspect.
  glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};
};

// World to camera space (camera at the origin looking along +z, y up).
glm::mat4 ViewMatrix(const Camera& camera);
// Camera space to GL clip space. aspect is used when camera.aspect is 0.
glm::mat4 ProjectionMatrix(const Camera& camera, float aspect);

struct Lighting {
  glm::vec3 direction{0.3f, -0.8f, 0.5f};  // the way the light travels; need not be unit length
  glm::vec3 color{1.0f, 0.96f, 0.9f};
  float intensity = 1.0f;
  // Soft fill light blended by how much a normal faces up or down.
  glm::vec3 skyColor{0.45f, 0.48f, 0.55f};
  glm::vec3 groundColor{0.25f, 0.23f, 0.22f};
};

// ---------------------------------------------------------------------------
// Handles: opaque ids with a generation. A released or never-made handle is
// refused by every call (the draw is skipped with one log line), never dereferenced.

struct MeshHandle {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const MeshHandle&) const = default;
};
struct TextureHandle {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TextureHandle&) const = default;
};

enum class TextureFilter { Point, Bilinear, Trilinear };
enum class TextureWrap { Repeat, Clamp };
struct TextureSettings {
  TextureFilter filter = TextureFilter::Trilinear;  // trilinear builds mipmaps
  TextureWrap wrap = TextureWrap::Repeat;
};

// ---------------------------------------------------------------------------
// Materials and draws

enum class ShaderKind {
  Lit,              // directional light + hemispheric fill + a little specular
  LitTransparent,   // the same, alpha blended, drawn back to front
  Unlit,            // colour times texture (sprites, flat shapes)
  UnlitTransparent, // alpha blended: sprites, particles, world-space text
};

struct Material {
  ShaderKind shader = ShaderKind::Lit;
  glm::vec4 color{1.0f};                              // "_Color"
  TextureHandle texture{};                            // optional; none samples white
  glm::vec4 textureST{1.0f, 1.0f, 0.0f, 0.0f};        // "_Texture_ST": uv * xy + zw
  float glossiness = 0.3f;                            // 0 matte .. 1 glossy highlight (lit only)
};

// How a UI rectangle is cut by its fill amount (the uv mapping stays put).
enum class FillMethod { None, Horizontal, Vertical, Radial360 };

struct UiDraw {
  Rect rect;                           // canvas units, origin bottom left
  glm::vec4 color{1.0f};
  TextureHandle texture{};             // optional
  Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f}; // part of the texture shown, v = 0 at its bottom
  float cornerRadius = 0.0f;           // canvas units; > 0 draws an anti-aliased rounded panel
  float alpha = 1.0f;                  // multiplies colour alpha (group fades)
  FillMethod fill = FillMethod::None;
  float fillAmount = 1.0f;             // 0..1
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
  // Radial360: where the fill starts, 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;           // Radial360 only
  float rotation = 0.0f;               // degrees, counter-clockwise, about the pivot
  glm::vec2 pivot{0.5f};               // in the rect, 0..1
  std::optional<Rect> clip;            // canvas units; nothing outside it is drawn
};

// ---------------------------------------------------------------------------
// Text (SDL2_ttf). Plain string literals are UTF-8; u8"" literals are not
// accepted. Each character is drawn with the first face of font, then
// fallbacks, that has a glyph for it (the first face when none has).

struct FontFace {
  std::string path;
  int index = 0;  // face inside a collection (.ttc), TTF_OpenFontIndex
  bool operator==(const FontFace&) const = default;
};

// Looks for a font file by name ("DejaVuSans.ttf") in the usual system font
// folders ($XDG_DATA_DIRS/fonts, /usr/share/fonts, /usr/local/share/fonts,
// ~/.local/share/fonts). Empty when not found. Walks folders: call once.
std::string FindSystemFont(std::string_view fileName);

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

struct TextStyle {
  FontFace font;
  float size = 32.0f;              // pixels for the font library; canvas units in UI draws
  glm::vec4 color{1.0f};
  HorizontalAlign horizontal = HorizontalAlign::Left;
  VerticalAlign vertical = VerticalAlign::Top;
  float lineSpacing = 1.0f;        // multiplies the font's line advance
  float wrapWidth = 0.0f;          // same units as size; 0 never wraps (only at "\n")
  bool richText = true;            // honour <size=N> and <color=#RRGGBB[AA]>
  // Faces tried in order for characters the font lacks; opened only when needed.
  std::vector<FontFace> fallbacks;
  // An outline drawn under the glyphs, this wide around them (units of size;
  // 0 draws none). It grows the block by its width on every side.
  float outlineWidth = 0.0f;
  glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
};

// A key equal for two texts exactly when they rasterise alike (alpha aside,
// which draws apply), for caches of text blocks. O(length of text and paths).
std::string TextKey(std::string_view text, const TextStyle& style, float pixelsPerUnit = 1.0f);

// One stretch of text with one size and colour.
struct TextRun {
  std::string text;
  float size = 0.0f;
  glm::vec4 color{1.0f};
  bool operator==(const TextRun&) const = default;
};

// Splits `<size=N>`, `<size=N%>` and `<color=#RRGGBB>` / `<color=#RRGGBBAA>` runs
// (each closed by `</size>` / `</color>`, nestable; an unclosed tag runs to the
// end). Anything that is not a well-formed tag, including a stray closing tag,
// stays as literal text. Empty runs are dropped. O(length).
std::vector<TextRun> ParseRichText(std::string_view text, float size, glm::vec4 color);

// A laid-out block of text, in pixels.
struct TextMetrics {
  glm::ivec2 size{0};   // the tight block: widest line x all lines
  int lineCount = 0;
};

// Opens fonts on demand (one SDL_ttf font per face and pixel size, kept open)
// and measures and rasterises text. Works without a GL context.
class FontLibrary {
 public:
  FontLibrary();   // initialises SDL_ttf (reference counted)
  ~FontLibrary();  // closes the fonts it opened
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // False (one log line per face) when the file cannot be opened as a font.
  bool CanOpen(const FontFace& face);
  // Lays the text out (wrapping, line spacing, rich runs) without drawing it.
  // Every size of the style and its tags is multiplied by pixelsPerUnit to give
  // pixels; the result is in pixels, the outline on each side included.
  // Costs one SDL_ttf measure per word and a glyph lookup per character.
  TextMetrics Measure(std::string_view text, const TextStyle& style, float pixelsPerUnit = 1.0f);
  // Rasterises the block, anti-aliased, each line aligned by style.horizontal
  // inside the block width, over its outline when the style has one. Empty for
  // empty text or an unusable font. Costs the layout plus one SDL_ttf render
  // per run per line (two with an outline) and a copy: cache the result.
  Image Render(std::string_view text, const TextStyle& style, float pixelsPerUnit = 1.0f,
               TextMetrics* metrics = nullptr);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// ---------------------------------------------------------------------------
// Device

struct DeviceSettings {
  std::string title = "Doodlewick";
  glm::ivec2 windowSize{540, 960};  // portrait default, window units
  bool resizable = true;
  bool fullscreen = false;
  bool hidden = false;              // never shown (screenshots, tests)
  // Requested; falls back to none when unavailable. Off by default: on the
  // software renderer 4x (its only step; 2x gives 4x) about doubles a frame's
  // cost and adds some 16 MiB of sample buffers at 540 x 960, to soften only
  // the outlines of shapes (textures, text and UI are smooth without it).
  int msaaSamples = 0;
  bool vsync = true;
};

// What the last EndFrame did, to keep an eye on state changes.
struct FrameStats {
  int drawCalls = 0;       // GL draws: one per batch of mesh draws, one per run of UI rectangles
  int instances = 0;       // mesh draws drawn, summed over the batches
  int programChanges = 0;
  int textureChanges = 0;
  int meshChanges = 0;
  int textRasterised = 0;  // text blocks that missed the cache this frame
};

// A UI text: the block is aligned inside rect by style.horizontal/vertical;
// with wrap it breaks lines at the rect's width when that is positive
// (style.wrapWidth is ignored). Text that does not fit overflows the rect.
// Sizes are canvas units. The colour's alpha is applied at draw time, so a
// fading text is not rasterised again.
struct UiText {
  Rect rect;
  std::string text;
  TextStyle style;
  bool wrap = true;
  float alpha = 1.0f;
  std::optional<Rect> clip;
};

// A rasterised text block held by the device's cache, drawn in the style's
// colour at full alpha: multiply style.color.a into the draw.
struct TextTexture {
  TextureHandle texture{};  // null for empty text or an unusable font
  glm::ivec2 size{0};       // pixels
};

class Device {
 public:
  // Opens the window and the GL 3.3 core context and builds the shaders. With
  // SDL_VIDEODRIVER=offscreen the same code path gives an EGL context without a
  // display. Returns null (one "Gfx: ..." log line) when no context can be made.
  // One device at a time: its context is the current one from here on.
  static std::unique_ptr<Device> Create(const DeviceSettings& settings = {});
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // --- window
  std::uint32_t WindowId() const;  // SDL window id, to route SDL events
  glm::ivec2 WindowSize() const;   // window units (mouse coordinates)
  glm::ivec2 DrawableSize() const; // pixels
  PixelRect ViewRect() const;      // the letterboxed 9:16 view inside the drawable
  void SetFullscreen(bool fullscreen);  // desktop-sized full screen
  bool IsFullscreen() const;
  bool SetVsync(bool vsync);       // false when the driver refuses
  int MsaaSamples() const;         // what the context really has (0 without MSAA)
  void Present();                  // swaps buffers; read pixels before this

  // --- resources. Uploads cost a copy of the data to the GPU.
  MeshHandle CreateMesh(const MeshData& mesh);
  // Shared built-in shape meshes, made on first use and kept for the device's life.
  MeshHandle PrimitiveMesh(PrimitiveShape shape);
  void ReleaseMesh(MeshHandle mesh);
  TextureHandle CreateTexture(const Image& image, const TextureSettings& settings = {});
  // Decodes PNG/JPEG bytes and uploads them; null with a log line on bad bytes.
  TextureHandle CreateTextureFromFile(std::span<const std::uint8_t> fileBytes, std::string_view name,
                                      const TextureSettings& settings = {});
  void ReleaseTexture(TextureHandle texture);
  glm::ivec2 TextureSize(TextureHandle texture) const;  // zero for a bad handle
  bool IsValid(MeshHandle mesh) const;
  bool IsValid(TextureHandle texture) const;

  // --- frame. Draws are recorded and run at EndFrame:
  //   BeginFrame, { SetLighting, BeginCamera, DrawMesh... }, { BeginUi, DrawUi / DrawUiText... }, EndFrame, Present
  // Passes run in the order they were begun. Within a camera pass, opaque draws
  // are sorted by shader, texture and mesh; transparent ones are drawn after
  // them, back to front along the camera's view. UI draws keep their order.
  // Mesh draws that share a mesh and a material apart from its colour (same
  // shader, texture, texture transform and glossiness) and the winding of
  // their world matrix are drawn as one instanced GL draw: all opaque ones of
  // a pass, and transparent ones that follow each other back to front.
  // Recording only copies the draw; EndFrame costs the sorts, one normal
  // matrix per mesh draw, one upload of the frame's instances, one GL draw per
  // batch and one per run of UI rectangles sharing a texture.
  void BeginFrame();  // black bars, the whole drawable's depth cleared
  void SetLighting(const Lighting& lighting);  // for the camera passes begun after it
  void BeginCamera(const Camera& camera);
  // The same with matrices the caller already has (a camera component's); only
  // the clear settings are taken from camera. The eye for highlights and for
  // back-to-front order is found from the view matrix.
  void BeginCamera(const Camera& camera, const glm::mat4& view, const glm::mat4& projection);
  void DrawMesh(MeshHandle mesh, const glm::mat4& world, const Material& material);
  // Opens a UI pass whose canvas (origin bottom left) covers the view.
  void BeginUi(glm::vec2 canvasSize);
  void DrawUi(const UiDraw& draw);
  // Rasterises through the text cache at the view's real pixel size.
  void DrawUiText(const UiText& text);
  void EndFrame();
  const FrameStats& LastFrameStats() const;

  // A text block from the cache (style.size in pixels), for world-space text
  // quads. Entries unused for a few seconds of frames are released, so ask each
  // frame rather than keeping the handle.
  TextTexture Text(std::string_view text, const TextStyle& style);
  FontLibrary& Fonts();

  // The whole drawable as it is now (call after EndFrame, before Present), top
  // row first. Costs a GPU sync and a copy.
  Image ReadPixels() const;
  bool SaveScreenshot(const std::string& path) const;

  struct Impl;  // the device's own business

 private:
  explicit Device(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::gfx
