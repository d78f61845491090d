#pragma once
// The level generator: writes level scenes of a puzzle mini-game from a seed,
// keeps only levels the game's own solver wins, rates each by what the
// solver counted on the way, and orders them into a rising curve.
//
//   doodlewick-levelgen GAME --count N --seed S [--out assets/scenes]
//
// writes <GAME>_Gen01.json ... <GAME>_Gen<N>.json, gentlest first. The same
// GAME, N and S always give byte-identical files on every machine: every
// draw comes from Stream (never the standard distributions, whose results
// differ between libraries) and the files are written by SceneText.
//
// How a game plugs in
// -------------------
// Derive from Generator in a file of this folder and register it:
//
//   class PiecesGenerator : public levelgen::Generator {
//    public:
//     std::string Game() const override { return "Pieces"; }
//     std::optional<levelgen::Candidate> Generate(levelgen::Stream& s, double target) const override;
//     levelgen::Rating Rate(const levelgen::Candidate& c) const override;
//   };
//   DW_REGISTER_LEVEL_GENERATOR(PiecesGenerator);
//
// Generate draws one candidate level: the whole scene file (the game's stage
// prefab instance with its "overrides", like the hand-made levels) and a
// layout key; two candidates with the same key count as copies and only the
// first is kept. `target` runs from 0 (aim at the gentlest level of a set)
// to 1 (the hardest); the core spreads it over the attempts. Rate reads the
// candidate back the way the game does, through InScratchWorld (never from
// the generator's own model, so a level the scene cannot show is never
// rated), and runs the game's solver search on what it finds. The core then
// plays every level it chose to the end with the game's registered solver
// in a scratch world (Generator::Plays), as the shipped-level test will, and
// drops any the solver does not win.
//
// Shipping a game's levels: run the tool into assets/scenes; give the game
// its shared texts "<GAME>_GEN", "HINT_<GAME>_GEN" and "END_<GAME>_GEN" in
// every language file (a generated level without texts of its own takes
// them, "{0}" its number); regenerate the development back-end's
// configuration with doodlewick-configpack. The level order puts the
// generated levels after every hand-made one.
//
// Files list themselves in tools/levelgen/CMakeLists.txt by a glob, so a new
// generator needs no edit of a central list; the tool and the tests link the
// folder's library whole, so the registration runs.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace BaseGame {
class BaseGame;
}

namespace levelgen {

// A random stream that gives the same numbers on every platform and build
// (splitmix64). Every call costs a few arithmetic operations.
class Stream {
 public:
  explicit Stream(uint64_t seed) : state_(seed) {}
  // The stream of attempt `index` of a run seeded with `seed`: streams of
  // neighbouring indices are unrelated.
  static Stream ForAttempt(uint64_t seed, uint64_t index);

  uint64_t Next();
  // A whole number in [lo, hi] (lo when hi < lo).
  int Range(int lo, int hi);
  // A number in [0, 1).
  double Unit();
  bool Chance(double p) { return Unit() < p; }
  template <class T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<size_t>(Range(0, static_cast<int>(items.size()) - 1))];
  }
  template <class T>
  void Shuffle(std::vector<T>& items) {
    for (size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[static_cast<size_t>(Range(0, static_cast<int>(i) - 1))]);
  }

 private:
  uint64_t state_;
};

// What the solver counted on a candidate.
struct Rating {
  bool won = false;  // the solver's search found a winning line
  int moves = 0;     // the length of that line (what a player must do at least)
  // Further counts of the search (branching, dead ends met, boards seen...),
  // in the order they are written under "difficulty".
  std::vector<std::pair<std::string, long>> counts;
  // The one number the curve orders by; larger is harder. The core rounds
  // it to three decimals before it orders or writes it.
  double score = 0;
};

struct Candidate {
  nlohmann::ordered_json scene;  // the whole scene file, keys in writing order, {"objects": [...]}
  std::string layout;    // equal keys: the same level drawn twice
};

class Generator {
 public:
  virtual ~Generator() = default;
  // The mini-game name, the part of its level names before the last "_".
  virtual std::string Game() const = 0;
  // One candidate drawn from `stream`, aimed at `target` in [0, 1]; nullopt
  // when the draw gave nothing usable (the core moves on to the next attempt).
  virtual std::optional<Candidate> Generate(Stream& stream, double target) const = 0;
  // The candidate as the game sees it, searched by the game's solver.
  virtual Rating Rate(const Candidate& candidate) const = 0;
  // Whether the written level is won in play; by default the game's
  // registered solver plays it in a scratch world (PlaysToAWin).
  virtual bool Plays(const std::string& sceneText, const std::string& name) const;
  // Attempts the core makes at most for each level asked for.
  virtual int AttemptsPerLevel() const { return 60; }
};

// Registration, by DW_REGISTER_LEVEL_GENERATOR at namespace scope.
void Register(std::unique_ptr<Generator> generator);
// The generator of `game`, or nullptr.
const Generator* FindGenerator(const std::string& game);
// The games that have a generator, sorted.
std::vector<std::string> GeneratorGames();

// One level of a run, as written.
struct Level {
  std::string name;   // "<Game>_Gen<NN>"
  uint64_t seed = 0;  // the run's seed
  int index = 0;      // the attempt that drew it: Stream::ForAttempt(seed, index)
  Rating rating;
  std::string text;  // the file's bytes
};

// The target of attempt `index`: spread over [0, 1] so that every stretch of
// a dozen attempts aims at the whole range.
double TargetOf(int index);

// The levels of a run, gentlest first, named <Game>_Gen01 on. A candidate
// the search cannot win or the solver does not win in play is never among
// them, nor a copy of an earlier layout; a level won in one move only among
// the first FEW_TRIVIAL. Fewer than `count` when the attempts ran out
// (`log`, when set, hears one line why). Costs about count ×
// AttemptsPerLevel draws and ratings at most, and one played level each.
inline constexpr int FEW_TRIVIAL = 3;
std::vector<Level> Run(const Generator& generator, int count, uint64_t seed,
                       const std::function<void(const std::string&)>& log = {});

// Attempt `index` of a run seeded `seed` written as level `name`, exactly as
// Run wrote it; nullopt when that attempt draws no level the search wins.
// One draw and one rating, no play.
std::optional<Level> Regenerate(const Generator& generator, uint64_t seed, int index, const std::string& name);

// The file's bytes: `scene` with its "generated" block (tool, seed, index,
// difficulty: score, moves and the counts), objects and arrays on one line
// where they fit in 100 columns, keys in the order given. Deterministic.
std::string SceneText(const nlohmann::ordered_json& scene, const Level& level);

// Writes the levels into `folder` (which must exist); false, with one line
// on standard error, when a file cannot be written.
bool WriteLevels(const std::vector<Level>& levels, const std::string& folder);

// Builds `sceneText` as scene `name` in a fresh headless world of the
// packaged assets, steps one 20 ms frame, and calls `inspect` with the
// level's mini-game (nullptr when the text does not parse or holds no
// game). The world before and after the call is untouched. Costs one scene
// build and one frame.
void InScratchWorld(const std::string& sceneText, const std::string& name,
                    const std::function<void(BaseGame::BaseGame* game)>& inspect);

// Plays `sceneText` as level `name` in a fresh headless world with the
// game's registered solver at 20 ms frames, as the shipped-level test does;
// true when it is won within `seconds` of play. Costs one frame per 20 ms
// of play.
bool PlaysToAWin(const std::string& sceneText, const std::string& name, double seconds = 600);

namespace detail {
struct Registrar {
  explicit Registrar(std::unique_ptr<Generator> generator) { Register(std::move(generator)); }
};
}  // namespace detail

}  // namespace levelgen

#define DW_LEVELGEN_CAT2(a, b) a##b
#define DW_LEVELGEN_CAT(a, b) DW_LEVELGEN_CAT2(a, b)
#define DW_REGISTER_LEVEL_GENERATOR(Class)                                                   \
  static const ::levelgen::detail::Registrar DW_LEVELGEN_CAT(dwLevelGenerator_, __LINE__){ \
      std::make_unique<Class>()}
