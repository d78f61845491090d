/*
 * Fetches the list of promoted games, caches its pictures on disk and feeds them in turn to the
 * cross-promotion button, reporting impressions and taps. Boot starts LoadDefaultData and
 * CheckCrossPromoLink through hooks set in Awake; the fetch then fills cpData one entry at a time,
 * falling back to the last saved list. UpdateButton may run while that goes on, so it skips
 * entries that have no picture yet. Index -1 stands for the bundled default entry throughout, and
 * other indices are positions in cpData, which also name the cache files.
 */
#include <cstdio>
#include <filesystem>
#include <span>
#include <system_error>

#include "platform/fs/fs.h"
#include "platform/sdk/sdk.h"
#include "src/core/boot/boot.h"
#include "src/core/utils/json_helper.h"
#include "src/core/utils/utils.h"
#include "src/services/backend/backend.h"
#include "src/services/crosspromo/crosspromo.h"
#include "src/services/crosspromo/store_link.h"
#include "src/services/tracking/tracking.h"
#include "src/ui/screens/screens.h"

namespace Plimsa::SDK {

namespace {

// Decodes picture bytes; none (and one line naming what) when they are not a picture.
PromoTexture Decode(const std::string& bytes, const std::string& what) {
  auto span = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::optional<engine::gfx::Image> image = engine::gfx::DecodeImage(span, what);
  // A picture without pixels counts as undecodable, so callers need to test only for null.
  if (!image || image->Empty()) {
    Logger::Important("cannot decode the picture " + what, CrossPromo::PARSE_TAG);
    return nullptr;
  }
  return std::make_shared<const engine::gfx::Image>(std::move(*image));
}

// A null texture replaces the old one but leaves textureSize alone; code that shows an entry must
// therefore check the texture, not the size.
void SetTexture(CrossPromoData& data, PromoTexture texture) {
  data.texture = std::move(texture);
  if (data.texture) data.textureSize = {float(data.texture->width), float(data.texture->height)};
}

}  // namespace

// Needs both the picture and the response, and returns without changes if either is missing. For a
// 512 by 256 picture with resolution "128x128", the cell is 128 and the grid 4 by 2.
void UpdateCrossPromoImageInfo(CrossPromoData& data) {
  if (!data.texture || !data.response) return;
  data.textureSize = {float(data.texture->width), float(data.texture->height)};
  const std::string& resolution = data.response->resolution;
  if (!resolution.empty()) {
    // Only the part before the 'x' counts. Without an 'x', find returns npos and the whole text is
    // taken as the width.
    std::string width = resolution.substr(0, resolution.find('x'));
    int cell = 0;
    std::size_t used = 0;
    try {
      // stoi stops at the first character that is not a digit, so the count of characters used is
      // compared with the length below: "12px" gives "12p", uses 2 of 3 and is refused, leaving
      // cellSize as it was.
      cell = std::stoi(width, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // A cell of zero or less would divide the picture into nothing.
    if (used == width.size() && used > 0 && cell > 0) data.cellSize = cell;
  }
  data.gridSize = data.textureSize / float(data.cellSize);
}

// Creates the directory on each call, so callers can write to it straight away. A failure is only
// logged and the path is still returned; the file operations that follow then fail and are handled
// where they happen.
std::string CrossPromo::GetDirectoryPath() {
  std::string path = (std::filesystem::path(platform::fs::PersistentDataPath()) / PROMO_DIR).string();
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) Logger::Error("cannot create " + path + ": " + ec.message(), TAG);
  return path;
}

std::string CrossPromo::CacheFilePath(int index) {
  // The first position has no number in its name: index 0 gives the bare name plus extension,
  // index 2 puts "2" between them.
  std::string name = std::string(PROMO_DATA_NAME) + (index <= 0 ? "" : std::to_string(index)) + PROMO_DATA_EXT;
  return (std::filesystem::path(GetDirectoryPath()) / name).string();
}

void CrossPromo::Awake() {
  SingletonPersistent::Awake();
  // A second object that is not the instance installs nothing, so its OnDestroy has no hooks to
  // take down.
  if (Instance() != this) return;
  // A hook set beforehand (a test's script) stays; only ours is taken down again.
  BootHooks& hooks = Boot::Hooks();
  if (!hooks.crossPromoLoadDefaultData) {
    // The hooks look the instance up when called instead of capturing this, so a call finds either
    // the current instance or none.
    hooks.crossPromoLoadDefaultData = [] {
      if (CrossPromo* promo = Instance()) return promo->LoadDefaultData();
      return engine::Routine();
    };
    installed_.loadDefault = true;
  }
  if (!hooks.crossPromoCheckLink) {
    hooks.crossPromoCheckLink = [](const GameInfo& info) {
      if (CrossPromo* promo = Instance()) promo->CheckCrossPromoLink(info);
    };
    installed_.checkLink = true;
  }
  if (!ScreenHooks::Get().updateCrossPromoButton) {
    ScreenHooks::Get().updateCrossPromoButton = [](engine::GameObject* object) {
      CrossPromo* promo = Instance();
      CrossPromoButton* button = object ? object->GetComponent<CrossPromoButton>() : nullptr;
      if (promo && button) promo->UpdateButton(*button);
    };
    installed_.updateButton = true;
  }
}

// Clears just the hooks whose flags Awake raised, so hooks set by others survive this object.
void CrossPromo::OnDestroy() {
  if (installed_.loadDefault) Boot::Hooks().crossPromoLoadDefaultData = {};
  if (installed_.checkLink) Boot::Hooks().crossPromoCheckLink = {};
  if (installed_.updateButton) ScreenHooks::Get().updateCrossPromoButton = {};
  installed_ = {};
}

void CrossPromo::Update() {
  // Releases finished beacons once per frame; their outcome is not looked at.
  std::erase_if(beacons_, [](const auto& request) { return request->IsDone(); });
}

// ---- Default entry ------------------------------------------------------------------------

engine::Routine CrossPromo::LoadDefaultData() {
  // Text, picture and grid come in this order because UpdateCrossPromoImageInfo needs the first
  // two. The NextFrame waits spread the parsing and decoding over several frames.
  co_await Utils::GetStreamingAssetText(DEFAULT_DATA_PATH, [this](const std::string& text) {
    if (text.empty()) return;
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    try {
      // A discarded parse is not an object either, so broken JSON and JSON of the wrong kind take
      // the same path to the log.
      if (!parsed.is_object()) throw std::runtime_error("not a JSON object");
      defaultData.response = parsed.get<CrossPromoResponse>();
    } catch (const std::exception& e) {
      Logger::Important(std::string(DEFAULT_DATA_PATH) + ": " + e.what(), PARSE_TAG);
    }
  });
  co_await engine::NextFrame{};
  co_await Utils::GetStreamingAssetData(DEFAULT_IMAGE_PATH, [this](const std::string& bytes) {
    if (!bytes.empty()) SetTexture(defaultData, Decode(bytes, DEFAULT_IMAGE_PATH));
  });
  co_await engine::NextFrame{};
  UpdateCrossPromoImageInfo(defaultData);
}

// ---- Fetch ----------------------------------------------------------------------------

void CrossPromo::CheckCrossPromoLink(const GameInfo& gameInfo) {
  // One fetch at a time: a running one is still filling cpData and using the shared download
  // buffer.
  if (checkingRoutine.IsRunning()) return;
  // The address and token are handed over as strings of the routine's own, so gameInfo need not
  // outlive this call.
  checkingRoutine = StartRoutine(CheckingCrossPromoURL(gameInfo.DecodedApiURL() + PROMO_API, gameInfo.plimsaToken_android));
}

// All or nothing: a single entry that does not convert makes the whole list fail, with the reason
// in fault. An empty array is a valid list.
std::optional<std::vector<CrossPromoResponse>> CrossPromo::ParseResponses(const std::string& text, std::string& fault) {
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) {
    fault = "the cross-promotion list is not a JSON array";
    return std::nullopt;
  }
  try {
    return parsed.get<std::vector<CrossPromoResponse>>();
  } catch (const std::exception& e) {
    fault = std::string("a cross-promotion entry does not fit: ") + e.what();
  }
  return std::nullopt;
}

// Sets cpResponses from the text, or leaves it empty and logs the fault. The caller tells a fresh
// answer from the saved copy, because only a faulty saved copy is erased from the store.
void CrossPromo::ReadResponses(const std::string& text, bool isSavedCopy) {
  std::string fault;
  cpResponses = ParseResponses(text, fault);
  if (cpResponses) return;
  Logger::Important(fault + " (" + (isSavedCopy ? "saved copy of " : "") + PROMO_API + ")", PARSE_TAG);
  cpResponses.reset();
  // A bad answer must not cost the good saved list; a bad saved list goes.
  if (isSavedCopy) OfflineData::ClearKey(PROMO_SAVE);
}

engine::Routine CrossPromo::CheckingCrossPromoURL(std::string url, std::string token) {
  // Emptied first, so that an empty cpResponses after the request means that no usable list
  // arrived, whether from being offline, a failure, another status or a bad answer.
  cpResponses.reset();
  if (!PlimsaSDK::IsInternetConnected()) {
    Logger::Info("offline: the saved cross-promotion list is used", TAG);
  } else {
    CrossPromoRequest body{DeviceInfo::Instance().PLUID(), DeviceInfo::Instance().Platform(),
                           platform::sdk::Device::ApplicationIdentifier()};
    platform::http::Request request =
        GetRequest(url, "POST", token, GetBodyRawFromSerializeClass(body), REQUEST_TIMEOUT_SECONDS);
    SendRequest(request);
    co_await UntilDone(request);
    switch (ClassifyRequest(request)) {
      case RequestOutcome::Failure:
        Logger::Error("Error: " + request.Error() + " (" + std::string(PROMO_API) + ")", TAG);
        break;
      case RequestOutcome::Success:
        ReadResponses(request.Text(), false);
        // Saved only after it parsed, so the store keeps the last good list. An empty array also
        // counts as good: it replaces the saved list and the fallback below is not used.
        if (cpResponses) OfflineData::SetString(PROMO_SAVE, request.Text());
        break;
      case RequestOutcome::OtherStatus:
        break;
    }
  }
  if (!cpResponses) {
    std::string saved = OfflineData::GetString(PROMO_SAVE, "");
    if (!saved.empty()) ReadResponses(saved, true);
  }
  // The old entries go only now, after the wait, so the button keeps its pictures while the
  // request runs. The index restarts because it pointed into the old list.
  for (CrossPromoData& data : cpData) data.Dispose();
  cpData.clear();
  crossPromoIndex = 0;
  if (cpResponses) {
    // Installed games are removed before positions are given out. If the first of three games is
    // installed, the second becomes position 0 and uses the first cache file.
    std::erase_if(*cpResponses, [](const CrossPromoResponse& r) { return PlimsaSDK::IsAppInstalled(r.bundleId); });
    // A copy: a later fetch may replace the list while this one waits.
    std::vector<CrossPromoResponse> games = *cpResponses;
    for (std::size_t i = 0; i < games.size(); ++i) {
      const int position = static_cast<int>(i);
      CrossPromoData entry;
      entry.response = games[i];
      // The entry is added before its picture is there; until PreloadingImage sets one,
      // UpdateButton passes over it.
      cpData.push_back(std::move(entry));
      if (!games[i].imageLink.empty()) {
        // Allocated at the first picture link, reused for the downloads that follow one after
        // another, and released after the loop.
        if (!buffer_) buffer_ = std::make_unique<std::array<char, DOWNLOAD_BUFFER_BYTES>>();
        co_await DownloadingPromoAsset(games[i].imageLink, position);
        co_await engine::NextFrame{};
      }
      // Runs after a failed download too, and for entries without a link: whatever picture the
      // cache holds for this position is used.
      PreloadingImage(position);
      co_await engine::NextFrame{};
    }
  }
  buffer_.reset();
}

// Expects the caller to have allocated buffer_, which must stay in place until the request is
// done. Each failure removes the staged file and leaves the cached picture untouched.
engine::Routine CrossPromo::DownloadingPromoAsset(std::string url, int index) {
  const std::string target = CacheFilePath(index);
  // The download lands beside the cache file; only a whole picture replaces it.
  const std::string staged = target + ".download";
  platform::http::Request request("GET", url);
  request.SetTimeoutSeconds(DOWNLOAD_TIMEOUT_SECONDS);
  request.StreamToFile(staged, std::span<char>(buffer_->data(), buffer_->size()));
  SendRequest(request);
  co_await UntilDone(request);
  std::error_code ec;
  if (request.GetResult() != platform::http::Result::Success || request.ResponseCode() != 200) {
    // A status such as 204 can arrive without an error text, so the log line then names the status
    // instead.
    std::string why = request.Error().empty() ? "status " + std::to_string(request.ResponseCode()) : request.Error();
    Logger::Error(why + " (" + platform::http::UrlForLog(url) + "); the cached picture stays", TAG);
    std::filesystem::remove(staged, ec);
    co_return;
  }
  std::optional<std::string> bytes = Utils::LoadDataFile(staged);
  // Decoded here only as a check; the picture that is shown is decoded again from the cache by
  // PreloadingImage.
  if (!bytes || !Decode(*bytes, platform::http::UrlForLog(url))) {
    Logger::Error("the picture at " + platform::http::UrlForLog(url) + " is not a PNG or JPEG; the cached picture stays",
                  TAG);
    std::filesystem::remove(staged, ec);
    co_return;
  }
  // Both names are in the same directory, so this is a plain rename that replaces an existing file
  // of the target name.
  std::filesystem::rename(staged, target, ec);
  if (ec) {
    Logger::Error("cannot replace " + target + ": " + ec.message(), TAG);
    std::filesystem::remove(staged, ec);
  }
}

void CrossPromo::PreloadingImage(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= cpData.size()) return;
  const std::string path = CacheFilePath(index);
  std::error_code ec;
  // A missing file is normal, for example when the first download failed, so it is not logged.
  if (!std::filesystem::exists(path, ec)) return;
  std::optional<std::string> bytes = Utils::LoadDataFile(path);
  if (!bytes) {
    Logger::Important("cannot read " + path, PARSE_TAG);
    return;
  }
  CrossPromoData& entry = cpData[static_cast<std::size_t>(index)];
  // If decoding fails the texture becomes null, the next call returns early, and the entry is
  // skipped when the button picks one.
  SetTexture(entry, Decode(*bytes, path));
  UpdateCrossPromoImageInfo(entry);
}

// ---- Selection ------------------------------------------------------------------------

bool CrossPromo::HasDefaultCrossPromo() const { return defaultData.texture && defaultData.response; }

// Strict where EntryAt is lenient: -1 and positions past the end give false instead of the default
// or the nearest entry.
bool CrossPromo::HasTexture(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < cpData.size() && cpData[static_cast<std::size_t>(index)].texture;
}

// Other indices are clamped into the list: with three entries, 7 gives the last and -5 the first.
// The pointer is into cpData, so it must not be kept across a wait, during which a fetch may clear
// or grow the list.
const CrossPromoData* CrossPromo::EntryAt(int index) const {
  if (index == -1) return &defaultData;
  if (cpData.empty()) return nullptr;
  const int last = static_cast<int>(cpData.size()) - 1;
  return &cpData[static_cast<std::size_t>(std::clamp(index, 0, last))];
}

PromoTexture CrossPromo::GetTexture(int index) const {
  const CrossPromoData* entry = EntryAt(index);
  return entry ? entry->texture : nullptr;
}

// A zero grid means there is no such entry; callers that divide by it must check.
engine::Vector2 CrossPromo::GetGridSize(int index) const {
  const CrossPromoData* entry = EntryAt(index);
  return entry ? entry->gridSize : engine::Vector2{0, 0};
}

std::string CrossPromo::GetGameName(int index) const {
  const CrossPromoData* entry = EntryAt(index);
  return entry && entry->response ? entry->response->name : std::string();
}

// Takes turns: shows the next entry that has a picture and moves the index past it for the
// following call. With none ready it shows the default entry, and without that it hides the
// button.
void CrossPromo::UpdateButton(CrossPromoButton& button) {
  const int n = static_cast<int>(cpData.size());
  if (n >= 1) {
    // Brings any index into 0 to n - 1, negative ones included, since % keeps the sign in C++:
    // with n = 3, -1 becomes 2 and 4 becomes 1.
    const int start = ((crossPromoIndex % n) + n) % n;
    crossPromoIndex = start;
    while (!HasTexture(crossPromoIndex)) {
      crossPromoIndex = (crossPromoIndex + 1) % n;
      // A full round without a picture ends the search back at the start, where the test below
      // fails and the default is used.
      if (crossPromoIndex == start) break;
    }
    if (HasTexture(crossPromoIndex)) {
      SendImpressionEvent(crossPromoIndex);
      button.SetContent(crossPromoIndex);
      crossPromoIndex = (crossPromoIndex + 1) % n;
      return;
    }
  }
  if (HasDefaultCrossPromo()) button.SetContent(-1);
  else button.Hide();
}

// ---- Reports and the store ---------------------------------------------------------------

void CrossPromo::SendImpressionEvent(int index) {
  // The default entry is not reported. The check for an empty list also matters because EntryAt
  // would return null and be dereferenced on the next line.
  if (index == -1 || cpData.empty()) return;
  const CrossPromoResponse& game = *EntryAt(index)->response;
  platform::sdk::Attribution::LogEvent(IMPRESSION_EVENT, game.campaignId);
  TrackingManager::Instance()->SendCrossPromoEvent(IMPRESSION_EVENT, game.campaignId, "");
  // The beacon goes out only while a list is held; a new fetch empties cpResponses first, while
  // the old entries can still be on show.
  if (cpResponses) SendBeacon(game.impressionLink);
}

void CrossPromo::SendClickEvent(int index) {
  if (index == -1 || cpData.empty()) return;
  const CrossPromoResponse& game = *EntryAt(index)->response;
  platform::sdk::Attribution::LogEvent(CLICK_EVENT, game.campaignId);
  TrackingManager::Instance()->SendCrossPromoEvent(CLICK_EVENT, game.campaignId, "");
  if (cpResponses) SendBeacon(game.clickedLink);
}

void CrossPromo::SendBeacon(const std::string& url) {
  if (url.empty()) return;
  // Kept until done: a request released at once would be stopped before it left.
  auto request = std::make_unique<platform::http::Request>("GET", url);
  request->SetTimeoutSeconds(REQUEST_TIMEOUT_SECONDS);
  SendRequest(*request);
  // The request sits behind a unique_ptr, so its address stays the same when the vector grows or
  // Update removes others.
  beacons_.push_back(std::move(request));
}

void CrossPromo::OnCrossPromoTap(int index) {
  // The click is reported before the store opens. A tap on the default entry (-1) reports nothing
  // but still opens its store page.
  SendClickEvent(index);
  const CrossPromoData* entry = EntryAt(index);
  if (!entry || !entry->response) return;
  OpenStoreAddress(StoreAddressFor(*entry->response));
}

std::string StoreAddressFor(const CrossPromoResponse& response) {
  if (response.campaignId.empty()) return "market://details?id=" + response.bundleId;
  return "market://details?id=" + response.bundleId + "&referrer=campaign_id%253D" + response.campaignId;
}

void CrossPromo::SetStoreOpener(StoreOpener opener) { SetStoreAddressOpener(std::move(opener)); }

DW_REGISTER_COMPONENT(CrossPromo, "CrossPromo") {}

}  // namespace Plimsa::SDK
