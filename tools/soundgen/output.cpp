#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "tools/soundgen/soundgen.h"

namespace soundgen {
namespace {

namespace fs = std::filesystem;

// Writes beside the target and renames over it: the game or a test reading
// the folder during a build sees the old file or the new one, never a torn one.
bool WriteWhole(const fs::path& path, const void* data, size_t size, std::string& error) {
  fs::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
      error = "Soundgen: cannot write " + temp.string();
      std::error_code ignored;
      fs::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    error = "Soundgen: cannot replace " + path.string() + ": " + ec.message();
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string ClipListJson() {
  std::string json = "[\n";
  const auto& names = ClipNames();
  for (size_t i = 0; i < names.size(); ++i) {
    json += "  " + JsonString(names[i] + ".wav");
    json += i + 1 < names.size() ? ",\n" : "\n";
  }
  return json + "]\n";
}

bool WriteClips(const std::string& outDir, std::string& error) {
  fs::path folder = fs::path(outDir) / "sounds";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) {
    error = "Soundgen: cannot create " + folder.string() + (ec ? ": " + ec.message() : "");
    return false;
  }
  // Clips are independent: make them on every core, the music (the longest)
  // among the first. The calling thread works too, so a machine that refuses
  // more threads still finishes.
  const auto& names = ClipNames();
  auto count = static_cast<int>(names.size());
  std::vector<std::vector<uint8_t>> files(names.size());
  std::atomic<int> next{0};
  auto work = [&] {
    for (int id = next++; id < count; id = next++) files[static_cast<size_t>(id)] = EncodeWav(MakeClip(id));
  };
  std::vector<std::thread> helpers;
  unsigned extra = std::clamp(std::thread::hardware_concurrency(), 1u, 8u) - 1;
  try {
    for (unsigned i = 0; i < extra; ++i) helpers.emplace_back(work);
  } catch (const std::system_error&) {
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  for (size_t id = 0; id < names.size(); ++id) {
    if (!WriteWhole(folder / (names[id] + ".wav"), files[id].data(), files[id].size(), error)) return false;
  }
  // The list goes last: it is the build's proof that every clip is in place.
  std::string json = ClipListJson();
  return WriteWhole(folder / "clips.json", json.data(), json.size(), error);
}

}  // namespace soundgen
