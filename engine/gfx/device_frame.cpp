#include <algorithm>
#include <cmath>

#include "engine/gfx/device_impl.h"
#include "platform/log/log.h"

namespace engine::gfx {
namespace {

bool IsTransparent(ShaderKind shader) {
  return shader == ShaderKind::LitTransparent || shader == ShaderKind::UnlitTransparent;
}

bool IsLit(ShaderKind shader) { return shader == ShaderKind::Lit || shader == ShaderKind::LitTransparent; }

// What a state change costs most: program, then texture, then vertex arrays.
bool DrawsBefore(const MeshDraw& a, const MeshDraw& b) {
  const bool aLit = IsLit(a.material.shader), bLit = IsLit(b.material.shader);
  if (aLit != bLit) return aLit;
  if (a.material.texture.id != b.material.texture.id) return a.material.texture.id < b.material.texture.id;
  return a.mesh.id < b.mesh.id;
}

}  // namespace

Pass& Device::Impl::Open(Pass::Kind kind) {
  if (passCount == passes.size()) passes.emplace_back();
  Pass& pass = passes[passCount++];
  pass.kind = kind;
  pass.opaque.clear();
  pass.transparent.clear();
  pass.ui.clear();
  pass.uiTextures.clear();
  return pass;
}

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
  d.view = ViewRect();
  const glm::ivec2 drawable = DrawableSize();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, drawable.x, drawable.y);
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
  pass.lighting = d.lighting;
  pass.viewProjection = projection * view;
  const glm::mat4 cameraToWorld = glm::inverse(view);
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
  MeshDraw draw{mesh, world, material, 0.0f};
  if (IsTransparent(material.shader)) {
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
  if (!(alpha > 0.0f) || !(draw.rect.width > 0.0f) || !(draw.rect.height > 0.0f) || !filled) return;
  const GLuint texture = d.TextureId(draw.texture);
  if (texture == 0) return;

  UiInstance in;
  in.rect = {draw.rect.x, draw.rect.y, draw.rect.width, draw.rect.height};
  in.uv = {draw.uvRect.x, draw.uvRect.y, draw.uvRect.width, draw.uvRect.height};
  in.color = glm::vec4(glm::vec3(draw.color), alpha);
  const float fill = draw.fill == FillMethod::None ? 1.0f : std::clamp(draw.fillAmount, 0.0f, 1.0f);
  const int origin = std::clamp(draw.fillOrigin, 0, 3) + (draw.fillClockwise ? 4 : 0);
  in.shape = {std::max(draw.cornerRadius, 0.0f), float(int(draw.fill)), fill, float(origin)};
  constexpr float FAR = 1e9f;
  in.clip = draw.clip ? glm::vec4(draw.clip->x, draw.clip->y, draw.clip->x + draw.clip->width,
                                  draw.clip->y + draw.clip->height)
                      : glm::vec4(-FAR, -FAR, FAR, FAR);
  const float turn = glm::radians(draw.rotation);
  in.turn = {std::cos(turn), std::sin(turn), draw.pivot.x, draw.pivot.y};
  pass->ui.push_back(in);
  pass->uiTextures.push_back(texture);
}

void Device::EndFrame() {
  Impl& d = *impl_;
  if (!d.inFrame) return;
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

void Device::Impl::RunCameraPass(Pass& pass) {
  glViewport(view.x, view.y, view.width, view.height);
  glEnable(GL_SCISSOR_TEST);  // clears stay inside the view; the bars stay black
  glScissor(view.x, view.y, view.width, view.height);
  if (pass.camera.clearFlags == ClearFlags::SolidColor) {
    const glm::vec4 c = pass.camera.clearColor;
    glClearColor(c.x, c.y, c.z, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (pass.camera.clearFlags == ClearFlags::DepthOnly) {
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  if (pass.opaque.empty() && pass.transparent.empty()) return;

  std::stable_sort(pass.opaque.begin(), pass.opaque.end(), DrawsBefore);
  std::stable_sort(pass.transparent.begin(), pass.transparent.end(),
                   [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });

  const Lighting& light = pass.lighting;
  const glm::vec3 toLight = glm::length(light.direction) > 1e-6f ? -glm::normalize(light.direction)
                                                                 : glm::vec3(0.0f, 1.0f, 0.0f);
  for (const shaders::MeshProgram* p : {&lit, &unlit}) {
    glUseProgram(p->id);
    glUniformMatrix4fv(p->viewProjection, 1, GL_FALSE, &pass.viewProjection[0][0]);
  }
  glUseProgram(lit.id);
  glUniform3fv(lit.lightDirection, 1, &toLight[0]);
  const glm::vec3 lightColor = light.color * light.intensity;
  glUniform3fv(lit.lightColor, 1, &lightColor[0]);
  glUniform3fv(lit.skyColor, 1, &light.skyColor[0]);
  glUniform3fv(lit.groundColor, 1, &light.groundColor[0]);
  glUniform3fv(lit.cameraPosition, 1, &pass.eye[0]);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glActiveTexture(GL_TEXTURE0);

  GLuint boundProgram = lit.id, boundTexture = 0, boundVao = 0;
  GLenum frontFace = 0;
  stats.programChanges += 1;
  const auto draw = [&](const MeshDraw& m) {
    const shaders::MeshProgram& p = IsLit(m.material.shader) ? lit : unlit;
    const GLuint texture = TextureId(m.material.texture);
    const GpuMesh* mesh = meshes.Get(m.mesh.id);
    if (texture == 0 || mesh == nullptr) return;
    if (boundProgram != p.id) {
      glUseProgram(p.id);
      boundProgram = p.id;
      ++stats.programChanges;
    }
    if (boundTexture != texture) {
      glBindTexture(GL_TEXTURE_2D, texture);
      boundTexture = texture;
      ++stats.textureChanges;
    }
    if (boundVao != mesh->vao) {
      glBindVertexArray(mesh->vao);
      boundVao = mesh->vao;
      ++stats.meshChanges;
    }
    // A mirroring matrix turns every triangle over; flip the winding with it.
    const glm::mat3 linear(m.world);
    const GLenum wantFront = glm::determinant(linear) < 0.0f ? GL_CCW : GL_CW;
    if (frontFace != wantFront) {
      glFrontFace(wantFront);
      frontFace = wantFront;
    }
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    glUniformMatrix4fv(p.world, 1, GL_FALSE, &m.world[0][0]);
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
    glUniform4fv(p.textureST, 1, &m.material.textureST[0]);
    glUniform4fv(p.color, 1, &m.material.color[0]);
    if (p.glossiness >= 0) glUniform1f(p.glossiness, std::clamp(m.material.glossiness, 0.0f, 1.0f));
    glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
  };

  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (const MeshDraw& m : pass.opaque) draw(m);
  if (!pass.transparent.empty()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const MeshDraw& m : pass.transparent) draw(m);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glFrontFace(GL_CCW);
}

}  // namespace engine::gfx
