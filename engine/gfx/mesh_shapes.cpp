/*
 * Builds the engine's stock shapes as vertex and index data in a MeshData. Flat shapes push their
 * vertices row by row and then have AddGrid index them, while round ones list an outline of
 * radius, height, normal and v and pass it to AddLathe with a segment count. AddDisc closes flat
 * ends. Counts that come in too low are raised before use, so a builder given zero or a negative
 * count still gets a shape. MakePrimitive picks a builder by enum value.
 */
#include "engine/gfx/mesh_build.h"

#include <algorithm>
#include <cmath>

namespace engine::gfx {

using mesh::AddDisc;
using mesh::AddGrid;
using mesh::AddLathe;
using mesh::ProfilePoint;
using mesh::TAU;

// The box grows from the first vertex, not from zero, so a mesh that lies away from the origin
// does not have the origin pulled into its bounds. With no vertices the result is a default
// Bounds.
Bounds MeshData::ComputeBounds() const {
  if (vertices.empty()) return {};
  Bounds b{vertices[0].position, vertices[0].position};
  for (const Vertex& v : vertices) {
    b.min = glm::min(b.min, v.position);
    b.max = glm::max(b.max, v.position);
  }
  return b;
}

MeshData MakeQuad() {
  MeshData m;
  const glm::vec3 normal(0.0f, 0.0f, -1.0f);
  for (int j = 0; j <= 1; ++j) {
    for (int i = 0; i <= 1; ++i) {
      m.vertices.push_back({{float(i) - 0.5f, float(j) - 0.5f, 0.0f}, normal, {float(i), float(j)}});
    }
  }
  AddGrid(m, 0, 1, 1);
  return m;
}

// The side is 10 units whatever the cell count; cells only sets how finely it is divided. With
// cells = 10 there are 11 x 11 = 121 vertices, one unit apart. The clamp to 1 also keeps the
// divisions for u and v away from zero.
MeshData MakePlane(int cells) {
  cells = std::max(cells, 1);
  MeshData m;
  constexpr float SIZE = 10.0f;
  for (int j = 0; j <= cells; ++j) {
    for (int i = 0; i <= cells; ++i) {
      const float u = float(i) / float(cells), v = float(j) / float(cells);
      m.vertices.push_back({{(u - 0.5f) * SIZE, 0.0f, (v - 0.5f) * SIZE}, {0.0f, 1.0f, 0.0f}, {u, v}});
    }
  }
  AddGrid(m, 0, cells, cells);
  return m;
}

MeshData MakeCube() {
  MeshData m;
  struct Face {
    glm::vec3 normal, up;
  };
  // The top and bottom faces take Z as up: a Y up would be parallel to their normals and the cross
  // product below would come out zero.
  const Face faces[] = {
      {{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},  {{1, 0, 0}, {0, 1, 0}},
      {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, -1}},
  };
  for (const Face& f : faces) {
    // Seen from outside, right x up points into the face, so a picture reads upright.
    const glm::vec3 right = glm::cross(f.normal, f.up);
    // Taken before the corners are pushed, as the grid indexes from here. Corners are not shared
    // between faces (24 vertices in all), so each face keeps its own flat normal and full 0 to 1
    // texture range.
    const auto first = std::uint32_t(m.vertices.size());
    for (int j = 0; j <= 1; ++j) {
      for (int i = 0; i <= 1; ++i) {
        const glm::vec3 p = f.normal * 0.5f + right * (float(i) - 0.5f) + f.up * (float(j) - 0.5f);
        m.vertices.push_back({p, f.normal, {float(i), float(j)}});
      }
    }
    AddGrid(m, first, 1, 1);
  }
  return m;
}

// The outline is a half circle of radius 0.5 with rings + 1 points. The least, rings = 2, gives
// bottom pole, equator and top pole.
MeshData MakeSphere(int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  std::vector<ProfilePoint> profile;
  for (int j = 0; j <= rings; ++j) {
    const float v = float(j) / float(rings);
    const float polar = (v - 0.5f) * TAU * 0.5f;  // -90 at the bottom pole, +90 at the top
    // The float cosine of 90 degrees is not quite zero, so the poles are set by hand; otherwise
    // their rows would form a tiny open ring.
    const float c = (j == 0 || j == rings) ? 0.0f : std::cos(polar);
    const float s = std::sin(polar);
    profile.push_back({0.5f * c, 0.5f * s, {c, s}, v});
  }
  MeshData m;
  AddLathe(m, profile, segments);
  return m;
}

MeshData MakeCylinder(int segments) {
  segments = std::max(segments, 3);
  MeshData m;
  // Radius 0.5 and height 2, from y = -1 to 1. The side's normals point straight out, so the caps
  // are added separately, with the flag true for the upper one.
  AddLathe(m, {{0.5f, -1.0f, {1, 0}, 0.0f}, {0.5f, 1.0f, {1, 0}, 1.0f}}, segments);
  AddDisc(m, 0.5f, 1.0f, true, segments);
  AddDisc(m, 0.5f, -1.0f, false, segments);
  return m;
}

MeshData MakeCapsule(int segments, int capRings) {
  segments = std::max(segments, 3);
  capRings = std::max(capRings, 2);
  std::vector<ProfilePoint> profile;
  // Two hemispheres of radius 0.5 centred at y = -0.5 and y = +0.5; the rows
  // between their equators are the straight part. v follows height.
  for (int half = 0; half < 2; ++half) {
    const float centerY = half == 0 ? -0.5f : 0.5f;
    for (int k = 0; k <= capRings; ++k) {
      const float t = float(k) / float(capRings);
      // The lower half runs from -90 to 0 degrees and the upper from 0 to 90. With capRings = 2
      // that is -90, -45, 0 and then 0, 45, 90: six rows, the equator appearing once per half.
      const float polar = half == 0 ? (t - 1.0f) * TAU * 0.25f : t * TAU * 0.25f;
      const bool pole = (half == 0 && k == 0) || (half == 1 && k == capRings);
      const float c = pole ? 0.0f : std::cos(polar), s = std::sin(polar);
      const float y = centerY + 0.5f * s;
      // Height -1 to 1 maps to v 0 to 1, so the equators at y = -0.5 and 0.5 get v = 0.25 and
      // 0.75.
      profile.push_back({0.5f * c, y, {c, s}, (y + 1.0f) * 0.5f});
    }
  }
  MeshData m;
  AddLathe(m, profile, segments);
  return m;
}

MeshData MakeCone(int segments) {
  segments = std::max(segments, 3);
  // The slant's normal: perpendicular to the side line from rim (0.5, -0.5) to apex (0, 0.5).
  const glm::vec2 slant = glm::normalize(glm::vec2(1.0f, 0.5f));
  MeshData m;
  // The side runs (-0.5, 1) and its dot product with (1, 0.5) is 0. The apex keeps the slant's
  // normal too, so shading stays even along the side.
  AddLathe(m, {{0.5f, -0.5f, slant, 0.0f}, {0.0f, 0.5f, slant, 1.0f}}, segments);
  AddDisc(m, 0.5f, -0.5f, false, segments);
  return m;
}

MeshData MakeTorus(int segments, int tubeSegments) {
  segments = std::max(segments, 3);
  tubeSegments = std::max(tubeSegments, 3);
  constexpr float RING = 0.375f, TUBE = 0.125f;  // outer diameter 2 * (0.375 + 0.125) = 1
  // The tube's cross-section, from the inside bottom round the outside and back,
  // swept like any other profile.
  std::vector<ProfilePoint> profile;
  for (int j = 0; j <= tubeSegments; ++j) {
    const float v = float(j) / float(tubeSegments);
    // Angles go from -180 degrees to 180, but the last point reuses -180 exactly. Its position
    // then equals the first one's bit for bit and the tube closes without a crack, while v still
    // reaches 1 there.
    const float angle = (j == tubeSegments ? 0.0f : v * TAU) - TAU * 0.5f;
    const float c = std::cos(angle), s = std::sin(angle);
    profile.push_back({RING + TUBE * c, TUBE * s, {c, s}, v});
  }
  MeshData m;
  AddLathe(m, profile, segments);
  return m;
}

MeshData MakePrimitive(PrimitiveShape shape) {
  switch (shape) {
    case PrimitiveShape::Cube: return MakeCube();
    case PrimitiveShape::Sphere: return MakeSphere();
    case PrimitiveShape::Cylinder: return MakeCylinder();
    case PrimitiveShape::Capsule: return MakeCapsule();
    case PrimitiveShape::Torus: return MakeTorus();
    case PrimitiveShape::Cone: return MakeCone();
    case PrimitiveShape::Plane: return MakePlane();
    case PrimitiveShape::Quad: return MakeQuad();
  }
  // Reached only by a value outside the listed shapes, which yields an empty mesh.
  return {};
}

}  // namespace engine::gfx
