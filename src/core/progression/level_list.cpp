#include <algorithm>

#include "src/core/progression/game_application.h"

namespace {

// The mini-game part of a level name: up to its last "_", or all of it.
std::string_view BaseName(std::string_view levelName) {
  size_t underscore = levelName.rfind('_');
  return underscore == std::string_view::npos ? levelName : levelName.substr(0, underscore);
}

}  // namespace

void GameApplication::GenerateLevelList(std::vector<std::string> newLevelList) {
  levelList = std::move(newLevelList);
  UpdateLevelList();
}

void GameApplication::UpdateLevelList() {
  if (!levelList) {
    levelHashList.clear();
    return;
  }
  const std::vector<std::string>& names = *levelList;
  levelIndices.clear();
  numPlayedLevels = 0;
  levelHashList.assign(names.size(), LevelHash{});
  for (size_t i = 0; i < names.size(); ++i) {
    levelHashList[i] = LevelHash::Of(names[i]);
    if (savedLevelHashes.contains(levelHashList[i])) ++numPlayedLevels;
    else levelIndices.push_back(static_cast<int>(i));
  }

  // From the back: give position p the latest entry at or before it whose
  // mini-game differs from the one after p. Only earlier entries move, so a
  // run at the very front (A A B) stays as it is.
  auto base = [&](int position) { return BaseName(names[static_cast<size_t>(levelIndices[static_cast<size_t>(position)])]); };
  std::string next;
  for (int p = UnplayedCount() - 1; p >= 0; --p) {
    int q = p;
    while (q >= 0 && base(q) == next) --q;
    if (q >= 0 && q < p) {
      auto first = levelIndices.begin();
      std::rotate(first + q, first + q + 1, first + p + 1);
    }
    next = std::string(base(p));
  }

  startLevelNumber = static_cast<int>(names.size()) - UnplayedCount() + 1;
}

namespace {

bool& CycleLevels() {
  static bool on = false;
  return on;
}

}  // namespace

void GameApplication::SetCycleLevels(bool on) { CycleLevels() = on; }

bool GameApplication::NextLevel() {
  int p = levelIndexPos;
  int n = UnplayedCount();
  if (isDebugMode) {
    if (isAtTestLevel) ClearTestLevel();
    else if (!testLevelName.empty()) isAtTestLevel = true;
  }
  if (isDebugMode || CycleLevels()) {
    // Debugging (and a soak) cycles through all levels forever.
    if (p >= n - 1) {
      levelIndexPos = 0;
      savedLevelHashes.clear();
      SaveData();
      UpdateLevelList();
      return true;
    }
  }
  if (p >= n) return false;
  levelIndexPos = p + 1;
  if (p >= 0) {
    savedLevelHashes.insert(levelHashList[static_cast<size_t>(levelIndices[static_cast<size_t>(p)])]);
    SaveData();
  }
  RegisterPN();
  CheckSetupAds();
  return levelIndexPos < n;
}

std::string GameApplication::GetLevelName() const {
  if (HasTestLevel()) return testLevelName;
  int p = levelIndexPos;
  if (p < 0 || !levelList) return {};
  if (p < UnplayedCount()) return (*levelList)[static_cast<size_t>(levelIndices[static_cast<size_t>(p)])];
  // No configured level at all has no last one to offer.
  return levelList->empty() ? std::string() : levelList->back();
}

int GameApplication::GetLevelNumber() const {
  if (HasTestLevel()) return testLevelNumber;
  if (levelIndexPos < UnplayedCount()) return levelIndexPos + startLevelNumber;
  return GetTotalLevel();
}

int GameApplication::GetLevelIndex() const {
  if (HasTestLevel()) return -1;
  int p = levelIndexPos;
  if (p < 0) return -1;
  if (p < UnplayedCount()) return levelIndices[static_cast<size_t>(p)] + 1;
  return GetTotalLevel();
}

int GameApplication::GetTotalLevel() const { return levelList ? static_cast<int>(levelList->size()) : 0; }

// A cycling list has no end: its last level leads to its first.
bool GameApplication::IsAtEndLevel() const { return !CycleLevels() && levelIndexPos >= UnplayedCount() - 1; }

bool GameApplication::HasScene(std::string_view name) const {
  return std::find(scenesInBuild.begin(), scenesInBuild.end(), name) != scenesInBuild.end();
}

engine::Routine GameApplication::WaitForData() {
  engine::Ref<GameApplication> self(this);
  while (self && !self->levelList) co_await engine::NextFrame{};
}
