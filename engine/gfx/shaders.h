#pragma once
// The device's GLSL programs and where their uniforms live.

#include <epoxy/gl.h>

namespace engine::gfx::shaders {

struct MeshProgram {
  GLuint id = 0;
  GLint world = -1, viewProjection = -1, normalMatrix = -1, textureST = -1, color = -1, texture = -1;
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
