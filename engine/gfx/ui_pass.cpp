#include <glm/gtc/matrix_transform.hpp>

#include "engine/gfx/device_impl.h"

namespace engine::gfx {
namespace {

// Points the six instance attributes at the instances starting at `first`.
void PointAttributes(std::size_t first) {
  const std::size_t base = first * sizeof(UiInstance);
  for (GLuint a = 0; a < 6; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(UiInstance),
                          reinterpret_cast<void*>(base + a * sizeof(glm::vec4)));
    glVertexAttribDivisor(a, 1);
  }
}

}  // namespace

void Device::Impl::RunUiPass(Pass& pass) {
  if (pass.ui.empty()) return;
  glViewport(view.x, view.y, view.width, view.height);
  glEnable(GL_SCISSOR_TEST);
  glScissor(view.x, view.y, view.width, view.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  // The rectangles were uploaded with the frame's other instances.
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);

  glUseProgram(ui.id);
  ++stats.programChanges;
  const glm::mat4 projection = glm::ortho(0.0f, pass.canvas.x, 0.0f, pass.canvas.y, -1.0f, 1.0f);
  glUniformMatrix4fv(ui.projection, 1, GL_FALSE, &projection[0][0]);
  glActiveTexture(GL_TEXTURE0);

  // Consecutive rectangles with the same texture go in one instanced draw; the
  // order of the draws is the order of submission.
  std::size_t first = 0;
  while (first < pass.ui.size()) {
    std::size_t end = first + 1;
    while (end < pass.ui.size() && pass.uiTextures[end] == pass.uiTextures[first]) ++end;
    glBindTexture(GL_TEXTURE_2D, pass.uiTextures[first]);
    ++stats.textureChanges;
    PointAttributes(pass.firstUi + first);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(end - first));
    ++stats.drawCalls;
    first = end;
  }
  glDisable(GL_BLEND);
}

}  // namespace engine::gfx
