/*
 * Turns image components into draw items and manages the textures behind them. A picture set at
 * run time comes first, and its texture is made on first use; otherwise a path is resolved through
 * the current RenderSystem. Populate then places the rectangle, copies tint, alpha, clip and
 * rotation into a UiDrawItem and appends it to the batch. Native sizes come from the device when
 * there is one, or from decoding the file.
 */
#include <array>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "engine/ui/ui_internal.h"
#include "platform/log/log.h"

namespace engine {
namespace {

constexpr std::array<std::pair<ImageType, const char*>, 3> IMAGE_TYPES{{
    {ImageType::Simple, "Simple"},
    {ImageType::Sliced, "Sliced"},
    {ImageType::Filled, "Filled"},
}};
constexpr std::array<std::pair<ImageFillMethod, const char*>, 3> FILL_METHODS{{
    {ImageFillMethod::Horizontal, "Horizontal"},
    {ImageFillMethod::Vertical, "Vertical"},
    {ImageFillMethod::Radial360, "Radial360"},
}};

gfx::FillMethod ToGfx(ImageFillMethod method) {
  switch (method) {
    case ImageFillMethod::Vertical: return gfx::FillMethod::Vertical;
    case ImageFillMethod::Radial360: return gfx::FillMethod::Radial360;
    case ImageFillMethod::Horizontal: break;
  }
  return gfx::FillMethod::Horizontal;
}

using ui_detail::ClipIn;
using ui_detail::ToGfx;

// Picture sizes learnt by decoding files, for runs without a device; by file, decoded once.
Vector2 DecodedSize(const std::string& path) {
  static std::unordered_map<std::string, Vector2> sizes;
  // Only paths that stay below the resources folder are read: empty ones, absolute ones and those
  // containing ".." give a zero size.
  if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos) return {0, 0};
  const std::string file = AssetDatabase::Root() + "/resources/" + path;
  if (auto it = sizes.find(file); it != sizes.end()) return it->second;
  Vector2 size{0, 0};
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) platform::log::Warning("UI: cannot read picture \"" + path + "\" (" + file + ")");
  else if (auto image = gfx::DecodeImage(bytes, path)) size = {float(image->width), float(image->height)};
  // Failures are stored as zero too, so an unreadable file is tried and warned about only once.
  sizes.emplace(file, size);
  return size;
}

// Shrinks a rectangle to a picture's aspect, keeping the pivot's place.
Rect FitAspect(Rect r, Vector2 picture, Vector2 pivot) {
  // Written as negated comparisons so that NaN sizes also leave the rectangle unchanged and never
  // reach the divisions below.
  if (!(picture.x > 0) || !(picture.y > 0) || !(r.width > 0) || !(r.height > 0)) return r;
  const float want = picture.x / picture.y;
  // A 200 by 100 rectangle with a square picture is too wide: the width becomes 100, and a pivot
  // of 0.5 moves x by 50, which keeps it centred.
  if (r.width / r.height > want) {
    const float w = r.height * want;
    r.x += (r.width - w) * pivot.x;
    r.width = w;
  } else {
    const float h = r.width / want;
    r.y += (r.height - h) * pivot.y;
    r.height = h;
  }
  return r;
}

}  // namespace

// The argument only selects the overload by its type; its value is not used. The span refers to a
// constant table, so it stays valid for the whole run.
std::span<const std::pair<ImageType, const char*>> EnumNames(ImageType) { return IMAGE_TYPES; }
std::span<const std::pair<ImageFillMethod, const char*>> EnumNames(ImageFillMethod) { return FILL_METHODS; }

namespace ui_detail {

gfx::Rect ToGfx(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

// Brings the clip into the units of the draw rectangles, which are divided by the same scale: a
// clip 300 wide at scale 2 becomes 150. No clip in the context means no clip on the item.
std::optional<gfx::Rect> ClipIn(const UiContext& context, float scale) {
  if (!context.clip) return std::nullopt;
  const Rect& c = *context.clip;
  return gfx::Rect{c.x / scale, c.y / scale, c.width / scale, c.height / scale};
}

RenderSystem* CurrentRender() {
  World* world = World::TryCurrent();
  return world ? world->FindSystem<RenderSystem>() : nullptr;
}

gfx::Device* CurrentDevice() {
  RenderSystem* render = CurrentRender();
  return render ? render->GetDevice() : nullptr;
}

// Gives an empty handle when there is no path, render system or device, so callers can run without
// graphics.
gfx::TextureHandle TextureFor(const std::string& path, gfx::TextureWrap wrap) {
  RenderSystem* render = CurrentRender();
  if (path.empty() || !render || !render->GetDevice()) return {};
  return render->TextureFor(path, wrap);
}

}  // namespace ui_detail

// ---- RuntimePicture ----------------------------------------------------------

RuntimePicture::~RuntimePicture() { Release(); }

// Copies share the picture but not the texture: each object creates and releases its own, so no
// handle is freed twice.
RuntimePicture& RuntimePicture::operator=(const RuntimePicture& other) {
  if (this != &other) Set(other.image_);
  return *this;
}

void RuntimePicture::Set(std::shared_ptr<const gfx::Image> image) {
  // Setting the same picture again keeps the existing texture. The test compares pointers, so
  // pixels changed inside the same image do not cause a new upload.
  if (image == image_) return;
  Release();
  image_ = std::move(image);
}

gfx::TextureHandle RuntimePicture::Texture() {
  gfx::Device* device = ui_detail::CurrentDevice();
  if (!device || !image_ || image_->Empty()) return {};
  // The cached handle counts only on the device that made it and while that device still accepts
  // it; otherwise the texture is created again from image_, which is kept for that purpose.
  if (texture_ && device_ == device && device->IsValid(texture_)) return texture_;
  texture_ = device->CreateTexture(*image_, {gfx::TextureFilter::Bilinear, gfx::TextureWrap::Clamp});
  device_ = device;
  return texture_;
}

void RuntimePicture::Release() {
  if (!texture_) return;
  // Only the device that made it can free it; a device that is gone took its textures along.
  if (gfx::Device* device = ui_detail::CurrentDevice(); device && device == device_) device->ReleaseTexture(texture_);
  // Cleared even when nothing was freed, so a handle from an earlier device cannot be used again.
  texture_ = {};
  device_ = nullptr;
}

// ---- Image -------------------------------------------------------------------

Vector2 Image::GetNativeSize() const {
  // Follows the same precedence as Populate: the run-time picture hides the sprite.
  if (const auto& picture = picture_.Get()) return {float(picture->width), float(picture->height)};
  if (sprite.empty()) return {0, 0};
  if (gfx::Device* device = ui_detail::CurrentDevice()) {
    const glm::ivec2 size = device->TextureSize(ui_detail::TextureFor(sprite, gfx::TextureWrap::Clamp));
    return {float(size.x), float(size.y)};
  }
  return DecodedSize(sprite);
}

void Image::SetNativeSize() {
  RectTransform* rect = GetRectTransform();
  const Vector2 size = GetNativeSize();
  if (!rect || !(size.x > 0) || !(size.y > 0)) return;
  // With both anchors at one point the parent's size adds nothing, so sizeDelta alone is the size.
  rect->anchorMax = rect->anchorMin;
  rect->sizeDelta = size;
}

void Image::Populate(UiBatch& batch, const UiContext& context) {
  gfx::TextureHandle texture = picture_.Texture();
  if (!texture && !sprite.empty()) texture = ui_detail::TextureFor(sprite, gfx::TextureWrap::Clamp);

  Rect local = context.rect;
  // Sliced images always fill their rectangle. The fit happens before Place, so the pivot and
  // rotation are worked out from the shrunken rectangle.
  if (preserveAspect && type != ImageType::Sliced && (picture_.Get() || !sprite.empty()))
    if (const RectTransform* rect = GetRectTransform()) local = FitAspect(local, GetNativeSize(), rect->pivot);
  const Placement place = Place(local, batch.scaleFactor);
  // A graphic scaled to nothing adds no item.
  if (!place.valid) return;

  UiDrawItem item;
  item.source = this;
  gfx::UiDraw& d = item.draw;
  d.rect = ToGfx(place.rect);
  const Color c = DrawColor();
  d.color = {c.r, c.g, c.b, c.a};
  d.texture = texture;
  d.alpha = context.alpha;
  // The radius is given in local units and follows the vertical scale: 10 at a place.scale of 1.5
  // draws as 15. Simple images ignore the field.
  if (type != ImageType::Simple) d.cornerRadius = std::max(0.0f, cornerRadius) * place.scale;
  if (type == ImageType::Filled) {
    d.fill = ToGfx(fillMethod);
    // Limits the amount to the range 0 to 1, so values set beyond it draw as empty or full.
    d.fillAmount = math::Clamp01(fillAmount);
    d.fillOrigin = fillOrigin;
    d.fillClockwise = fillClockwise;
  }
  d.rotation = place.rotation;
  d.pivot = {place.pivot.x, place.pivot.y};
  d.clip = ClipIn(context, batch.scaleFactor);
  batch.items.push_back(std::move(item));
}

// ---- RawImage ----------------------------------------------------------------

void RawImage::Populate(UiBatch& batch, const UiContext& context) {
  gfx::TextureHandle handle = picture_.Texture();
  if (!handle && !texture.empty()) {
    // A window inside the picture stays clamped so its edges do not bleed; one beyond it repeats.
    const bool inside = uvRect.x >= 0 && uvRect.y >= 0 && uvRect.x + uvRect.width <= 1 && uvRect.y + uvRect.height <= 1;
    // The wrap mode is part of the request, so scrolling uvRect past an edge of the picture
    // switches from clamping to repeating.
    handle = ui_detail::TextureFor(texture, inside ? gfx::TextureWrap::Clamp : gfx::TextureWrap::Repeat);
  }
  const Placement place = Place(context.rect, batch.scaleFactor);
  if (!place.valid) return;

  UiDrawItem item;
  item.source = this;
  gfx::UiDraw& d = item.draw;
  d.rect = ToGfx(place.rect);
  const Color c = DrawColor();
  d.color = {c.r, c.g, c.b, c.a};
  d.texture = handle;
  d.uvRect = ToGfx(uvRect);
  d.alpha = context.alpha;
  d.rotation = place.rotation;
  d.pivot = {place.pivot.x, place.pivot.y};
  d.clip = ClipIn(context, batch.scaleFactor);
  batch.items.push_back(std::move(item));
}

DW_REGISTER_COMPONENT(Image, "Image") {
  t.Base<Graphic>();
  t.Field("sprite", &Image::sprite);
  t.Field("imageType", &Image::type);  // "type" names the component in content
  t.Field("cornerRadius", &Image::cornerRadius);
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("fillAmount", &Image::fillAmount);
  t.Field("fillOrigin", &Image::fillOrigin);
  t.Field("fillClockwise", &Image::fillClockwise);
  t.Field("preserveAspect", &Image::preserveAspect);
}

DW_REGISTER_COMPONENT(RawImage, "RawImage") {
  t.Base<Graphic>();
  t.Field("texture", &RawImage::texture);
  t.Field("uvRect", &RawImage::uvRect);
}

}  // namespace engine
