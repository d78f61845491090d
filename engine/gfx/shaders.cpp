/*
 * Holds the GLSL sources for meshes and UI rectangles and turns them into linked programs with
 * their uniform locations. The lit and unlit programs share one vertex shader and differ in the
 * fragment stage. Each build goes from Compile for both stages to Link and then to the uniform
 * look-up; a failure is logged where it occurs and travels on as id 0, which leaves the locations
 * at -1. An OpenGL context must be current when a build runs, and the caller owns the resulting
 * program.
 */
#include "engine/gfx/shaders.h"

#include <string>

#include "platform/log/log.h"

namespace engine::gfx::shaders {
namespace {

// One instance per mesh draw: its world matrix, normal matrix and colour come
// from the instance buffer; what a whole batch shares stays a uniform.
constexpr const char* MESH_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iWorld;         // locations 3-6
layout(location = 7) in mat3 iNormalMatrix;  // locations 7-9
layout(location = 10) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec4 uTextureST;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
flat out vec4 vColor;
void main() {
  vec4 world = iWorld * vec4(aPosition, 1.0);
  vWorldPosition = world.xyz;
  vNormal = iNormalMatrix * aNormal;
  vUv = aUv * uTextureST.xy + uTextureST.zw;
  vColor = iColor;
  gl_Position = uViewProjection * world;
}
)";

// Lighting in gamma space, as the art was made for: a directional term,
// a sky/ground fill and a Blinn-Phong highlight that glossiness sharpens.
constexpr const char* LIT_FRAGMENT = R"(#version 330 core
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
flat in vec4 vColor;
uniform sampler2D uTexture;
uniform vec3 uLightDirection;  // toward the light, unit length
uniform vec3 uLightColor;      // colour times intensity
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uCameraPosition;
uniform float uGlossiness;
out vec4 fragColor;
void main() {
  vec4 albedo = vColor * texture(uTexture, vUv);
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, uLightDirection), 0.0);
  vec3 fill = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
  vec3 toEye = normalize(uCameraPosition - vWorldPosition);
  vec3 halfway = normalize(uLightDirection + toEye);
  float shininess = mix(8.0, 128.0, uGlossiness);
  float specular = pow(max(dot(n, halfway), 0.0), shininess) * uGlossiness * 0.6 * smoothstep(0.0, 0.15, diffuse);
  vec3 rgb = albedo.rgb * (fill + uLightColor * diffuse) + uLightColor * specular;
  fragColor = vec4(rgb, albedo.a);
}
)";

// It has no uGlossiness, so that location is -1 in the unlit program and the camera pass, which
// tests for it, skips the upload. The position and normal inputs are unused but mirror the shared
// vertex shader's outputs.
constexpr const char* UNLIT_FRAGMENT = R"(#version 330 core
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
flat in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = vColor * texture(uTexture, vUv);
}
)";

// One instance per UI rectangle; the quad's corners come from gl_VertexID.
constexpr const char* UI_VERTEX = R"(#version 330 core
layout(location = 0) in vec4 iRect;   // x, y, width, height
layout(location = 1) in vec4 iUv;     // x, y, width, height
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iShape;  // corner radius, fill method, fill amount, origin + 4 * clockwise
layout(location = 4) in vec4 iClip;   // x0, y0, x1, y1
layout(location = 5) in vec4 iTurn;   // cos, sin, pivot x, pivot y
uniform mat4 uProjection;
out vec2 vLocal;
out vec2 vCanvas;
out vec2 vUv;
flat out vec4 vColor;
flat out vec4 vShape;
flat out vec4 vClip;
flat out vec2 vSize;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  vec2 size = iRect.zw;
  vec2 pivot = iTurn.zw * size;
  vec2 p = corner * size - pivot;
  p = vec2(p.x * iTurn.x - p.y * iTurn.y, p.x * iTurn.y + p.y * iTurn.x) + pivot + iRect.xy;
  vLocal = corner;
  vCanvas = p;
  vUv = iUv.xy + corner * iUv.zw;
  vColor = iColor;
  vShape = iShape;
  vClip = iClip;
  vSize = size;
  gl_Position = uProjection * vec4(p, 0.0, 1.0);
}
)";

// Clipping tests the canvas position after rotation, so the clip rectangle does not turn with the
// shape, while fills use vLocal and do. Method 1 fills along x, 2 along y, 3 by angle round the
// centre; method 1 with origin 0 and amount 0.25 keeps the quarter where vLocal.x is at most 0.25.
// The corner radius is held to half the shorter side: 50 on a 100 x 20 rectangle becomes 10. The
// distance to the rounded edge, divided by its change per pixel, gives a one-pixel soft edge with
// coverage 0.5 on the outline itself.
constexpr const char* UI_FRAGMENT = R"(#version 330 core
in vec2 vLocal;
in vec2 vCanvas;
in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vShape;
flat in vec4 vClip;
flat in vec2 vSize;
uniform sampler2D uTexture;
out vec4 fragColor;
const float TAU = 6.28318530718;
void main() {
  if (vCanvas.x < vClip.x || vCanvas.y < vClip.y || vCanvas.x > vClip.z || vCanvas.y > vClip.w) discard;
  int method = int(vShape.y + 0.5);
  float amount = vShape.z;
  int bits = int(vShape.w + 0.5);
  int origin = bits & 3;
  bool clockwise = bits >= 4;
  if (method == 1) {
    if ((origin == 0 ? vLocal.x : 1.0 - vLocal.x) > amount) discard;
  } else if (method == 2) {
    if ((origin == 0 ? vLocal.y : 1.0 - vLocal.y) > amount) discard;
  } else if (method == 3) {
    vec2 d = vLocal - 0.5;
    float angle = atan(d.y, d.x);
    float start = origin == 0 ? -0.25 * TAU : origin == 1 ? 0.0 : origin == 2 ? 0.25 * TAU : 0.5 * TAU;
    float swept = mod(clockwise ? start - angle : angle - start, TAU) / TAU;
    if (swept > amount) discard;
  }
  float coverage = 1.0;
  float radius = min(vShape.x, 0.5 * min(vSize.x, vSize.y));
  if (radius > 0.0) {
    vec2 p = (vLocal - 0.5) * vSize;
    vec2 q = abs(p) - 0.5 * vSize + radius;
    float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    coverage = clamp(0.5 - dist / max(fwidth(dist), 1e-4), 0.0, 1.0);
  }
  vec4 c = vColor * texture(uTexture, vUv);
  c.a *= coverage;
  if (c.a <= 0.0) discard;
  fragColor = c;
}
)";

// Returns a shader the caller must delete, or 0 after logging. The name serves the log message
// only.
GLuint Compile(GLenum stage, const char* source, const char* name) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  // Room for 1023 characters and the terminating zero; a longer driver log is cut. It has to be
  // read before the shader is deleted.
  char message[1024] = {};
  glGetShaderInfoLog(shader, sizeof(message), nullptr, message);
  platform::log::Error(std::string("Gfx: cannot compile the ") + name + " shader: " + message);
  glDeleteShader(shader);
  return 0;
}

// Both stages are compiled before either result is looked at, so errors in the two sources show up
// in the same run.
GLuint Link(const char* vertexSource, const char* fragmentSource, const char* name) {
  const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, name);
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, name);
  if (vertex == 0 || fragment == 0) {
    // One of the two may have compiled and must be freed; glDeleteShader ignores 0, so the failed
    // one needs no test.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here. GL frees them together with the program,
  // so no handles to them need keeping.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  char message[1024] = {};
  // The log belongs to the program and is gone once the program is deleted below.
  glGetProgramInfoLog(program, sizeof(message), nullptr, message);
  platform::log::Error(std::string("Gfx: cannot link the ") + name + " shader: " + message);
  glDeleteProgram(program);
  return 0;
}

// A uniform that a program lacks, or that the driver removed as unused, is reported as -1, and GL
// silently ignores uploads to -1. That lets one struct serve both mesh programs. The names must
// match the GLSL text exactly, as a misspelt one would also just read -1.
MeshProgram Locate(GLuint id) {
  MeshProgram p;
  p.id = id;
  // Asking program 0 for locations is a GL error; the struct's defaults already say -1.
  if (id == 0) return p;
  p.viewProjection = glGetUniformLocation(id, "uViewProjection");
  p.textureST = glGetUniformLocation(id, "uTextureST");
  // The camera pass binds its texture to unit 0, which is also the value a sampler uniform holds
  // after linking.
  p.texture = glGetUniformLocation(id, "uTexture");
  p.lightDirection = glGetUniformLocation(id, "uLightDirection");
  p.lightColor = glGetUniformLocation(id, "uLightColor");
  p.skyColor = glGetUniformLocation(id, "uSkyColor");
  p.groundColor = glGetUniformLocation(id, "uGroundColor");
  p.cameraPosition = glGetUniformLocation(id, "uCameraPosition");
  p.glossiness = glGetUniformLocation(id, "uGlossiness");
  return p;
}

}  // namespace

// The two programs share attribute locations because they share the vertex source, so one vertex
// array setup works with both.
MeshProgram BuildLit() { return Locate(Link(MESH_VERTEX, LIT_FRAGMENT, "lit")); }
MeshProgram BuildUnlit() { return Locate(Link(MESH_VERTEX, UNLIT_FRAGMENT, "unlit")); }

// Two look-ups are enough: rectangle, colour, shape, clip and rotation arrive as instance
// attributes rather than uniforms.
UiProgram BuildUi() {
  UiProgram p;
  p.id = Link(UI_VERTEX, UI_FRAGMENT, "UI");
  if (p.id == 0) return p;
  p.projection = glGetUniformLocation(p.id, "uProjection");
  p.texture = glGetUniformLocation(p.id, "uTexture");
  return p;
}

}  // namespace engine::gfx::shaders
