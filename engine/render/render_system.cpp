/*
 * Runs the frame: it sets the light, draws the renderers once for each enabled camera in depth
 * order, then the overlays, and finally drops stale text textures. Renderers and lights register
 * through Add and Remove, and Render works from those lists. The same class owns the caches of
 * textures, text blocks and reduced primitive meshes, which are filled on first use. Their handles
 * belong to the current device, so changing the device releases them all. Font lookups hold only
 * paths and survive such a change.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/render/render.h"
#include "platform/log/log.h"

namespace engine {
namespace {

gfx::ClearFlags ToClearFlags(CameraClearFlags flags) {
  switch (flags) {
    case CameraClearFlags::Depth: return gfx::ClearFlags::DepthOnly;
    case CameraClearFlags::Nothing: return gfx::ClearFlags::Nothing;
    case CameraClearFlags::Skybox:  // no sky is drawn: the background colour stands in for it
    case CameraClearFlags::SolidColor: break;
  }
  return gfx::ClearFlags::SolidColor;
}

// Without a light only the ambient fill lights the scene.
gfx::Lighting AmbientOnly() {
  gfx::Lighting lighting;
  lighting.intensity = 0.0f;
  return lighting;
}

// Only a failure to open gives nullopt; an empty file comes back as an empty string.
std::optional<std::string> ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // Called on an rvalue, str() can move the buffer out instead of copying the whole file.
  return std::move(bytes).str();
}


}  // namespace

RenderSystem& RenderSystem::Current() { return World::Current().GetSystem<RenderSystem>(); }

RenderSystem::~RenderSystem() { ReleaseDeviceResources(); }

// The first matching swap wins, and the caller's alpha is kept, so a swap never changes
// transparency. Each channel may differ by one 8-bit step: red 200/255 matches a swap from 201/255
// but not from 202/255.
Color RenderSystem::DrawnColor(Color color) const {
  constexpr float SAME = 1.0f / 255.0f + 1e-4f;  // one step of an 8-bit channel
  for (const ColorSwap& swap : colorSwaps_)
    if (std::abs(swap.from.r - color.r) <= SAME && std::abs(swap.from.g - color.g) <= SAME &&
        std::abs(swap.from.b - color.b) <= SAME)
      return Color(swap.to.r, swap.to.g, swap.to.b, color.a);
  return color;
}

void RenderSystem::SetDevice(gfx::Device* device) {
  if (device == device_) return;
  // The handles must go back to the device that made them, so this comes before device_ changes. A
  // null device is accepted and leaves the caches empty.
  ReleaseDeviceResources();
  device_ = device;
  SyncScreen();
}

void RenderSystem::ReleaseDeviceResources() {
  if (device_) {
    for (auto& [key, handle] : textures_)
      if (handle) device_->ReleaseTexture(handle);
    for (auto& levels : detail_)
      for (gfx::MeshHandle mesh : levels)
        if (mesh) device_->ReleaseMesh(mesh);
    for (auto& [key, entry] : texts_)
      if (entry.block.texture) device_->ReleaseTexture(entry.block.texture);
  }
  // The entries go even when there is no device, so no old handle can be found again.
  textures_.clear();
  texts_.clear();
  for (auto& levels : detail_) levels[0] = levels[1] = {};
}

gfx::MeshHandle RenderSystem::PrimitiveAt(PrimitiveType type, int level) {
  if (!device_) return {};
  const gfx::PrimitiveShape shape = ToShape(type);
  const int index = static_cast<int>(shape);
  const bool round = shape != gfx::PrimitiveShape::Cube && shape != gfx::PrimitiveShape::Plane &&
                     shape != gfx::PrimitiveShape::Quad;
  // Full detail and the flat-sided shapes use the device's own mesh, which detail_ does not hold
  // and ReleaseDeviceResources does not release. The range test guards the index into detail_.
  if (level <= 0 || !round || index < 0 || index >= 8) return device_->PrimitiveMesh(shape);
  // Level 1 lives in slot 0, level 2 and anything higher in slot 1. The reference lets the mesh
  // made below be stored in place.
  gfx::MeshHandle& mesh = detail_[index][std::min(level, 2) - 1];
  if (!mesh) {
    // At level 2 a sphere is built with 10 and 5, and a capsule with 10 and 2, where std::max
    // keeps the second number from falling lower.
    const int segments = level == 1 ? 16 : 10;  // the full shapes have 32
    gfx::MeshData data;
    switch (shape) {
      case gfx::PrimitiveShape::Sphere: data = gfx::MakeSphere(segments, segments / 2); break;
      case gfx::PrimitiveShape::Cylinder: data = gfx::MakeCylinder(segments); break;
      case gfx::PrimitiveShape::Capsule: data = gfx::MakeCapsule(segments, std::max(segments / 4, 2)); break;
      case gfx::PrimitiveShape::Torus: data = gfx::MakeTorus(segments, segments / 2); break;
      default: data = gfx::MakeCone(segments); break;
    }
    mesh = device_->CreateMesh(data);
  }
  return mesh;
}

void RenderSystem::SyncScreen() {
  if (!device_) return;
  const gfx::PixelRect view = device_->ViewRect();
  // An empty view leaves the last screen size in place, so layout never sees a zero size from
  // here.
  if (view.width > 0 && view.height > 0 && (view.width != Screen::Width() || view.height != Screen::Height()))
    Screen::SetSize(view.width, view.height);
}

void RenderSystem::BeginFrame() { SyncScreen(); }

void RenderSystem::Add(Renderer* renderer) {
  // Adding twice has no effect, so nothing is drawn twice in a pass. The list holds plain pointers
  // that Render follows, so a renderer must be removed before it is destroyed.
  if (std::find(renderers_.begin(), renderers_.end(), renderer) == renderers_.end()) renderers_.push_back(renderer);
}

void RenderSystem::Remove(Renderer* renderer) { std::erase(renderers_, renderer); }

void RenderSystem::Add(Light* light) {
  if (std::find(lights_.begin(), lights_.end(), light) == lights_.end()) lights_.push_back(light);
}

void RenderSystem::Remove(Light* light) { std::erase(lights_, light); }

// The light that was added first; when it is removed, the next oldest takes over.
Light* RenderSystem::MainLight() const { return lights_.empty() ? nullptr : lights_.front(); }

int RenderSystem::AddOverlay(std::function<void(gfx::Device&)> draw, int order) {
  // Ids count upwards and do not depend on the position in the list, so inserting or removing
  // other overlays leaves them valid.
  const int id = nextOverlay_++;
  // Kept sorted; an equal order goes after those already there.
  auto at = std::upper_bound(overlays_.begin(), overlays_.end(), order,
                             [](int o, const Overlay& existing) { return o < existing.order; });
  overlays_.insert(at, Overlay{id, order, std::move(draw)});
  return id;
}

void RenderSystem::RemoveOverlay(int id) {
  std::erase_if(overlays_, [id](const Overlay& o) { return o.id == id; });
}

void RenderSystem::WarnOnce(const std::string& line) {
  // insert reports true only the first time, so the exact text of the line decides what counts as
  // a repeat.
  if (warned_.insert(line).second) platform::log::Warning(line);
}

void RenderSystem::Render() {
  // Cleared before the device check, so a frame without a device reports zeros and not the last
  // frame's counts.
  stats_ = {};
  if (!device_) return;
  SyncScreen();
  device_->BeginFrame();

  // The fixed key makes this a single message per system, even if the number of lights changes
  // later.
  if (lights_.size() > 1 && warned_.insert("lights").second)
    platform::log::Info("Render: " + std::to_string(lights_.size()) + " lights are enabled; only \"" +
                        lights_.front()->GetGameObject()->GetName() + "\" lights the scene");
  device_->SetLighting(lights_.empty() ? AmbientOnly() : lights_.front()->ToLighting());

  std::vector<Camera*> cameras = FindObjectsOfType<Camera>();
  std::erase_if(cameras, [](Camera* c) { return !c->IsEnabled(); });
  // A camera with greater depth draws later, over the earlier ones; equal depths keep the order in
  // which they were found.
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

  // Stable by sorting order: sprites in one plane keep their order when the
  // device sorts transparent draws by distance.
  scratch_ = renderers_;
  // Sorting the copy leaves renderers_ in the order of registration, which settles ties here.
  std::stable_sort(scratch_.begin(), scratch_.end(),
                   [](Renderer* a, Renderer* b) { return a->sortingOrder < b->sortingOrder; });

  for (Camera* camera : cameras) DrawCamera(*camera, scratch_);
  // Walked by index with the size read again each time, because an insertion or removal during a
  // draw would invalidate iterators.
  for (std::size_t i = 0; i < overlays_.size(); ++i) {
    // Copied: an overlay may add or remove overlays while it draws.
    const std::function<void(gfx::Device&)> draw = overlays_[i].draw;
    if (draw) draw(*device_);
  }
  device_->EndFrame();
  // Runs after EndFrame, so no text texture is released while the frame that uses it is still
  // being recorded. It also advances the frame count that dates the cached blocks.
  EvictTexts();
}

void RenderSystem::DrawCamera(Camera& camera, const std::vector<Renderer*>& order) {
  gfx::Camera pass;
  pass.viewport = {camera.rect.x, camera.rect.y, camera.rect.width, camera.rect.height};
  pass.clearFlags = ToClearFlags(camera.clearFlags);
  const Color bg = camera.backgroundColor;
  pass.clearColor = {bg.r, bg.g, bg.b, 1.0f};
  ++stats_.cameras;

  const Matrix4 view = camera.ViewMatrix(), projection = camera.ProjectionMatrix();
  // The context refers to this camera and is built afresh for each pass, so its planes match the
  // matrices given to BeginCamera.
  RenderContext context(*this, *device_, camera, projection * view, device_->ViewRect().height);
  device_->BeginCamera(pass, view, projection);
  const uint32_t mask = camera.cullingMask;
  for (Renderer* renderer : order) {
    const int layer = renderer->GetGameObject()->GetLayer();
    // The range test comes first because shifting a 32-bit mask by 32 or more is undefined. A mask
    // of 5 (binary 101) draws layers 0 and 2.
    if (layer < 0 || layer > 31 || ((mask >> layer) & 1u) == 0) continue;
    renderer->Draw(context);
    // Counts calls to Draw, so a renderer seen by two cameras counts twice, and one that returns
    // early still counts.
    ++stats_.renderersDrawn;
  }
}

gfx::TextureHandle RenderSystem::TextureFor(const std::string& path, const gfx::TextureSettings& settings) {
  if (!device_ || path.empty()) return {};
  // Filter and wrap are part of the key, so one file used with two settings gets two textures. A
  // clamped texture whose filter has the value 1 is stored as "1c:" plus its path.
  const std::string key = std::to_string(int(settings.filter)) + (settings.wrap == gfx::TextureWrap::Clamp ? "c:" : "r:") + path;
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;

  gfx::TextureHandle handle;
  const std::string file = AssetDatabase::Root() + "/resources/" + path;
  // The test looks at the text alone: any ".." is refused, even within a file name.
  const bool inside = path.front() != '/' && path.find("..") == std::string::npos;
  if (!inside) {
    WarnOnce("Render: texture \"" + path + "\" is refused: paths stay inside the resources folder");
  } else if (std::optional<std::string> bytes = ReadBytes(file); !bytes) {
    WarnOnce("Render: cannot read texture \"" + path + "\" (" + file + ")");
  } else {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
    handle = device_->CreateTextureFromFile({data, bytes->size()}, path, settings);
  }
  textures_.emplace(key, handle);  // a failure is remembered: said once, not retried every frame
  return handle;
}

gfx::TextureHandle RenderSystem::GeneratedTexture(const std::string& key, const std::function<gfx::Image()>& make) {
  if (!device_) return {};
  // File keys begin with a number, so this prefix keeps a generated picture from colliding with a
  // file.
  const std::string full = "made:" + key;
  if (auto it = textures_.find(full); it != textures_.end()) return it->second;
  // Runs only when the key is new, so the key must identify the picture: a different make under a
  // known key is ignored. An empty image is remembered too. After a change of device the picture
  // is made again.
  const gfx::Image image = make();
  const gfx::TextureHandle handle = image.Empty() ? gfx::TextureHandle{} : device_->CreateTexture(image);
  textures_.emplace(full, handle);
  return handle;
}

gfx::FontLibrary& RenderSystem::Fonts() {
  if (device_) return device_->Fonts();
  // Lets text be measured before a device exists; the library is created on first need and then
  // kept.
  if (!ownFonts_) ownFonts_ = std::make_unique<gfx::FontLibrary>();
  return *ownFonts_;
}

gfx::FontFace RenderSystem::FindFont(const std::string& fileName, int index) {
  const std::string name = fileName.empty() ? "DejaVuSans.ttf" : fileName;
  auto it = fonts_.find(name);
  if (it == fonts_.end()) {
    std::string path;
    const bool plainName = name.find('/') == std::string::npos && name.find("..") == std::string::npos;
    std::error_code error;
    if (plainName) {
      const std::string packaged = AssetDatabase::Root() + "/fonts/" + name;
      // A packaged font wins over a system font of the same name. The error_code overload reports
      // a bad path as false instead of throwing.
      path = std::filesystem::is_regular_file(packaged, error) ? packaged : gfx::FindSystemFont(name);
    } else if (name.find("..") == std::string::npos) {
      // A packaged font by its place in the assets ("streaming/Fonts/…"), or a
      // font file the game already resolved (the language fonts).
      const std::string packaged = name.front() == '/' ? name : AssetDatabase::Root() + "/" + name;
      if (std::filesystem::is_regular_file(packaged, error)) path = packaged;
    }
    if (path.empty()) WarnOnce("Render: font \"" + name + "\" is not in the packaged or system fonts");
    // A failed lookup is stored with an empty path, which callers test for, so the search is not
    // repeated.
    it = fonts_.emplace(name, gfx::FontFace{path, 0}).first;
  }
  // The cache holds one entry per name; the index is set on a copy, so faces of one font file
  // share a single lookup.
  gfx::FontFace face = it->second;
  face.index = index;
  return face;
}

}  // namespace engine
