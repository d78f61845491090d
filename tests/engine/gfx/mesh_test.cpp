#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/gfx/gfx.h"

namespace engine::gfx {
namespace {

struct ShapeCase {
  std::string name;
  MeshData mesh;
  glm::vec3 size;
  // Where "outward" is measured from for a vertex: the centre for convex
  // shapes, the nearest point of the ring for the torus.
  glm::vec3 (*inside)(glm::vec3 position);
};

glm::vec3 Origin(glm::vec3) { return glm::vec3(0.0f); }
glm::vec3 OnAxis(glm::vec3 p) { return {0.0f, p.y, 0.0f}; }
glm::vec3 CapsuleCore(glm::vec3 p) { return {0.0f, glm::clamp(p.y, -0.5f, 0.5f), 0.0f}; }
glm::vec3 TorusRing(glm::vec3 p) {
  const glm::vec2 flat(p.x, p.z);
  const glm::vec2 ring = glm::length(flat) > 1e-6f ? glm::normalize(flat) * 0.375f : glm::vec2(0.0f);
  return {ring.x, 0.0f, ring.y};
}
// Flat shapes: "outward" is the side they face.
glm::vec3 BelowPlane(glm::vec3 p) { return {p.x, p.y - 1.0f, p.z}; }
glm::vec3 BehindQuad(glm::vec3 p) { return {p.x, p.y, p.z + 1.0f}; }

std::vector<ShapeCase> Shapes() {
  return {
      {"cube", MakeCube(), {1, 1, 1}, Origin},
      {"sphere", MakeSphere(), {1, 1, 1}, Origin},
      {"cylinder", MakeCylinder(), {1, 2, 1}, OnAxis},
      {"capsule", MakeCapsule(), {1, 2, 1}, CapsuleCore},
      {"torus", MakeTorus(), {1, 0.25f, 1}, TorusRing},
      {"cone", MakeCone(), {1, 1, 1}, OnAxis},
      {"plane", MakePlane(), {10, 0, 10}, BelowPlane},
      {"quad", MakeQuad(), {1, 1, 0}, BehindQuad},
  };
}

TEST(MeshGenerators, HaveTheUnitSizesCentredOnTheOrigin) {
  for (const ShapeCase& shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    const Bounds bounds = shape.mesh.ComputeBounds();
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(bounds.Size()[axis], shape.size[axis], 1e-4f) << "axis " << axis;
      EXPECT_NEAR(bounds.Center()[axis], 0.0f, 1e-4f) << "axis " << axis;
    }
  }
}

TEST(MeshGenerators, MakeWholeTrianglesWithIndicesInRange) {
  for (const ShapeCase& shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    ASSERT_FALSE(shape.mesh.vertices.empty());
    ASSERT_FALSE(shape.mesh.indices.empty());
    EXPECT_EQ(shape.mesh.indices.size() % 3, 0u);
    for (std::uint32_t index : shape.mesh.indices) ASSERT_LT(index, shape.mesh.vertices.size());
  }
}

TEST(MeshGenerators, NormalsAreUnitAndPointOutward) {
  for (const ShapeCase& shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    for (const Vertex& v : shape.mesh.vertices) {
      ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
      const glm::vec3 out = v.position - shape.inside(v.position);
      // Points on the axis (apex, cap centres) have no radial direction; the
      // normal must still not point back into the body.
      ASSERT_GE(glm::dot(v.normal, out), -1e-5f) << v.position.x << " " << v.position.y << " " << v.position.z;
    }
  }
}

TEST(MeshGenerators, TrianglesWindClockwiseSeenFromOutside) {
  // Front faces are culled as clockwise: cross(b - a, c - a) follows the normals.
  for (const ShapeCase& shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    const auto& vs = shape.mesh.vertices;
    const auto& is = shape.mesh.indices;
    for (std::size_t t = 0; t + 2 < is.size(); t += 3) {
      const Vertex &a = vs[is[t]], &b = vs[is[t + 1]], &c = vs[is[t + 2]];
      const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
      ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << t / 3;
      ASSERT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f) << "triangle " << t / 3;
    }
  }
}

TEST(MeshGenerators, UvsCoverTheUnitSquare) {
  for (const ShapeCase& shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    glm::vec2 low(1.0f), high(0.0f);
    for (const Vertex& v : shape.mesh.vertices) {
      low = glm::min(low, v.uv);
      high = glm::max(high, v.uv);
    }
    EXPECT_NEAR(low.x, 0.0f, 1e-5f);
    EXPECT_NEAR(low.y, 0.0f, 1e-5f);
    EXPECT_NEAR(high.x, 1.0f, 1e-5f);
    EXPECT_NEAR(high.y, 1.0f, 1e-5f);
  }
}

TEST(MeshGenerators, QuadShowsItsPictureUprightToADefaultCamera) {
  // A camera at z = -10 sees +x to the right: u must grow with x, v with y.
  const MeshData quad = MakeQuad();
  for (const Vertex& v : quad.vertices) {
    EXPECT_FLOAT_EQ(v.uv.x, v.position.x + 0.5f);
    EXPECT_FLOAT_EQ(v.uv.y, v.position.y + 0.5f);
    EXPECT_EQ(v.normal, glm::vec3(0, 0, -1));
  }
}

TEST(MeshGenerators, SegmentCountsSetTheDetailAndAreClamped) {
  const MeshData coarse = MakeSphere(8, 4), fine = MakeSphere(64, 32);
  EXPECT_LT(coarse.indices.size(), fine.indices.size());
  EXPECT_EQ(coarse.vertices.size(), std::size_t(9 * 5));
  // Nonsense counts still give a closed solid rather than nothing.
  const MeshData tiny = MakeCylinder(-5);
  EXPECT_EQ(tiny.ComputeBounds().Size().y, 2.0f);
  EXPECT_GE(tiny.indices.size(), std::size_t(3 * 3 * 4));
}

}  // namespace
}  // namespace engine::gfx
