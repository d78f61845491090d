#pragma once
// Shared pieces of the shape generators.

#include "engine/gfx/gfx.h"

namespace engine::gfx::mesh {

constexpr float TAU = 6.28318530717958647692f;

// Indices for a (columns + 1) x (rows + 1) block of vertices stored row by row
// from `first`, whose column direction crossed with its row direction points
// into the surface (true of every shape here as laid out). Degenerate triangles
// (at poles and apexes, where a row collapses to a point) are left out.
void AddGrid(MeshData& mesh, std::uint32_t first, int columns, int rows);

// A profile point of a surface of revolution around y.
struct ProfilePoint {
  float radius = 0.0f, y = 0.0f;
  glm::vec2 normal{1.0f, 0.0f};  // (radial, y), unit length
  float v = 0.0f;                // texture v
};

// Sweeps the profile (listed bottom to top) once around y.
void AddLathe(MeshData& mesh, const std::vector<ProfilePoint>& profile, int segments);

// A flat disc at height y facing up or down, u/v mapped from x/z.
void AddDisc(MeshData& mesh, float radius, float y, bool facingUp, int segments);

}  // namespace engine::gfx::mesh
