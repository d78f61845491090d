/*
 * Keeps one generator per game name in a map that owns them, filled by registration and read by
 * the lookups.
 */
#include <algorithm>
#include <cstdio>

#include "tools/levelgen/levelgen.h"

namespace levelgen {

namespace {
// The map is built on first use, so generators may register during static initialisation, whatever
// the order of the source files.
std::map<std::string, std::unique_ptr<Generator>>& Generators() {
  static std::map<std::string, std::unique_ptr<Generator>> generators;
  return generators;
}
}  // namespace

void Register(std::unique_ptr<Generator> generator) {
  const std::string game = generator->Game();
  // emplace keeps the existing entry, so the first registration wins.
  if (!Generators().emplace(game, std::move(generator)).second)
    std::fprintf(stderr, "Levelgen: a second generator for %s is ignored\n", game.c_str());
}

// The map keeps ownership; callers must not delete the result.
const Generator* FindGenerator(const std::string& game) {
  auto found = Generators().find(game);
  return found == Generators().end() ? nullptr : found->second.get();
}

std::vector<std::string> GeneratorGames() {
  std::vector<std::string> games;
  for (const auto& [game, generator] : Generators()) games.push_back(game);
  return games;
}

}  // namespace levelgen
