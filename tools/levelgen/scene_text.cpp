/*
 * Lays out a level as JSON text and saves it to disk. SceneText puts a block describing how the
 * level was generated ahead of the scene's own keys, then Write breaks across lines only those
 * values too wide for one. The ordered JSON type keeps keys in insertion order, so equal input
 * gives equal text.
 */
#include <cstdio>
#include <fstream>

#include "tools/levelgen/levelgen.h"

namespace levelgen {

namespace {

using Json = nlohmann::ordered_json;
constexpr size_t WIDTH = 100;

// The value on one line, with the spacing of the hand-made files.
std::string Inline(const Json& v) {
  if (v.is_object()) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, item] : v.items()) {
      out += first ? "" : ", ";
      first = false;
      out += Json(key).dump() + ": " + Inline(item);
    }
    return out + "}";
  }
  if (v.is_array()) {
    std::string out = "[";
    for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + Inline(v[i]);
    return out + "]";
  }
  return v.dump();
}

// Here indent is the depth of the line that v starts on, and column is how much of that line is
// already used. The caller has written any key and padding before v.
void Write(const Json& v, size_t indent, size_t column, std::string& out) {
  std::string one = Inline(v);
  // A value starting at column 30 stays on one line up to 70 characters long. A comma added
  // afterwards is not counted. Scalars and empty containers have nothing to break, so they go out
  // whole even when too wide.
  if (!v.is_structured() || v.empty() || column + one.size() <= WIDTH) {
    out += one;
    return;
  }
  const std::string pad(indent + 2, ' ');
  out += v.is_object() ? "{\n" : "[\n";
  size_t i = 0;
  if (v.is_object()) {
    for (const auto& [key, item] : v.items()) {
      const std::string head = pad + Json(key).dump() + ": ";
      out += head;
      // The head already includes the padding, so its size is the column where the item starts.
      Write(item, indent + 2, head.size(), out);
      out += ++i < v.size() ? ",\n" : "\n";
    }
  } else {
    for (const Json& item : v) {
      out += pad;
      Write(item, indent + 2, pad.size(), out);
      out += ++i < v.size() ? ",\n" : "\n";
    }
  }
  out += std::string(indent, ' ') + (v.is_object() ? "}" : "]");
}

}  // namespace

std::string SceneText(const Json& scene, const Level& level) {
  Json difficulty;
  difficulty["score"] = level.rating.score;
  difficulty["moves"] = level.rating.moves;
  for (const auto& [name, count] : level.rating.counts) difficulty[name] = count;
  Json file;
  file["generated"] = {{"tool", "levelgen"}, {"seed", level.seed}, {"index", level.index}, {"difficulty", difficulty}};
  // A "generated" block already in the scene is skipped, as copying it would overwrite the new
  // one.
  for (const auto& [key, value] : scene.items())
    if (key != "generated") file[key] = value;
  std::string out;
  Write(file, 0, 0, out);
  return out + "\n";
}

bool WriteLevels(const std::vector<Level>& levels, const std::string& folder) {
  for (const Level& level : levels) {
    const std::string path = folder + "/" + level.name + ".json";
    // Binary mode stops newline translation, so the file holds exactly the bytes of level.text on
    // each platform.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << level.text;
    // Flushing brings out errors still hidden by buffering, and a failed open shows up here too.
    // Files written before the failure stay on disk.
    if (!file.flush()) {
      std::fprintf(stderr, "Levelgen: cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace levelgen
