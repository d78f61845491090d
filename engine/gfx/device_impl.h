#pragma once
// The device's private state, shared by its source files.

#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/gfx/gfx.h"
#include "engine/gfx/handle_pool.h"
#include "engine/gfx/shaders.h"

namespace engine::gfx {

struct GpuMesh {
  GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
  GLsizei indexCount = 0;
};

struct GpuTexture {
  GLuint id = 0;
  glm::ivec2 size{0};
};

struct MeshDraw {
  MeshHandle mesh;
  glm::mat4 world;
  Material material;
  float depth = 0.0f;     // along the camera's view, for back-to-front order
  bool mirrored = false;  // the world matrix turns triangles over (negative determinant)
};

// Per-instance data of the mesh shaders, laid out as their attributes.
struct MeshInstance {
  glm::mat4 world;
  glm::mat3 normalMatrix;
  glm::vec4 color;
};

// A run of recorded draws that share mesh, program, texture, texture
// transform, glossiness and winding: one instanced GL draw.
struct MeshBatch {
  const MeshDraw* first = nullptr;  // the draw whose shared state the batch uses
  GLsizei instances = 0;
  std::size_t firstInstance = 0;    // index into the frame's instance buffer
  bool transparent = false;
};

// Per-instance data of the UI shader, laid out as its attributes.
struct UiInstance {
  glm::vec4 rect, uv, color, shape, clip, turn;
};

struct Pass {
  enum class Kind { Camera, Ui } kind = Kind::Camera;
  Camera camera;
  Lighting lighting;
  glm::mat4 viewProjection{1.0f};
  glm::vec3 eye{0.0f}, forward{0.0f, 0.0f, 1.0f};  // world space, from the view matrix
  glm::vec2 canvas{1.0f};
  std::vector<MeshDraw> opaque, transparent;
  std::vector<MeshBatch> batches;  // built at EndFrame: opaque ones first
  std::vector<UiInstance> ui;
  std::size_t firstUi = 0;         // where this pass's rectangles start in the UI buffer
  std::vector<GLuint> uiTextures;  // one per instance
};

struct CachedText {
  TextTexture texture;
  std::uint64_t lastUsed = 0;
};

struct Device::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  int samples = 0;
  bool fullscreen = false;

  shaders::MeshProgram lit, unlit;
  shaders::UiProgram ui;
  GLuint uiVao = 0, uiBuffer = 0;
  // Every pass's instances are uploaded once per frame into fresh storage, so
  // the upload never waits for the driver to finish the frame before.
  GLuint meshInstanceBuffer = 0;
  std::vector<MeshInstance> meshInstances;
  GLuint whiteTexture = 0;
  GLint maxTextureSize = 0;

  HandlePool<GpuMesh> meshes;
  HandlePool<GpuTexture> textures;
  std::array<MeshHandle, 8> primitives{};

  // Recorded this frame; the vectors keep their capacity from frame to frame.
  std::vector<Pass> passes;
  std::size_t passCount = 0;
  bool inFrame = false;
  PixelRect view;
  Lighting lighting;
  FrameStats stats, lastStats;
  std::uint64_t frame = 0;

  FontLibrary fonts;
  std::unordered_map<std::string, CachedText> textCache;

  std::set<std::string> warned;  // messages that would repeat every frame are said once

  void WarnOnce(const std::string& message);
  Pass* Current(Pass::Kind kind, const char* call);
  Pass& Open(Pass::Kind kind);

  const GpuTexture* Texture(TextureHandle handle) const;
  GLuint TextureId(TextureHandle handle);  // white for none, 0 for stale
  TextureHandle UploadTexture(const Image& image, const TextureSettings& settings);

  // Sorts a camera pass's draws, groups them into batches and appends their
  // instances to meshInstances.
  void BatchCameraPass(Pass& pass);
  // Uploads every pass's mesh instances and UI rectangles for this frame.
  void UploadInstances();
  void RunCameraPass(Pass& pass);
  void RunUiPass(Pass& pass);
  TextTexture CachedTextAt(std::string_view text, const TextStyle& style, float pixelsPerUnit);
  void EvictText();
  void ReleaseAll();
};

}  // namespace engine::gfx
