/*
 * Opens a single font or a font collection, reads each face's PostScript name from its name table,
 * and hands out fonts and materials by those names. Open does the parsing through Reader and
 * FaceName and fails as a whole when one face cannot be read. LoadFont and LoadMaterial then work
 * from the stored lowercase names alone, whose positions are the face indices.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

#include "src/localization/localization.h"

namespace {

// Limits far above any real font, so a damaged or hostile file cannot make
// the reader allocate or loop without bound.
constexpr std::uint32_t MAX_FACES = 256;
// At 16 bytes a record, the table directory read stays within 16 KiB.
constexpr std::uint16_t MAX_TABLES = 1024;
constexpr std::uint32_t MAX_NAME_TABLE = 1u << 20;
constexpr std::uint16_t NAME_ID_POSTSCRIPT = 6;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Font files are big-endian on every platform. Widening each byte before the shift keeps a high
// top byte out of an int's sign bit.
std::uint32_t Be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint16_t Be16(const unsigned char* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

class Reader {
 public:
  explicit Reader(const std::string& path) : in_(path, std::ios::binary) {
    if (in_) {
      in_.seekg(0, std::ios::end);
      size_ = static_cast<std::uint64_t>(in_.tellg());
    }
  }
  bool IsOpen() const { return static_cast<bool>(in_); }

  // The bytes [offset, offset + length), or nothing when they are not all in the file.
  std::optional<std::string> Read(std::uint64_t offset, std::uint64_t length) {
    // Compared by subtraction because offset + length could wrap; the first test keeps size_ -
    // offset from going below zero. In a file of 100 bytes, offset 90 with length 20 fails, as 20
    // > 10.
    if (offset > size_ || length > size_ - offset) return std::nullopt;
    std::string bytes(length, '\0');
    // An earlier short read leaves the stream failed, and seekg does nothing on a failed stream.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    if (!in_.read(bytes.data(), static_cast<std::streamsize>(length))) return std::nullopt;
    return bytes;
  }

 private:
  std::ifstream in_;
  std::uint64_t size_ = 0;
};

// The pointer looks into the string and is valid only while that string lives unchanged, so
// callers keep the bytes in a local.
const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// The PostScript name of the face whose offset table starts at `offset`.
std::optional<std::string> FaceName(Reader& file, std::uint32_t offset, std::string& error) {
  auto head = file.Read(offset, 12);
  // The comma operator stores the message first and then yields the empty result to return; the
  // error returns below use the same form.
  if (!head) return error = "truncated font header", std::nullopt;
  const std::uint32_t version = Be32(Bytes(*head));
  if (version != 0x00010000 && version != 0x4F54544F /* OTTO */ && version != 0x74727565 /* true */)
    return error = "not a TrueType or OpenType font", std::nullopt;
  const std::uint16_t tables = Be16(Bytes(*head) + 4);
  if (tables > MAX_TABLES) return error = "too many font tables", std::nullopt;
  auto records = file.Read(std::uint64_t{offset} + 12, std::uint64_t{tables} * 16);
  if (!records) return error = "truncated table directory", std::nullopt;

  for (std::uint16_t t = 0; t < tables; ++t) {
    // A record holds a 4-byte tag, a checksum, then the table's offset at 8 and its length at 12.
    const unsigned char* r = Bytes(*records) + t * 16;
    if (std::string_view(reinterpret_cast<const char*>(r), 4) != "name") continue;
    const std::uint32_t at = Be32(r + 8), length = Be32(r + 12);
    if (length < 6 || length > MAX_NAME_TABLE) return error = "bad name table", std::nullopt;
    // Table offsets count from the start of the file, even within a collection, so the face's own
    // offset is not added.
    auto table = file.Read(at, length);
    if (!table) return error = "truncated name table", std::nullopt;
    const unsigned char* n = Bytes(*table);
    const std::uint16_t count = Be16(n + 2), strings = Be16(n + 4);
    std::optional<std::string> best;
    // The second condition stops at the last whole 12-byte record, whatever count claims: a table
    // of 40 bytes yields records 0 and 1, since a third would end at 42.
    for (std::uint32_t i = 0; i < count && 6 + (i + 1) * 12 <= length; ++i) {
      const unsigned char* e = n + 6 + i * 12;
      const std::uint16_t platform = Be16(e), encoding = Be16(e + 2), nameId = Be16(e + 6);
      // String positions are relative to the storage area at `strings`. The sums are made in 32
      // bits, where three 16-bit values cannot overflow.
      const std::uint32_t size = Be16(e + 8), start = std::uint32_t{strings} + Be16(e + 10);
      if (nameId != NAME_ID_POSTSCRIPT || start + size > length) continue;
      const unsigned char* s = n + start;
      // A Windows name wins wherever it stands in the table. The first Macintosh Roman one is only
      // kept aside, for when no Windows record yields a character.
      if (platform == 3 && (encoding == 0 || encoding == 1)) {
        // UTF-16BE; PostScript names are printable ASCII.
        std::string name;
        // Characters outside 0x21 to 0x7E are dropped, and an odd last byte is ignored.
        for (std::uint32_t k = 0; k + 1 < size; k += 2)
          if (s[k] == 0 && s[k + 1] >= 0x21 && s[k + 1] < 0x7F) name += static_cast<char>(s[k + 1]);
        if (!name.empty()) return name;
      } else if (platform == 1 && encoding == 0 && !best) {
        best = std::string(reinterpret_cast<const char*>(s), size);
      }
    }
    if (best && !best->empty()) return best;
    return error = "a face without a PostScript name", std::nullopt;
  }
  return error = "no name table", std::nullopt;
}

}  // namespace

std::unique_ptr<FontArchive> FontArchive::Open(const std::string& fullPath, std::string& error) {
  Reader file(fullPath);
  if (!file.IsOpen()) return error = "cannot read " + fullPath, nullptr;
  auto head = file.Read(0, 12);
  if (!head) return error = fullPath + ": too short for a font", nullptr;

  std::vector<std::uint32_t> offsets;
  // A collection starts with its tag, a version and the face count at byte 8, followed by one
  // 4-byte offset per face. Any other file is taken as one face at offset 0.
  if (head->compare(0, 4, "ttcf") == 0) {
    const std::uint32_t count = Be32(Bytes(*head) + 8);
    if (count == 0 || count > MAX_FACES) return error = fullPath + ": bad face count", nullptr;
    auto table = file.Read(12, std::uint64_t{count} * 4);
    if (!table) return error = fullPath + ": truncated collection header", nullptr;
    for (std::uint32_t i = 0; i < count; ++i) offsets.push_back(Be32(Bytes(*table) + i * 4));
  } else {
    offsets.push_back(0);
  }

  std::unique_ptr<FontArchive> archive(new FontArchive());
  archive->path_ = fullPath;
  for (std::uint32_t offset : offsets) {
    std::string why;
    std::optional<std::string> name = FaceName(file, offset, why);
    // Skipping a bad face instead would shift the index of every face after it.
    if (!name) return error = fullPath + ": " + why, nullptr;
    archive->faces_.push_back(Lower(*name));
  }
  return archive;
}

// Expects a name already in lower case, as faces_ holds them. Of two faces with the same name the
// first is found; -1 means none.
int FontArchive::FaceIndex(std::string_view lowerName) const {
  for (std::size_t i = 0; i < faces_.size(); ++i)
    if (faces_[i] == lowerName) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<FontAsset> FontArchive::LoadFont(std::string_view name) const {
  const int index = FaceIndex(Lower(name));
  if (index < 0) return nullptr;
  auto font = std::make_shared<FontAsset>();
  // The font keeps the caller's spelling, although the lookup ignores ASCII case.
  font->SetName(std::string(name));
  font->file = std::filesystem::path(path_).filename().string();
  font->index = index;
  std::error_code ec;
  // The absolute path still holds if the working directory changes later. With an error_code, a
  // failure gives an empty path instead of an exception.
  font->path = std::filesystem::absolute(path_, ec).string();
  auto plain = std::make_unique<FontMaterial>();
  plain->SetName(std::string(name) + " Material");
  font->SetOwnMaterial(std::move(plain));
  return font;
}

std::shared_ptr<FontMaterial> FontArchive::LoadMaterial(std::string_view name) const {
  // The house outline: a dark cocoa edge an eighth of the font size wide,
  // readable on the game's bright backgrounds.
  static constexpr std::string_view PLAIN = " material", OUTLINE = " outline";
  const std::string lower = Lower(name);
  for (std::string_view suffix : {PLAIN, OUTLINE}) {
    // The suffix test runs first, so the length subtraction cannot wrap. "Foo Outline" is accepted
    // only when the archive has a face named "foo".
    if (!lower.ends_with(suffix) || FaceIndex(lower.substr(0, lower.size() - suffix.size())) < 0) continue;
    auto material = std::make_shared<FontMaterial>();
    material->SetName(std::string(name));
    if (suffix == OUTLINE) {
      material->outlineWidth = 0.125f;
      material->outlineColor = engine::Color{0.23f, 0.14f, 0.09f, 1.0f};
    }
    return material;
  }
  return nullptr;
}
