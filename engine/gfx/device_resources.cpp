/*
 * Turns mesh and image data into GL objects and hands out pool handles for them. Creating checks
 * the data first; bad input logs a warning and gives an empty handle. Drawing code looks handles
 * up in the pools, where a null result means the resource is gone, and releasing takes the entry
 * out of its pool before deleting the GL objects. Creating and deleting need the device's context
 * to be current.
 */
#include <cstddef>

#include "engine/gfx/device_impl.h"
#include "platform/log/log.h"

namespace engine::gfx {

void Device::Impl::WarnOnce(const std::string& message) {
  // The insert succeeds only the first time a text is seen. Messages should stay constant, because
  // one with a changing number in it would be logged again for each value and kept in the set.
  if (warned.insert(message).second) platform::log::Warning(message);
}

const GpuTexture* Device::Impl::Texture(TextureHandle handle) const { return textures.Get(handle.id); }

GLuint Device::Impl::TextureId(TextureHandle handle) {
  // An empty handle is a valid request for plain white. A handle the pool does not know gives 0
  // instead, and DrawUi drops the draw on that.
  if (!handle) return whiteTexture;
  const GpuTexture* t = textures.Get(handle.id);
  if (t == nullptr) {
    WarnOnce("Gfx: a draw uses a released or unknown texture; it is skipped");
    return 0;
  }
  return t->id;
}

MeshHandle Device::CreateMesh(const MeshData& mesh) {
  if (mesh.vertices.empty() || mesh.indices.empty() || mesh.indices.size() % 3 != 0) {
    platform::log::Warning("Gfx: cannot upload a mesh without whole triangles");
    return {};
  }
  // An index beyond the vertices would make the GPU read outside the buffer. With 4 vertices, 3 is
  // the highest index accepted.
  for (std::uint32_t index : mesh.indices) {
    if (index >= mesh.vertices.size()) {
      platform::log::Warning("Gfx: cannot upload a mesh whose indices run past its " +
                             std::to_string(mesh.vertices.size()) + " vertices");
      return {};
    }
  }
  GpuMesh gpu;
  gpu.indexCount = GLsizei(mesh.indices.size());
  glGenVertexArrays(1, &gpu.vao);
  glGenBuffers(1, &gpu.vertexBuffer);
  glGenBuffers(1, &gpu.indexBuffer);
  // The vertex array records the attribute setup and the index buffer binding that follow, so it
  // is bound first and unbound last.
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(Vertex)), mesh.vertices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // With a buffer bound to GL_ARRAY_BUFFER the last argument is a byte offset into it, not an
  // address. The pointer call also captures that binding, so the vertex buffer must be bound by
  // now.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  // The instance attributes are pointed into the frame's instance buffer at each draw.
  for (GLuint a = shaders::FIRST_INSTANCE_ATTRIBUTE; a < shaders::INSTANCE_ATTRIBUTE_END; ++a) {
    glEnableVertexAttribArray(a);
    // A divisor of 1 moves the attribute on once per instance instead of once per vertex.
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return {impl_->meshes.Add(gpu)};
}

// The mesh is built on first use and shared by later callers. If someone releases it, the stored
// handle turns invalid and the next call builds a new one. The shape's value must be below 8, the
// size of the table.
MeshHandle Device::PrimitiveMesh(PrimitiveShape shape) {
  MeshHandle& handle = impl_->primitives[std::size_t(shape)];
  if (!IsValid(handle)) handle = CreateMesh(MakePrimitive(shape));
  return handle;
}

void Device::ReleaseMesh(MeshHandle mesh) {
  GpuMesh gpu;
  // Remove moves the entry's GL names into gpu. For an unknown or already released handle it
  // returns false, and nothing is deleted.
  if (!impl_->meshes.Remove(mesh.id, gpu)) return;
  glDeleteVertexArrays(1, &gpu.vao);
  glDeleteBuffers(1, &gpu.vertexBuffer);
  glDeleteBuffers(1, &gpu.indexBuffer);
}

TextureHandle Device::CreateTexture(const Image& image, const TextureSettings& settings) {
  return impl_->UploadTexture(image, settings);
}

TextureHandle Device::Impl::UploadTexture(const Image& image, const TextureSettings& settings) {
  // Negative sizes count as 0 before the conversion, since -1 as size_t would become a huge
  // number. A 2x3 image needs 2 * 3 * 4 = 24 bytes.
  const std::size_t bytes = std::size_t(std::max(image.width, 0)) * std::size_t(std::max(image.height, 0)) * 4;
  // Surplus pixel data is accepted, and only the first rows that fit the size are used.
  if (image.Empty() || image.pixels.size() < bytes) {
    platform::log::Warning("Gfx: cannot upload an empty or short image as a texture");
    return {};
  }
  if (image.width > maxTextureSize || image.height > maxTextureSize) {
    platform::log::Warning("Gfx: cannot upload a " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                           " texture; the limit is " + std::to_string(maxTextureSize));
    return {};
  }
  // Pictures come top row first; GL's v = 0 is the first row uploaded.
  const std::size_t rowBytes = std::size_t(image.width) * 4;
  std::vector<std::uint8_t> bottomUp(bytes);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* from = &image.pixels[std::size_t(image.height - 1 - y) * rowBytes];
    std::copy(from, from + rowBytes, &bottomUp[std::size_t(y) * rowBytes]);
  }

  GpuTexture gpu;
  gpu.size = {image.width, image.height};
  glGenTextures(1, &gpu.id);
  glBindTexture(GL_TEXTURE_2D, gpu.id);
  // Rows in the buffer follow each other without padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  const GLint wrap = settings.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // GL's default minifying filter expects mipmaps, and a texture larger than 1x1 without them
  // would be incomplete, so the filter is set in every case.
  GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
  if (settings.filter == TextureFilter::Point) minFilter = magFilter = GL_NEAREST;
  if (settings.filter == TextureFilter::Trilinear) {
    // The smaller levels are computed from level 0, so this has to come after glTexImage2D. Only
    // minifying uses them; magnifying stays linear.
    glGenerateMipmap(GL_TEXTURE_2D);
    minFilter = GL_LINEAR_MIPMAP_LINEAR;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
  return {textures.Add(gpu)};
}

TextureHandle Device::CreateTextureFromFile(std::span<const std::uint8_t> fileBytes, std::string_view name,
                                            const TextureSettings& settings) {
  const std::optional<Image> image = DecodeImage(fileBytes, name);
  // A file that cannot be decoded gives an empty handle, just like a failed upload.
  return image ? CreateTexture(*image, settings) : TextureHandle{};
}

void Device::ReleaseTexture(TextureHandle texture) {
  GpuTexture gpu;
  if (impl_->textures.Remove(texture.id, gpu)) glDeleteTextures(1, &gpu.id);
}

glm::ivec2 Device::TextureSize(TextureHandle texture) const {
  const GpuTexture* t = impl_->Texture(texture);
  return t != nullptr ? t->size : glm::ivec2(0);
}

bool Device::IsValid(MeshHandle mesh) const { return impl_->meshes.Get(mesh.id) != nullptr; }
bool Device::IsValid(TextureHandle texture) const { return impl_->Texture(texture) != nullptr; }

// For teardown: the callbacks delete the GL objects but do not reset the stored names. The
// Device's destructor calls it while the context is still current.
void Device::Impl::ReleaseAll() {
  meshes.ForEach([](GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vertexBuffer);
    glDeleteBuffers(1, &m.indexBuffer);
  });
  textures.ForEach([](GpuTexture& t) { glDeleteTextures(1, &t.id); });
}

}  // namespace engine::gfx
