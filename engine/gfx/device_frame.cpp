/*
 * Records a frame as a list of camera and UI passes, then batches, uploads and draws them in
 * EndFrame. The order is BeginFrame, then BeginCamera or BeginUi followed by draws of that kind,
 * then EndFrame. Opening a pass ends the one before it, and passes run in the order they were
 * opened. A draw without a matching open pass is dropped with a warning logged once.
 */
#include <algorithm>
#include <cmath>

#include "engine/gfx/device_impl.h"
#include "platform/log/log.h"

namespace engine::gfx {
namespace {

bool IsTransparent(ShaderKind shader) {
  return shader == ShaderKind::LitTransparent || shader == ShaderKind::UnlitTransparent;
}

}  // namespace

// Entries past passCount are left over from earlier frames and are reused, so only the lists are
// emptied here. The other fields keep old values until the caller sets them. The reference lasts
// until the next Open, because growing the vector can move its passes.
Pass& Device::Impl::Open(Pass::Kind kind) {
  if (passCount == passes.size()) passes.emplace_back();
  Pass& pass = passes[passCount++];
  pass.kind = kind;
  pass.opaque.clear();
  pass.transparent.clear();
  pass.batches.clear();
  pass.ui.clear();
  pass.uiTextures.clear();
  return pass;
}

// Only the pass opened last can take draws: once BeginUi has run, DrawMesh gets null even if a
// camera pass was opened earlier in the frame.
Pass* Device::Impl::Current(Pass::Kind kind, const char* call) {
  if (!inFrame || passCount == 0 || passes[passCount - 1].kind != kind) {
    WarnOnce(std::string("Gfx: ") + call + " outside a " + (kind == Pass::Kind::Camera ? "camera" : "UI") +
             " pass is ignored");
    return nullptr;
  }
  return &passes[passCount - 1];
}

void Device::BeginFrame() {
  Impl& d = *impl_;
  d.inFrame = true;
  d.passCount = 0;
  d.stats = {};
  // The view rectangle is taken once per frame, so every camera that derives its aspect from it
  // uses the same one.
  d.view = ViewRect();
  const glm::ivec2 drawable = DrawableSize();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, drawable.x, drawable.y);
  // glClear obeys the scissor test and the depth mask. Left over from earlier drawing, they could
  // keep part of the colour or depth buffer from being cleared.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Device::SetLighting(const Lighting& lighting) { impl_->lighting = lighting; }

void Device::BeginCamera(const Camera& camera) {
  const PixelRect& view = impl_->view;
  const float aspect = view.height > 0 ? float(view.width) / float(view.height) : VIEW_ASPECT;
  BeginCamera(camera, ViewMatrix(camera), ProjectionMatrix(camera, aspect));
}

void Device::BeginCamera(const Camera& camera, const glm::mat4& view, const glm::mat4& projection) {
  Impl& d = *impl_;
  if (!d.inFrame) {
    d.WarnOnce("Gfx: BeginCamera outside BeginFrame/EndFrame is ignored");
    return;
  }
  Pass& pass = d.Open(Pass::Kind::Camera);
  pass.camera = camera;
  // The lighting is copied into the pass, so a later SetLighting affects only passes opened after
  // it.
  pass.lighting = d.lighting;
  pass.viewProjection = projection * view;
  const glm::mat4 cameraToWorld = glm::inverse(view);
  // Column 3 of the camera-to-world matrix is the camera's position, and column 2 is its +Z axis,
  // the viewing direction in a left-handed view.
  pass.eye = glm::vec3(cameraToWorld[3]);
  pass.forward = glm::normalize(glm::vec3(cameraToWorld[2]));
}

void Device::DrawMesh(MeshHandle mesh, const glm::mat4& world, const Material& material) {
  Pass* pass = impl_->Current(Pass::Kind::Camera, "DrawMesh");
  if (pass == nullptr) return;
  if (!IsValid(mesh)) {
    impl_->WarnOnce("Gfx: a draw uses a released or unknown mesh; it is skipped");
    return;
  }
  // A scale of (-1, 1, 1) has determinant -1 and reverses the winding; (-1, -1, 1) has determinant
  // 1 and keeps it.
  MeshDraw draw{mesh, world, material, 0.0f, glm::determinant(glm::mat3(world)) < 0.0f};
  if (IsTransparent(material.shader)) {
    // This is the distance of the object's origin along the view direction: eye at z = -10 looking
    // along +Z and an object at z = 5 give 15. Opaque draws keep 0.
    draw.depth = glm::dot(glm::vec3(world[3]) - pass->eye, pass->forward);
    pass->transparent.push_back(draw);
  } else {
    pass->opaque.push_back(draw);
  }
}

void Device::BeginUi(glm::vec2 canvasSize) {
  Impl& d = *impl_;
  if (!d.inFrame) {
    d.WarnOnce("Gfx: BeginUi outside BeginFrame/EndFrame is ignored");
    return;
  }
  Pass& pass = d.Open(Pass::Kind::Ui);
  pass.canvas = glm::max(canvasSize, glm::vec2(1e-3f));
}

void Device::DrawUi(const UiDraw& draw) {
  Impl& d = *impl_;
  Pass* pass = d.Current(Pass::Kind::Ui, "DrawUi");
  if (pass == nullptr) return;
  const float alpha = draw.color.w * draw.alpha;
  const bool filled = draw.fill == FillMethod::None || draw.fillAmount > 0.0f;
  // The negated comparisons also reject NaN. A zero fill amount hides the rectangle only when a
  // fill method is set.
  if (!(alpha > 0.0f) || !(draw.rect.width > 0.0f) || !(draw.rect.height > 0.0f) || !filled) return;
  const GLuint texture = d.TextureId(draw.texture);
  if (texture == 0) return;

  UiInstance in;
  in.rect = {draw.rect.x, draw.rect.y, draw.rect.width, draw.rect.height};
  in.uv = {draw.uvRect.x, draw.uvRect.y, draw.uvRect.width, draw.uvRect.height};
  in.color = glm::vec4(glm::vec3(draw.color), alpha);
  const float fill = draw.fill == FillMethod::None ? 1.0f : std::clamp(draw.fillAmount, 0.0f, 1.0f);
  // Origin and direction share one number: 0 to 3 is the origin, and 4 is added for clockwise, so
  // origin 2 clockwise becomes 6.
  const int origin = std::clamp(draw.fillOrigin, 0, 3) + (draw.fillClockwise ? 4 : 0);
  in.shape = {std::max(draw.cornerRadius, 0.0f), float(int(draw.fill)), fill, float(origin)};
  constexpr float FAR = 1e9f;
  // The clip is stored as two corners, not corner and size: x = 10 with width 30 becomes 10 to 40.
  in.clip = draw.clip ? glm::vec4(draw.clip->x, draw.clip->y, draw.clip->x + draw.clip->width,
                                  draw.clip->y + draw.clip->height)
                      : glm::vec4(-FAR, -FAR, FAR, FAR);
  const float turn = glm::radians(draw.rotation);
  in.turn = {std::cos(turn), std::sin(turn), draw.pivot.x, draw.pivot.y};
  // Both lists must grow together, since an instance finds its texture by having the same index.
  pass->ui.push_back(in);
  pass->uiTextures.push_back(texture);
}

void Device::EndFrame() {
  Impl& d = *impl_;
  if (!d.inFrame) return;
  d.meshInstances.clear();
  for (std::size_t i = 0; i < d.passCount; ++i)
    if (d.passes[i].kind == Pass::Kind::Camera) d.BatchCameraPass(d.passes[i]);
  // The upload sends the instances of all passes at once, so every camera pass has to be batched
  // before it and drawn after it.
  d.UploadInstances();
  for (std::size_t i = 0; i < d.passCount; ++i) {
    Pass& pass = d.passes[i];
    if (pass.kind == Pass::Kind::Camera) {
      d.RunCameraPass(pass);
    } else {
      d.RunUiPass(pass);
    }
  }
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
  d.inFrame = false;
  d.lastStats = d.stats;
  ++d.frame;
  d.EvictText();
}

}  // namespace engine::gfx
