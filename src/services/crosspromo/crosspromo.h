#pragma once
// Cross-promotion (namespace Plimsa::SDK): the maker's other games shown in
// a small animated button on the result, settings and update screens.
//
// CrossPromo fetches the list of promoted games from "player/promo/fetch/v2"
// once per CheckCrossPromoLink, drops the games installed on this machine,
// and downloads each game's sprite sheet into the cache folder
// <persistent data folder>/CrossPromoData (position 0 in "data.bin",
// position i in "data<i>.bin"). The last answer that parsed is kept in the
// store as "promo_save_v2" and used when the back-end fails or its answer
// does not parse (only a saved copy that does not parse is deleted). A packaged
// default ("cp_def.bin" with its picture "cp_def_img.bin" in the streaming
// assets) stands in when no entry has a picture.
//
// Downloads stream through one reused 64 KiB buffer into a temporary file
// beside the cache file (platform::http::Request::StreamToFile); the cache
// file is replaced only by a complete download whose bytes decode as a
// picture. A broken, cut or undecodable download leaves the earlier cached
// picture (or none) in place: nothing half-written is ever shown.
//
// UpdateButton hands buttons the entries with a picture in turn (round
// robin), reporting an impression for each; a tap reports a click and opens
// the store page with the campaign referrer. Impressions and clicks go to
// the attribution SDK, to the tracking manager's cross-promotion queue and
// to the entry's beacon address.
//
// Log lines use "[CrossPromo]" and "[CROSSPROMOTE]". Main thread only; the
// fetch and its downloads are routines of the CrossPromo component and
// never block a frame.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/gfx/gfx.h"
#include "engine/animation/animation.h"
#include "engine/ui/ui.h"
#include "platform/http/http.h"
#include "src/core/settings/settings.h"
#include "src/core/singleton/singleton.h"

namespace Plimsa::SDK {

// Body of "player/promo/fetch/v2", fields in this order.
struct CrossPromoRequest {
  std::string plUid;
  std::string platform;
  std::string bundleId;
};
PLIMSA_JSON_RECORD(CrossPromoRequest, plUid, platform, bundleId)

// One promoted game as the back-end describes it.
struct CrossPromoResponse {
  std::string imageLink{};       // the sprite sheet; "" uses the cached picture of this position
  std::string clickedLink{};     // beacon requested on a tap
  std::string name{};            // display name
  std::string impressionLink{};  // beacon requested on an impression
  std::string campaignId{};      // store referrer and attribution value
  std::string bundleId{};        // the promoted game's package id
  std::string appId{};           // not used by the game
  std::string resolution{};      // cell size "256x256"; only the width counts
};
PLIMSA_JSON_RECORD(CrossPromoResponse, imageLink, clickedLink, name, impressionLink, campaignId, bundleId, appId,
                   resolution)

using PromoTexture = std::shared_ptr<const engine::gfx::Image>;

// One usable entry.
struct CrossPromoData {
  std::optional<CrossPromoResponse> response;
  PromoTexture texture;
  int cellSize = 256;                  // side of one square cell, pixels
  engine::Vector2 textureSize{0, 0};   // pixels
  engine::Vector2 gridSize{0, 0};      // columns, rows

  void Dispose() { texture.reset(); }
};

// The sprite-sheet grid of data from its picture and its resolution text.
// Nothing without both a picture and a response.
void UpdateCrossPromoImageInfo(CrossPromoData& data);

// The store address of a promoted game: "market://details?id=<bundleId>",
// with "&referrer=campaign_id%253D<campaignId>" when there is a campaign.
std::string StoreAddressFor(const CrossPromoResponse& response);

class CrossPromoButton;

class CrossPromo : public Utilities::SingletonPersistent<CrossPromo> {
 public:
  static constexpr const char* TAG = "[CrossPromo]";
  static constexpr const char* PARSE_TAG = "[CROSSPROMOTE]";
  static constexpr const char* PROMO_API = "player/promo/fetch/v2";
  static constexpr const char* PROMO_DIR = "CrossPromoData";
  static constexpr const char* PROMO_DATA_NAME = "data";
  static constexpr const char* PROMO_DATA_EXT = ".bin";
  static constexpr const char* PROMO_SAVE = "promo_save_v2";
  static constexpr const char* DEFAULT_DATA_PATH = "cp_def.bin";
  static constexpr const char* DEFAULT_IMAGE_PATH = "cp_def_img.bin";
  static constexpr const char* IMPRESSION_EVENT = "impression_cross_promo";
  static constexpr const char* CLICK_EVENT = "clicked_cross_promo";
  static constexpr int REQUEST_TIMEOUT_SECONDS = 5;
  // A stalled picture server must not hold the fetch (and the later
  // positions) for the rest of the run.
  static constexpr int DOWNLOAD_TIMEOUT_SECONDS = 30;
  static constexpr std::size_t DOWNLOAD_BUFFER_BYTES = 65536;

  // Installs the start-up's and the screens' hooks for this instance (those
  // still empty), and takes them down again when destroyed.
  void Awake() override;
  void OnDestroy() override;
  // Drops beacons that have finished.
  void Update() override;

  // Routine: loads the packaged default entry (two frames).
  engine::Routine LoadDefaultData();
  // Starts the fetch unless one runs. gameInfo is read before the first wait only.
  void CheckCrossPromoLink(const GameInfo& gameInfo);
  bool IsChecking() const { return checkingRoutine.IsRunning(); }

  // Gives button the next entry with a picture, the default, or hides it.
  void UpdateButton(CrossPromoButton& button);
  // Reports the click and opens the store page of the entry (-1: the default).
  void OnCrossPromoTap(int index);

  bool HasDefaultCrossPromo() const;
  bool HasCrossPromo() const { return !cpData.empty(); }
  bool HasTexture(int index) const;
  // -1 gives the default entry's; other indices are clamped into the list;
  // with no entries: none, (0, 0), "".
  PromoTexture GetTexture(int index) const;
  engine::Vector2 GetGridSize(int index) const;
  std::string GetGameName(int index) const;

  void SendImpressionEvent(int index);
  void SendClickEvent(int index);

  // ---- State (tests, the developer console)
  const std::optional<std::vector<CrossPromoResponse>>& Responses() const { return cpResponses; }
  const std::vector<CrossPromoData>& Entries() const { return cpData; }
  const CrossPromoData& DefaultEntry() const { return defaultData; }
  int NextIndex() const { return crossPromoIndex; }
  // The cache file of a position: <cache folder>/data.bin, data1.bin, ...
  static std::string CacheFilePath(int index);
  // Reads a cross-promotion list (an answer or its saved copy); none, with
  // fault naming what is wrong, when it is not a JSON array of entries.
  // Costs one JSON parse; throws nothing.
  static std::optional<std::vector<CrossPromoResponse>> ParseResponses(const std::string& text, std::string& fault);
  // <persistent data folder>/CrossPromoData, created when missing.
  static std::string GetDirectoryPath();

  // Where store addresses go; the URL opener by default (tests record them).
  using StoreOpener = std::function<void(const std::string& address)>;
  static void SetStoreOpener(StoreOpener opener);

 private:
  engine::Routine CheckingCrossPromoURL(std::string url, std::string token);
  engine::Routine DownloadingPromoAsset(std::string url, int index);
  void ReadResponses(const std::string& text, bool isSavedCopy);
  void PreloadingImage(int index);
  const CrossPromoData* EntryAt(int index) const;
  void SendBeacon(const std::string& url);

  std::optional<std::vector<CrossPromoResponse>> cpResponses;
  std::vector<CrossPromoData> cpData;
  int crossPromoIndex = 0;
  engine::RoutineHandle checkingRoutine;
  CrossPromoData defaultData;
  std::unique_ptr<std::array<char, DOWNLOAD_BUFFER_BYTES>> buffer_;
  std::vector<std::unique_ptr<platform::http::Request>> beacons_;
  struct InstalledHooks {
    bool loadDefault = false, checkLink = false, updateButton = false;
  } installed_;
};

// The button that plays an entry's sprite sheet at 20 frames a second.
class CrossPromoButton : public engine::Component {
 public:
  static constexpr int NATIVE_AD_INDEX = -2;
  static constexpr float CROSS_PROMO_FRAME_TIME = 0.05f;  // seconds per frame

  // ---- Set in content
  engine::Ref<engine::Text> GameName;
  engine::Ref<engine::RawImage> image;
  engine::Ref<engine::Animator> animator;           // may be none; triggers "show" and "hide"
  engine::Ref<engine::GameObject> normalPanel;
  engine::Ref<engine::GameObject> nativeAdPanel;    // hidden whenever a promotion shows
  engine::Ref<engine::GameObject> replacementObject;  // shown instead when there is nothing

  void SetContent(int index);
  void Hide();
  void OnButtonPressed();
  void Update() override;
  // Advances the animation by seconds (Update passes the frame's duration).
  void Advance(float seconds);

  int Index() const { return index; }
  int Frame() const { return crossPromoFrame; }
  int Rows() const { return crossPromoRow; }
  int Cols() const { return crossPromoCol; }
  bool HasContent() const { return hasContent; }
  // The shown cell as the texture's scale (x, y) and offset (z, w).
  engine::Vector4 TextureST() const { return textureST_; }

 private:
  void ShowFrame(int frame);

  int index = NATIVE_AD_INDEX;
  engine::Vector2 crossPromoScale{1, 1};
  int crossPromoRow = 0;
  int crossPromoCol = 0;
  float crossPromoTime = 0;
  int crossPromoFrame = 0;
  bool hasContent = false;
  engine::Vector4 textureST_{1, 1, 0, 0};
};

}  // namespace Plimsa::SDK
