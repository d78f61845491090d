/*
 * Opens an SDL window with an OpenGL context, builds the GL objects shared by all drawing, and
 * takes everything down again. Create works in a fixed order: video subsystem, window and context,
 * version check, then a Device that owns them, then vsync and the pipeline. A failure before the
 * Device exists is undone by hand, and a later one by the destructor. ReadPixels copies the back
 * buffer into a picture, so it depends on when in the frame it is called.
 */
#include <algorithm>

#include "engine/gfx/device_impl.h"
#include "platform/log/log.h"

namespace engine::gfx {
namespace {

// Asks for a window and a 3.3 core context with the given MSAA samples.
bool OpenWindow(Device::Impl& d, const DeviceSettings& settings, int samples) {
  // SDL keeps GL attributes between calls, so a second attempt starts from the defaults again.
  // They must be set before the window is created, because SDL chooses the window's pixel format
  // from them.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // A zero or negative size in either direction becomes 1.
  const glm::ivec2 size = glm::max(settings.windowSize, glm::ivec2(1));
  d.window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                              flags);
  if (d.window == nullptr) return false;
  d.context = SDL_GL_CreateContext(d.window);
  if (d.context == nullptr || SDL_GL_MakeCurrent(d.window, d.context) != 0) {
    // A failed attempt leaves both handles null, so Create can call again with fewer samples and
    // nothing from the first try is left behind.
    if (d.context != nullptr) SDL_GL_DeleteContext(d.context);
    SDL_DestroyWindow(d.window);
    d.window = nullptr;
    d.context = nullptr;
    return false;
  }
  d.fullscreen = settings.fullscreen;
  return true;
}

// Needs a current context. On failure the objects made so far stay in d, where the Device's
// destructor finds and deletes them.
bool BuildPipeline(Device::Impl& d) {
  d.lit = shaders::BuildLit();
  d.unlit = shaders::BuildUnlit();
  d.ui = shaders::BuildUi();
  if (d.lit.id == 0 || d.unlit.id == 0 || d.ui.id == 0) return false;

  glGenVertexArrays(1, &d.uiVao);
  glGenBuffers(1, &d.uiBuffer);
  glGenBuffers(1, &d.meshInstanceBuffer);

  const std::uint8_t white[4] = {255, 255, 255, 255};
  // TextureId hands out this single white texel for draws that name no texture, so such draws
  // still have something to bind.
  glGenTextures(1, &d.whiteTexture);
  glBindTexture(GL_TEXTURE_2D, d.whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &d.maxTextureSize);

  for (const shaders::MeshProgram* p : {&d.lit, &d.unlit}) {
    // glUniform1i writes to the program in use, and the value stays with that program. Setting
    // each sampler to texture unit 0 once is therefore enough.
    glUseProgram(p->id);
    glUniform1i(p->texture, 0);
  }
  glUseProgram(d.ui.id);
  glUniform1i(d.ui.texture, 0);
  glUseProgram(0);
  if (d.samples > 0) glEnable(GL_MULTISAMPLE);
  // GL holds an error until it is read, so this one check covers all the GL calls above.
  return glGetError() == GL_NO_ERROR;
}

}  // namespace

Device::Device(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<Device> Device::Create(const DeviceSettings& settings) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    platform::log::Error(std::string("Gfx: cannot start SDL video: ") + SDL_GetError());
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  // Negative sample counts mean no multisampling.
  const int wanted = std::max(settings.msaaSamples, 0);
  bool open = OpenWindow(*impl, settings, wanted);
  // There is no step in between: a request for 8 samples tries 8 and then 0. A request for 0 gets
  // one attempt only.
  if (!open && wanted > 0) {
    platform::log::Info("Gfx: no context with " + std::to_string(wanted) + "x MSAA (" + SDL_GetError() +
                        "); trying without");
    open = OpenWindow(*impl, settings, 0);
  }
  if (!open) {
    platform::log::Error(std::string("Gfx: cannot create an OpenGL 3.3 core context: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // The version is reported as ten times the major number plus the minor, so 3.3 reads as 33 and
  // 4.1 as 41.
  if (epoxy_gl_version() < 33) {
    platform::log::Error("Gfx: the context is OpenGL " + std::to_string(epoxy_gl_version()) + ", 33 is needed");
    SDL_GL_DeleteContext(impl->context);
    SDL_DestroyWindow(impl->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // The driver may grant a different sample count from the one requested. The real count is
  // stored, and it decides whether BuildPipeline enables multisampling.
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  impl->samples = samples;

  // From here the Device owns the window and context, so a failed pipeline only has to return null
  // and the destructor cleans up.
  std::unique_ptr<Device> device(new Device(std::move(impl)));
  device->SetVsync(settings.vsync);
  if (!BuildPipeline(*device->impl_)) {
    platform::log::Error("Gfx: cannot build the drawing pipeline");
    return nullptr;
  }
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  platform::log::Info(std::string("Gfx: ") + (renderer != nullptr ? renderer : "unknown renderer") + ", OpenGL " +
                      std::to_string(epoxy_gl_version()) + ", " + std::to_string(samples) + "x MSAA");
  return device;
}

// Order matters: GL objects can only be deleted while their context is current, the context goes
// before its window, and the subsystem goes last. After a half-built pipeline some names are still
// 0, which the buffer, texture, vertex array and program delete calls ignore. The font library
// closes after this body, when impl_ itself is destroyed.
Device::~Device() {
  Impl& d = *impl_;
  if (d.context != nullptr) {
    SDL_GL_MakeCurrent(d.window, d.context);
    d.ReleaseAll();
    glDeleteProgram(d.lit.id);
    glDeleteProgram(d.unlit.id);
    glDeleteProgram(d.ui.id);
    glDeleteVertexArrays(1, &d.uiVao);
    glDeleteBuffers(1, &d.uiBuffer);
    glDeleteBuffers(1, &d.meshInstanceBuffer);
    glDeleteTextures(1, &d.whiteTexture);
    SDL_GL_DeleteContext(d.context);
  }
  if (d.window != nullptr) SDL_DestroyWindow(d.window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::uint32_t Device::WindowId() const { return SDL_GetWindowID(impl_->window); }

glm::ivec2 Device::WindowSize() const {
  glm::ivec2 size{0};
  SDL_GetWindowSize(impl_->window, &size.x, &size.y);
  return size;
}

// This is in pixels, while WindowSize is in window units. On a high-DPI display at scale 2, a
// 1280x720 window has a 2560x1440 drawable.
glm::ivec2 Device::DrawableSize() const {
  glm::ivec2 size{0};
  SDL_GL_GetDrawableSize(impl_->window, &size.x, &size.y);
  return size;
}

PixelRect Device::ViewRect() const { return Letterbox(DrawableSize()); }

void Device::SetFullscreen(bool fullscreen) {
  if (SDL_SetWindowFullscreen(impl_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    platform::log::Warning(std::string("Gfx: cannot change full screen: ") + SDL_GetError());
    return;
  }
  // Reached only when SDL accepted the change, so IsFullscreen keeps reporting the old mode after
  // a failure.
  impl_->fullscreen = fullscreen;
}

bool Device::IsFullscreen() const { return impl_->fullscreen; }

bool Device::SetVsync(bool vsync) {
  if (SDL_GL_SetSwapInterval(vsync ? 1 : 0) == 0) return true;
  platform::log::Info(std::string("Gfx: swap interval not changed: ") + SDL_GetError());
  return false;
}

int Device::MsaaSamples() const { return impl_->samples; }

void Device::Present() { SDL_GL_SwapWindow(impl_->window); }

const FrameStats& Device::LastFrameStats() const { return impl_->lastStats; }

FontLibrary& Device::Fonts() { return impl_->fonts; }

// Call this after EndFrame and before Present, since the back buffer's contents are undefined once
// it has been swapped. A window with no drawable area gives an empty image.
Image Device::ReadPixels() const {
  Image image;
  const glm::ivec2 size = DrawableSize();
  if (size.x <= 0 || size.y <= 0) return image;
  image.width = size.x;
  image.height = size.y;
  image.pixels.resize(std::size_t(size.x) * std::size_t(size.y) * 4);
  std::vector<std::uint8_t> bottomUp(image.pixels.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // GL rows start at the bottom; pictures start at the top. The screen is opaque.
  const std::size_t rowBytes = std::size_t(size.x) * 4;
  for (int y = 0; y < size.y; ++y) {
    // With 3 rows, picture row 0 comes from GL row 2, row 1 from row 1, and row 2 from row 0.
    const std::uint8_t* from = &bottomUp[std::size_t(size.y - 1 - y) * rowBytes];
    std::uint8_t* to = &image.pixels[std::size_t(y) * rowBytes];
    std::copy(from, from + rowBytes, to);
    for (std::size_t x = 3; x < rowBytes; x += 4) to[x] = 255;
  }
  return image;
}

bool Device::SaveScreenshot(const std::string& path) const { return WritePng(ReadPixels(), path); }

}  // namespace engine::gfx

