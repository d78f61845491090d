/*
 * Builds the left-handed view and projection matrices for a camera, with depth mapped to GL's -1
 * to 1 range.
 */
#include "engine/gfx/gfx.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine::gfx {

glm::mat4 ViewMatrix(const Camera& camera) {
  const glm::mat4 cameraToWorld =
      glm::translate(glm::mat4(1.0f), camera.position) * glm::mat4_cast(glm::normalize(camera.rotation));
  return glm::inverse(cameraToWorld);
}

glm::mat4 ProjectionMatrix(const Camera& camera, float aspect) {
  float a = camera.aspect > 0.0f ? camera.aspect : aspect;
  // Written as a negated test so that NaN falls back too.
  if (!(a > 0.0f)) a = VIEW_ASPECT;
  const float nearClip = std::max(camera.nearClip, 1e-4f);
  const float farClip = std::max(camera.farClip, nearClip + 1e-3f);
  if (camera.orthographic) {
    // The size is half the view's height: size 5 at aspect 2 spans 20 by 10 units.
    const float h = camera.orthographicSize, w = h * a;
    return glm::orthoLH_NO(-w, w, -h, h, nearClip, farClip);
  }
  const float fov = glm::clamp(camera.fieldOfView, 1e-2f, 179.0f);
  return glm::perspectiveLH_NO(glm::radians(fov), a, nearClip, farClip);
}

}  // namespace engine::gfx
