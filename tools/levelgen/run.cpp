#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "tools/levelgen/levelgen.h"

namespace levelgen {

namespace {

// A won candidate of a run.
struct Entry {
  int index = 0;
  Candidate candidate;
  Rating rating;
};

bool Trivial(const Rating& rating) { return rating.moves <= 1; }

std::string NameOf(const std::string& game, size_t place) {
  char number[32];
  std::snprintf(number, sizeof number, "%02zu", place + 1);
  return game + "_Gen" + number;
}

// Draws and rates attempt `index`; nullopt unless the search wins it.
std::optional<Entry> Attempt(const Generator& generator, uint64_t seed, int index) {
  Stream stream = Stream::ForAttempt(seed, static_cast<uint64_t>(index));
  std::optional<Candidate> candidate = generator.Generate(stream, TargetOf(index));
  if (!candidate) return std::nullopt;
  Rating rating = generator.Rate(*candidate);
  if (!rating.won) return std::nullopt;
  rating.score = std::round(rating.score * 1000) / 1000;
  return Entry{index, std::move(*candidate), std::move(rating)};
}

Level Written(const std::string& game, size_t place, uint64_t seed, const Entry& entry) {
  Level level{NameOf(game, place), seed, entry.index, entry.rating, {}};
  level.text = SceneText(entry.candidate.scene, level);
  return level;
}

// `count` entries of the pool, gentlest to hardest, taken at even steps
// through the pool in score order so the curve spans what was drawn. One
// won in a single move is taken only among the first FEW_TRIVIAL places.
std::vector<const Entry*> Curve(const std::vector<Entry>& pool, size_t count) {
  std::vector<const Entry*> sorted;
  for (const Entry& e : pool) sorted.push_back(&e);
  std::sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) {
    return a->rating.score != b->rating.score ? a->rating.score < b->rating.score : a->index < b->index;
  });
  size_t trivial = 0;
  std::erase_if(sorted, [&trivial](const Entry* e) { return Trivial(e->rating) && ++trivial > FEW_TRIVIAL; });
  if (sorted.size() <= count) return sorted;
  std::vector<const Entry*> chosen;
  for (size_t k = 0; k < count; ++k) {
    const size_t at = count == 1 ? 0 : k * (sorted.size() - 1) / (count - 1);
    chosen.push_back(sorted[at]);
  }
  return chosen;
}

}  // namespace

double TargetOf(int index) {
  // The golden-ratio sequence: any dozen consecutive attempts cover [0, 1]
  // evenly, whatever the count asked for.
  const double x = static_cast<double>(index) * 0.6180339887498949;
  return x - std::floor(x);
}

std::vector<Level> Run(const Generator& generator, int count, uint64_t seed,
                       const std::function<void(const std::string&)>& log) {
  const std::string game = generator.Game();
  if (count <= 0) return {};
  // Three won candidates a level leave the curve room to pick from.
  const size_t wanted = static_cast<size_t>(count) * 3;
  const int attempts = count * generator.AttemptsPerLevel();
  std::vector<Entry> pool;
  std::set<std::string> layouts;
  for (int index = 0; index < attempts && pool.size() < wanted; ++index) {
    std::optional<Entry> entry = Attempt(generator, seed, index);
    if (!entry || !layouts.insert(entry->candidate.layout).second) continue;
    pool.push_back(std::move(*entry));
  }

  // Play the chosen ones; one the solver does not win in play leaves the
  // pool and the curve is drawn again. A file's bytes do not depend on its
  // place, so a level played once needs no second play.
  std::vector<Level> levels;
  std::set<int> played;
  for (;;) {
    const std::vector<const Entry*> curve = Curve(pool, static_cast<size_t>(count));
    levels.clear();
    int lost = -1;
    for (size_t place = 0; place < curve.size(); ++place) {
      Level level = Written(game, place, seed, *curve[place]);
      if (!played.count(level.index) && !generator.Plays(level.text, level.name)) {
        lost = curve[place]->index;
        break;
      }
      played.insert(level.index);
      levels.push_back(std::move(level));
    }
    if (lost < 0) break;
    if (log) log(game + ": attempt " + std::to_string(lost) + " is not won in play; dropped");
    std::erase_if(pool, [lost](const Entry& e) { return e.index == lost; });
  }
  if (levels.size() < static_cast<size_t>(count) && log)
    log(game + ": only " + std::to_string(levels.size()) + " levels in " + std::to_string(attempts) + " attempts");
  return levels;
}

std::optional<Level> Regenerate(const Generator& generator, uint64_t seed, int index, const std::string& name) {
  std::optional<Entry> entry = Attempt(generator, seed, index);
  if (!entry) return std::nullopt;
  Level level{name, seed, entry->index, entry->rating, {}};
  level.text = SceneText(entry->candidate.scene, level);
  return level;
}

}  // namespace levelgen
