#include <cmath>
#include <algorithm>
#include <cstddef>
#include <tuple>

#include "engine/gfx/device_impl.h"

namespace engine::gfx {
namespace {

bool IsLit(ShaderKind shader) { return shader == ShaderKind::Lit || shader == ShaderKind::LitTransparent; }

// Glossiness as the lit shader reads it; the unlit one ignores it, so it
// never splits a batch there.
float Gloss(const MeshDraw& d) {
  return IsLit(d.material.shader) ? std::clamp(d.material.glossiness, 0.0f, 1.0f) : 0.0f;
}

// Everything a batch shares, in the order a change costs most: program,
// texture, vertex arrays, then the winding and the per-batch uniforms.
auto BatchKey(const MeshDraw& d) {
  const glm::vec4& st = d.material.textureST;
  return std::make_tuple(!IsLit(d.material.shader), d.material.texture.id, d.mesh.id, d.mirrored, st.x, st.y, st.z,
                         st.w, Gloss(d));
}

bool DrawsBefore(const MeshDraw& a, const MeshDraw& b) { return BatchKey(a) < BatchKey(b); }

bool SameBatch(const MeshDraw& a, const MeshDraw& b) { return BatchKey(a) == BatchKey(b); }

MeshInstance InstanceOf(const MeshDraw& d) {
  const glm::mat3 linear(d.world);
  return {d.world, glm::transpose(glm::inverse(linear)), d.material.color};
}

// Points the instance attributes of the bound vertex array at the instances
// starting at `first` in the bound instance buffer.
void PointInstances(std::size_t first) {
  const std::size_t base = first * sizeof(MeshInstance);
  const auto at = [base](std::size_t offset) { return reinterpret_cast<void*>(base + offset); };
  constexpr GLsizei STRIDE = sizeof(MeshInstance);
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(shaders::WORLD_ATTRIBUTE + c, 4, GL_FLOAT, GL_FALSE, STRIDE,
                          at(offsetof(MeshInstance, world) + c * sizeof(glm::vec4)));
  for (GLuint c = 0; c < 3; ++c)
    glVertexAttribPointer(shaders::NORMAL_MATRIX_ATTRIBUTE + c, 3, GL_FLOAT, GL_FALSE, STRIDE,
                          at(offsetof(MeshInstance, normalMatrix) + c * sizeof(glm::vec3)));
  glVertexAttribPointer(shaders::COLOR_ATTRIBUTE, 4, GL_FLOAT, GL_FALSE, STRIDE, at(offsetof(MeshInstance, color)));
}

}  // namespace

void Device::Impl::BatchCameraPass(Pass& pass) {
  pass.batches.clear();
  std::stable_sort(pass.opaque.begin(), pass.opaque.end(), DrawsBefore);
  std::stable_sort(pass.transparent.begin(), pass.transparent.end(),
                   [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });

  // Opaque draws merge over the whole sorted list; transparent ones only with
  // their neighbours, so the back-to-front order holds (instances of one draw
  // are blended in instance order).
  const auto group = [&](const std::vector<MeshDraw>& draws, bool transparent) {
    MeshBatch* open = nullptr;
    for (const MeshDraw& d : draws) {
      // Checked here as well as when recorded: a mesh or texture may have been
      // released since. TextureId says so once.
      if (TextureId(d.material.texture) == 0 || meshes.Get(d.mesh.id) == nullptr) {
        open = nullptr;
        continue;
      }
      if (open == nullptr || !SameBatch(*open->first, d)) {
        pass.batches.push_back({&d, 0, meshInstances.size(), transparent});
        open = &pass.batches.back();
      }
      meshInstances.push_back(InstanceOf(d));
      ++open->instances;
    }
  };
  group(pass.opaque, false);
  group(pass.transparent, true);
}

void Device::Impl::UploadInstances() {
  // Fresh storage each frame (glBufferData with no data) and then the data:
  // writing into storage the last frame's draws still use would make a
  // software driver finish that frame first.
  if (!meshInstances.empty()) {
    const auto bytes = GLsizeiptr(meshInstances.size() * sizeof(MeshInstance));
    glBindBuffer(GL_ARRAY_BUFFER, meshInstanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, meshInstances.data());
  }
  std::size_t rectangles = 0;
  for (std::size_t i = 0; i < passCount; ++i) {
    passes[i].firstUi = rectangles;
    rectangles += passes[i].ui.size();
  }
  if (rectangles > 0) {
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(rectangles * sizeof(UiInstance)), nullptr, GL_STREAM_DRAW);
    for (std::size_t i = 0; i < passCount; ++i) {
      const Pass& pass = passes[i];
      if (pass.ui.empty()) continue;
      glBufferSubData(GL_ARRAY_BUFFER, GLintptr(pass.firstUi * sizeof(UiInstance)),
                      GLsizeiptr(pass.ui.size() * sizeof(UiInstance)), pass.ui.data());
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Device::Impl::RunCameraPass(Pass& pass) {
  const glm::vec4 part = glm::clamp(pass.camera.viewport, glm::vec4(0.0f), glm::vec4(1.0f));
  const int x0 = view.x + int(std::lround(part.x * float(view.width)));
  const int y0 = view.y + int(std::lround(part.y * float(view.height)));
  const int x1 = view.x + int(std::lround(std::min(1.0f, part.x + part.z) * float(view.width)));
  const int y1 = view.y + int(std::lround(std::min(1.0f, part.y + part.w) * float(view.height)));
  glViewport(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  glEnable(GL_SCISSOR_TEST);  // clears stay inside the camera's part of the view; the bars stay black
  glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  if (pass.camera.clearFlags == ClearFlags::SolidColor) {
    const glm::vec4 c = pass.camera.clearColor;
    glClearColor(c.x, c.y, c.z, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (pass.camera.clearFlags == ClearFlags::DepthOnly) {
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  if (pass.batches.empty()) return;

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
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);

  GLuint boundProgram = lit.id, boundTexture = 0, boundVao = 0;
  GLenum frontFace = 0;
  bool blending = false;
  stats.programChanges += 1;
  for (const MeshBatch& batch : pass.batches) {
    const MeshDraw& m = *batch.first;
    const shaders::MeshProgram& p = IsLit(m.material.shader) ? lit : unlit;
    const GLuint texture = TextureId(m.material.texture);
    const GpuMesh& mesh = *meshes.Get(m.mesh.id);  // both checked when the batch was made
    if (batch.transparent && !blending) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      blending = true;
    }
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
    if (boundVao != mesh.vao) {
      glBindVertexArray(mesh.vao);
      boundVao = mesh.vao;
      ++stats.meshChanges;
    }
    // A mirroring matrix turns every triangle over; flip the winding with it.
    const GLenum wantFront = m.mirrored ? GL_CCW : GL_CW;
    if (frontFace != wantFront) {
      glFrontFace(wantFront);
      frontFace = wantFront;
    }
    glUniform4fv(p.textureST, 1, &m.material.textureST[0]);
    if (p.glossiness >= 0) glUniform1f(p.glossiness, Gloss(m));
    glBindBuffer(GL_ARRAY_BUFFER, meshInstanceBuffer);
    PointInstances(batch.firstInstance);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, batch.instances);
    ++stats.drawCalls;
    stats.instances += batch.instances;
  }
  if (blending) {
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glFrontFace(GL_CCW);
}

}  // namespace engine::gfx
