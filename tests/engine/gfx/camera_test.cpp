#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/gfx/gfx.h"

namespace engine::gfx {
namespace {

glm::vec3 ToDevice(const Camera& camera, glm::vec3 world, float aspect = VIEW_ASPECT) {
  const glm::vec4 clip = ProjectionMatrix(camera, aspect) * ViewMatrix(camera) * glm::vec4(world, 1.0f);
  return glm::vec3(clip) / clip.w;
}

TEST(CameraMatrices, DefaultCameraSeesPlusXRightAndPlusYUp) {
  const Camera camera;  // at z = -10 looking along +z
  const glm::vec3 right = ToDevice(camera, {1, 0, 0});
  const glm::vec3 up = ToDevice(camera, {0, 1, 0});
  const glm::vec3 centre = ToDevice(camera, {0, 0, 0});
  EXPECT_GT(right.x, 0.0f);
  EXPECT_NEAR(right.y, 0.0f, 1e-6f);
  EXPECT_GT(up.y, 0.0f);
  EXPECT_NEAR(centre.x, 0.0f, 1e-6f);
  // Farther points get larger depth, and the origin lies between the clip planes.
  EXPECT_GT(centre.z, -1.0f);
  EXPECT_LT(centre.z, 1.0f);
  EXPECT_GT(ToDevice(camera, {0, 0, 5}).z, centre.z);
}

TEST(CameraMatrices, PointsBehindOrBeyondTheClipPlanesAreOutside) {
  const Camera camera;
  EXPECT_LT(ToDevice(camera, {0, 0, -9.9f}).z, -1.0f);  // nearer than nearClip 0.3
  EXPECT_GT(ToDevice(camera, {0, 0, 1000.0f}).z, 1.0f);
}

TEST(CameraMatrices, RotationTurnsTheView) {
  // Turned 90 degrees about y, the camera at the origin looks along +x.
  Camera camera;
  camera.position = {0, 0, 0};
  camera.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  const glm::vec3 ahead = ToDevice(camera, {5, 0, 0});
  EXPECT_NEAR(ahead.x, 0.0f, 1e-5f);
  EXPECT_NEAR(ahead.y, 0.0f, 1e-5f);
  EXPECT_GT(ahead.z, -1.0f);
  EXPECT_LT(ahead.z, 1.0f);
  // What was straight ahead (+z) is now to the left.
  EXPECT_LT(ToDevice(camera, {1, 0, 5}).x, ToDevice(camera, {1, 0, -5}).x);
}

TEST(CameraMatrices, OrthographicSizeIsHalfTheViewHeight) {
  Camera camera;
  camera.orthographic = true;
  camera.orthographicSize = 5.0f;
  EXPECT_NEAR(ToDevice(camera, {0, 5, 0}).y, 1.0f, 1e-5f);
  EXPECT_NEAR(ToDevice(camera, {5 * VIEW_ASPECT, 0, 0}).x, 1.0f, 1e-5f);
  // Distance does not shrink things.
  EXPECT_NEAR(ToDevice(camera, {0, 5, 50}).y, 1.0f, 1e-5f);
}

TEST(CameraMatrices, FieldOfViewIsVerticalAndTheCameraAspectWins) {
  Camera camera;
  camera.position = {0, 0, 0};
  camera.fieldOfView = 90.0f;
  EXPECT_NEAR(ToDevice(camera, {0, 10, 10}).y, 1.0f, 1e-5f);
  EXPECT_NEAR(ToDevice(camera, {10 * VIEW_ASPECT, 0, 10}).x, 1.0f, 1e-5f);
  camera.aspect = 2.0f;
  EXPECT_NEAR(ToDevice(camera, {20, 0, 10}).x, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace engine::gfx
