#pragma once
// GameApplication: which level comes next and which levels were played.
//
// The configuration delivers the ordered list of level names (each the name
// of a scene of the build hosting one mini-game; the part before the last
// "_" names the mini-game). Completed levels are remembered as LevelHash
// values in the save file "game.bin", so the back-end may add, remove or
// reorder levels and the player keeps the progress made. GenerateLevelList
// builds the list of still unplayed levels in configured order, then pulls
// levels of another mini-game back between neighbours of the same one where
// an earlier entry allows it (greedy, from the back: A B B becomes B A B,
// A A B stays). The game view walks that list with NextLevel.
//
// Save file, little-endian, rewritten whole on every save:
//   uint16 version (DATA_VERSION) | uint16 count N | N x (uint64 low, uint64 high)
// entries in ascending LevelHash order; the count is the set's size cut to
// 16 bits. The write goes to a temporary file renamed over the old one, so
// a crash at any moment leaves the previous or the new file, never a torn
// one. Loading a missing file gives no completed levels; a version or count
// of 0 reads as empty; a short file keeps the entries read before its end
// and logs "[Exception Catched]<what>". Saving costs two fsyncs.
//
// Debug mode (unlocked with the configured code from the settings screen)
// adds a developer console on a child object "Terminal" with the commands
// goto, next, prev, reset, clear_save, whoami and show_mediation, and makes
// the end of the list start over.
//
// A persistent single instance (GameApplication::Instance()) in the start-up
// scene. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "platform/console/console.h"
#include "src/core/events/events.h"
#include "src/core/progression/level_hash.h"
#include "src/core/singleton/singleton.h"

class Terminal;

// The calls GameApplication makes into parts of the game built on top of it
// (start-up, ads, the mini-game framework). Those parts install their hook
// when they start; until then a hook is empty: an action does nothing and
// completes at once, a query reads false.
struct GameApplicationHooks {
  std::function<bool()> bootExists;              // the start-up object is there
  std::function<void()> bootSetupAds;            // start the ads through the start-up object
  std::function<bool()> isMediationInitialized;  // the ad mediation has initialised
  std::function<void()> showBanner;
  std::function<void()> hideBanner;
  std::function<void()> turnOffAds;             // no ads while debugging
  std::function<void()> showMediationDebugger;  // the ad SDK's mediation debugger
  // Makes the loaded mini-game win at once (BaseGame.SetWin); the game view
  // then ends the level as usual and calls NextLevel.
  std::function<void(engine::Component& game)> winGame;
  // Adds the commands of other parts to the debug console when it opens.
  std::function<void(platform::console::Console& console)> registerCommands;
};

class GameApplication : public Plimsa::Utilities::SingletonPersistent<GameApplication> {
 public:
  static constexpr int DATA_VERSION = 1;
  static constexpr const char* SAVED_FILE_NAME = "game.bin";
  static constexpr const char* HAS_SHOW_ATT = "hasShowAtt";

  static GameApplicationHooks& Hooks();

  // ---- Set in content -----------------------------------------------------------
  // Raised once when push registration may start (a listener in the content
  // starts the push manager).
  engine::AssetRef<BasicEvent> InitPushEvent;
  std::string discordLink;  // community-chat invite, opened by the settings screen

  // ---- From the configuration ---------------------------------------------------
  int PushNotificationMinLevel = 15;  // levels to play before push registration
  int reviewLevel = 10;               // level index of the rating screen
  int interstitialTime = 1;
  bool showCrossPromote = false;
  int attMinLevel = 2;  // levels to play before the ads start
  bool checkiOS145 = false;
  bool isAdqualityReady = false;  // set by the start-up when the first configuration arrived

  // ---- State ------------------------------------------------------------------
  bool hasRegisteredPN = false;
  bool hasShowAtt = false;  // read from the store at Awake
  std::set<LevelHash> savedLevelHashes;
  bool saveBlocked = false;  // the file on disk did not read cleanly and could not be set aside
  std::optional<std::vector<std::string>> levelList;  // none until a configuration arrives
  std::vector<LevelHash> levelHashList;               // parallel to levelList
  std::vector<int> levelIndices;  // indices into levelList of the unplayed levels, in play order
  int startLevelNumber = 0;       // number shown for position 0
  int levelIndexPos = 0;          // position in levelIndices; the game view sets 0 when it begins
  int numPlayedLevels = 0;        // configured levels already in savedLevelHashes
  // The mini-game of the loaded level, set by the game view. Held as its
  // component: winning it goes through Hooks().winGame.
  engine::Ref<engine::Component> currentGame;
  std::string debugCode;
  bool isDebugMode = false;
  engine::Ref<Terminal> terminal;
  bool isAtTestLevel = false;
  std::string testLevelName;
  int testLevelNumber = -1;
  std::vector<std::string> scenesInBuild;  // build scenes from index 1, names without folder and extension
  bool isShowBanner = false;
  bool iSCallSetup = false;
  bool hasSetupAdNetworks = false;

  void Awake() override;

  // ---- Level list and position ----------------------------------------------------
  // Keeps the list and rebuilds the unplayed order; the position is kept.
  void GenerateLevelList(std::vector<std::string> newLevelList);
  void BeginLevel() { levelIndexPos = 0; }
  // Marks the level at the current position played (saving the file) and
  // moves on; false when no unplayed level is left. See the debug mode above.
  bool NextLevel();
  // Name of the level to load: the unplayed level at the position, the last
  // configured level past the end, "" before the start or without a list.
  std::string GetLevelName() const;
  // Number shown to the player.
  int GetLevelNumber() const;
  // 1-based position in the configured list; -1 before the start.
  int GetLevelIndex() const;
  int GetTotalLevel() const;
  bool IsAtEndLevel() const;
  bool HasScene(std::string_view name) const;
  // A routine that ends once a level list exists (or this object is gone).
  engine::Routine WaitForData();

  // ---- Save file ----------------------------------------------------------------
  // A file that does not read cleanly (unreadable, too large, damaged) is
  // set aside as "game.bin.<why>-<time>" with one log line, and the game
  // goes on with the entries that were read; the next save writes a new
  // file. When it cannot be set aside, saving stays off for the run so the
  // file is never overwritten.
  void LoadData();
  void SaveData();
  // Forgets every completed level and restarts the list; a loaded game wins
  // at once so the pending NextLevel lands on the first level.
  void ResetGame();
  // The file's bytes for a set of completed levels.
  static std::string EncodeSaveData(const std::set<LevelHash>& hashes);
  // Adds the entries of a file's bytes to `hashes` one by one; returns "" or
  // what was wrong (the entries read before the fault stay).
  static std::string DecodeSaveData(std::string_view bytes, std::set<LevelHash>& hashes);

  // ---- Current game -------------------------------------------------------------
  void SetCurrentGame(engine::Component* game) { currentGame = game; }
  engine::Component* GetCurrentGame() const { return currentGame.Get(); }

  // ---- Debug ----------------------------------------------------------------------
  void SetDebugCode(std::string code) { debugCode = std::move(code); }
  const std::string& GetDebugCode() const { return debugCode; }
  bool IsDebugMode() const { return isDebugMode; }
  void EnableDebugMode();
  Terminal* GetTerminal() const { return terminal.Get(); }
  bool IsAtTestLevel() const { return !testLevelName.empty(); }
  void ShowTerminal() {}
  // For soak runs of a whole process: at the end of the list the completed
  // levels are forgotten (and saved so) and the list starts over, as in
  // debug mode but with the game otherwise unchanged. Off by default.
  static void SetCycleLevels(bool on);

  // ---- Hooks ----------------------------------------------------------------------
  void SetupAds();
  void OnCheckSetupAds() { SetupAds(); }
  void ShowBanner();
  void HideBanner();
  void SetupAdNetworks() { hasSetupAdNetworks = true; }
  bool HasSetupAdNetworks() const { return hasSetupAdNetworks; }
  // Tracking consent is not asked on this platform.
  bool isShowAtt() const { return false; }
  bool isWaitingATT() const { return false; }
  void CheckShowAtt() {}
  void OnShowAtt(std::function<void()> /*callback*/) {}

 private:
  void UpdateLevelList();
  void RegisterPN();
  void CheckSetupAds();
  void ClearTestLevel();
  void WinCurrentGame();
  int UnplayedCount() const { return static_cast<int>(levelIndices.size()); }
  bool HasTestLevel() const { return isDebugMode && !testLevelName.empty(); }
  void RegisterCommands(platform::console::Console& console);
  std::string SaveFilePath() const;
};

// The developer console's component, on the child object "Terminal" that
// EnableDebugMode creates.
class Terminal : public engine::Component {
 public:
  platform::console::Console& GetConsole() { return console_; }

 private:
  platform::console::Console console_;
};
