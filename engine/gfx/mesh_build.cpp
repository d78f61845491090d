/*
 * Builds indexed triangles for grids, surfaces of revolution and discs, appending to a mesh that
 * may already hold other parts. Vertices go in first, because the triangle step reads their
 * positions to drop degenerate faces; indices therefore count from the mesh's start, not the
 * part's. AddLathe lays out rings and lets AddGrid join them, while AddDisc makes its own fan.
 */
#include "engine/gfx/mesh_build.h"

#include <cmath>

namespace engine::gfx::mesh {
namespace {

void AddTriangle(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const glm::vec3 pa = mesh.vertices[a].position;
  const glm::vec3 edge = glm::cross(mesh.vertices[b].position - pa, mesh.vertices[c].position - pa);
  // The squared cross product is four times the squared area, so this needs no square root. Only
  // the indices are left out; the vertices stay.
  if (glm::dot(edge, edge) < 1e-14f) return;
  mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

}  // namespace

void AddGrid(MeshData& mesh, std::uint32_t first, int columns, int rows) {
  const std::uint32_t stride = std::uint32_t(columns) + 1;
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const std::uint32_t a = first + std::uint32_t(j) * stride + std::uint32_t(i);
      const std::uint32_t b = a + 1, c = a + stride, d = c + 1;
      // With first 0 and 2 columns the stride is 3, so the first cell gives (0, 3, 1) and (1, 3,
      // 4). Swapping the order would turn the faces inward.
      AddTriangle(mesh, a, c, b);
      AddTriangle(mesh, b, c, d);
    }
  }
}

void AddLathe(MeshData& mesh, const std::vector<ProfilePoint>& profile, int segments) {
  const auto first = std::uint32_t(mesh.vertices.size());
  for (const ProfilePoint& p : profile) {
    // Each ring has segments + 1 vertices: the last repeats the first position but carries u = 1,
    // so the texture does not run backwards across the final cell.
    for (int i = 0; i <= segments; ++i) {
      const float u = float(i) / float(segments);
      // The seam column is exact so both ends of the ring meet without a crack.
      const float angle = (i == segments) ? 0.0f : u * TAU;
      const float c = std::cos(angle), s = std::sin(angle);
      Vertex v;
      v.position = {p.radius * c, p.y, p.radius * s};
      v.normal = glm::normalize(glm::vec3(p.normal.x * c, p.normal.y, p.normal.x * s));
      v.uv = {u, p.v};
      mesh.vertices.push_back(v);
    }
  }
  AddGrid(mesh, first, segments, int(profile.size()) - 1);
}

void AddDisc(MeshData& mesh, float radius, float y, bool facingUp, int segments) {
  const auto center = std::uint32_t(mesh.vertices.size());
  const glm::vec3 normal(0.0f, facingUp ? 1.0f : -1.0f, 0.0f);
  mesh.vertices.push_back({{0.0f, y, 0.0f}, normal, {0.5f, 0.5f}});
  for (int i = 0; i < segments; ++i) {
    const float angle = float(i) / float(segments) * TAU;
    const float c = std::cos(angle), s = std::sin(angle);
    mesh.vertices.push_back({{radius * c, y, radius * s}, normal, {0.5f + 0.5f * c, 0.5f + 0.5f * s}});
  }
  // With the ring going from +x toward +z, (center, a, b) faces -y.
  for (int i = 0; i < segments; ++i) {
    const std::uint32_t a = center + 1 + std::uint32_t(i);
    // The modulo closes the fan: with 4 segments, the last triangle joins center + 4 to center +
    // 1.
    const std::uint32_t b = center + 1 + std::uint32_t((i + 1) % segments);
    if (facingUp) {
      AddTriangle(mesh, center, b, a);
    } else {
      AddTriangle(mesh, center, a, b);
    }
  }
}

}  // namespace engine::gfx::mesh
