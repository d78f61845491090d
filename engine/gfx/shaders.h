#pragma once
// The device's GLSL programs and where their uniforms live.

#include <epoxy/gl.h>

namespace engine::gfx::shaders {

// Attribute locations of the mesh programs: the vertex's own, then the
// instance's (a mat4 takes four locations, a mat3 three).
constexpr GLuint POSITION_ATTRIBUTE = 0, NORMAL_ATTRIBUTE = 1, UV_ATTRIBUTE = 2;
constexpr GLuint WORLD_ATTRIBUTE = 3, NORMAL_MATRIX_ATTRIBUTE = 7, COLOR_ATTRIBUTE = 10;
constexpr GLuint FIRST_INSTANCE_ATTRIBUTE = 3, INSTANCE_ATTRIBUTE_END = 11;

struct MeshProgram {
  GLuint id = 0;
  GLint viewProjection = -1, textureST = -1, texture = -1;
  // Lit only (-1 in the unlit program).
  GLint lightDirection = -1, lightColor = -1, skyColor = -1, groundColor = -1, cameraPosition = -1,
        glossiness = -1;
};

struct UiProgram {
  GLuint id = 0;
  GLint projection = -1, texture = -1;
};

// Null ids (and one log line with the compiler's message) on failure.
MeshProgram BuildLit();
MeshProgram BuildUnlit();
UiProgram BuildUi();

}  // namespace engine::gfx::shaders
