// The harnesses of the online services' readers and of the replay file: each
// hands the bytes to the call the game makes on such an answer or file, and
// checks the promises that reader makes about what it accepted.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/replay_file.h"
#include "engine/core/core.h"
#include "engine/gfx/gfx.h"
#include "platform/fs/fs.h"
#include "platform/kv/kv.h"
#include "platform/sdk/sdk.h"
#include "src/core/utils/offline_data.h"
#include "src/core/utils/utils.h"
#include "src/services/backend/backend.h"
#include "src/services/crosspromo/crosspromo.h"
#include "src/services/social/social.h"
#include "src/services/version/version.h"
#include "tests/fuzz/harness/harness.h"

namespace fuzz {

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

// The bytes as a file of the persistent data folder; its path.
std::string WriteDataFile(const std::string& name, std::string_view bytes) {
  std::filesystem::path path = std::filesystem::path(platform::fs::PersistentDataPath()) / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Broken("cannot write the input file");
  return path.string();
}

// A cached picture of 512 x 256 pixels, as a decoded sprite sheet is.
Plimsa::SDK::PromoTexture SheetPicture() {
  static Plimsa::SDK::PromoTexture picture = [] {
    auto image = std::make_shared<engine::gfx::Image>();
    image->width = 512;
    image->height = 256;
    image->pixels.assign(std::size_t{512} * 256 * 4, 0xff);
    return Plimsa::SDK::PromoTexture(std::move(image));
  }();
  return picture;
}

// The entry's grid as the buttons read it: finite, positive, no zero cell.
void CheckGrid(const Plimsa::SDK::CrossPromoData& entry) {
  if (entry.cellSize <= 0) Broken("a cross-promotion entry has a cell of zero or less");
  if (!(entry.gridSize.x >= 0) || !(entry.gridSize.y >= 0)) Broken("a cross-promotion grid is not a size");
}

// The game's social component: the messenger reads its stored claims.
Plimsa::Messenger& TheMessenger() {
  static Plimsa::Messenger* messenger = engine::GameObject::Create("Social")->AddComponent<Plimsa::Messenger>();
  return *messenger;
}

}  // namespace

// The answer of "player/promo/fetch/v2", also kept as the saved copy the
// game falls back on; each entry is then sized against a cached picture.
Verdict CrossPromoAnswer(std::string_view bytes) {
  using Plimsa::SDK::CrossPromo;
  std::string fault;
  auto list = CrossPromo::ParseResponses(std::string(bytes), fault);
  if (!list) {
    if (fault.empty()) Broken("a refused cross-promotion list names no fault");
    return Verdict::Refused;
  }
  for (const Plimsa::SDK::CrossPromoResponse& response : *list) {
    Plimsa::SDK::CrossPromoData entry;
    entry.response = response;
    entry.texture = SheetPicture();
    Plimsa::SDK::UpdateCrossPromoImageInfo(entry);
    CheckGrid(entry);
    Plimsa::SDK::StoreAddressFor(response);
  }
  // What the game keeps is the answer's text; a list written again must read the same.
  std::string again;
  auto reread = CrossPromo::ParseResponses(nlohmann::json(*list).dump(), again);
  if (!reread || nlohmann::json(*reread) != nlohmann::json(*list)) Broken("a cross-promotion list reads back different");
  return Verdict::Accepted;
}

// A cached sprite sheet ("CrossPromoData/data.bin"), decoded and divided
// into its cells as a button shows it.
Verdict CrossPromoCache(std::string_view bytes) {
  auto span = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::optional<engine::gfx::Image> image = engine::gfx::DecodeImage(span, "data.bin");
  if (!image || image->Empty()) return Verdict::Refused;
  if (image->pixels.size() != std::size_t(image->width) * std::size_t(image->height) * 4)
    Broken("a decoded picture's pixels do not fit its size");
  Plimsa::SDK::CrossPromoData entry;
  entry.response = Plimsa::SDK::CrossPromoResponse{};
  entry.response->resolution = "256x256";
  entry.texture = std::make_shared<const engine::gfx::Image>(std::move(*image));
  Plimsa::SDK::UpdateCrossPromoImageInfo(entry);
  CheckGrid(entry);
  return Verdict::Accepted;
}

// The Graph's answers: the player ("me?fields=...") and the friends.
Verdict GraphAnswer(std::string_view bytes) {
  const std::string text(bytes);
  bool accepted = false;
  try {
    Plimsa::UserProfilePtr user = Plimsa::ReadGraphUser(text);
    if (!user) Broken("a Graph user read as nobody");
    accepted = true;
  } catch (const std::exception&) {
  }
  std::string error;
  Plimsa::FriendsList friends = Plimsa::ReadGraphFriends(text, error);
  std::set<std::string> ids;
  for (const Plimsa::UserProfilePtr& f : friends)
    if (!f || !ids.insert(f->Id()).second) Broken("a friends list holds a friend twice");
  if (error.empty()) accepted = true;
  return accepted ? Verdict::Accepted : Verdict::Refused;
}

// The back-end's answer to a login (the token the store then keeps).
Verdict SocialLogin(std::string_view bytes) {
  std::optional<platform::sdk::SocialAccessToken> token =
      platform::sdk::Social::ReadLoginAnswer(std::string(bytes), "picked-user");
  return token ? Verdict::Accepted : Verdict::Refused;
}

// The stored login: the token, user id, expiry and permissions, one a line,
// as the store holds them, read back as the SDK does at every request.
Verdict SocialTokenStore(std::string_view bytes) {
  // The store's keys of the social SDK (platform/sdk/social.cpp).
  static const char* const KEYS[] = {"Social.AccessToken", "Social.UserId", "Social.ExpiresAt", "Social.Permissions"};
  platform::kv::KeyValueStore& store = platform::kv::Default();
  std::size_t start = 0;
  for (const char* key : KEYS) {
    std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    if (start <= bytes.size()) store.SetString(key, std::string(bytes.substr(start, end - start)));
    else store.DeleteKey(key);
    start = end + 1;
  }
  std::optional<platform::sdk::SocialAccessToken> token = platform::sdk::Social::CurrentAccessToken();
  if (token && token->token.empty()) Broken("an empty stored token reads as a login");
  return token ? Verdict::Accepted : Verdict::Refused;
}

// The answer of "player/messages": the gifts offered in the inbox.
Verdict MessageList(std::string_view bytes) {
  Plimsa::Messenger::MessageList list = Plimsa::Messenger::ReadMessageList(std::string(bytes), Plimsa::Messenger::GIFT, {});
  std::set<std::string> ids;
  for (const Plimsa::MessageInfo& m : list.messages) {
    if (m.messageId.empty() || !ids.insert(m.messageId).second) Broken("a message list holds an id twice or none");
    if (m.messageType != Plimsa::Messenger::GIFT) Broken("a message list holds another type");
  }
  return list.messages.empty() ? Verdict::Refused : Verdict::Accepted;
}

// The stored gift claims (those sent and not yet confirmed), read as the
// inbox refresh and a claim read them.
Verdict GiftClaims(std::string_view bytes) {
  Plimsa::Messenger& messenger = TheMessenger();
  OfflineData::SetString(Plimsa::Messenger::PENDING_CLAIMS_KEY, bytes);
  OfflineData::SetString(Plimsa::Messenger::GRANTED_KEY, bytes);
  std::vector<std::string> pending = messenger.PendingClaims();
  for (const std::string& id : pending)
    if (!messenger.WasGranted(id)) Broken("a stored claim is not found in the same list");
  return pending.empty() ? Verdict::Refused : Verdict::Accepted;
}

// The answer of "rc/build", then the comparison with the running build.
Verdict VersionAnswer(std::string_view bytes) {
  std::string error;
  std::optional<Plimsa::SDK::ResponseData> answer = Plimsa::SDK::ReadResponseData(bytes, error);
  if (!answer) return Verdict::Refused;
  std::optional<bool> newer = Plimsa::SDK::NewVersionChecker::IsNewerBuild("45", answer->message);
  if (!newer) return Verdict::Refused;
  std::optional<bool> older = Plimsa::SDK::NewVersionChecker::IsNewerBuild(answer->message, "45");
  if (!older || (*newer && *older)) Broken("each build reads newer than the other");
  return Verdict::Accepted;
}

// A message of the push service (a file of the push inbox), delivered to
// the game's handler, which hands its body to the messenger.
Verdict PushMessage(std::string_view bytes) {
  platform::sdk::PushMessaging::Reset();
  std::filesystem::path inbox(platform::sdk::PushMessaging::InboxPath());
  std::error_code ec;
  std::filesystem::remove_all(inbox, ec);
  std::filesystem::create_directories(inbox, ec);
  {
    std::ofstream out(inbox / "message.json", std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  int delivered = 0;
  platform::sdk::PushMessaging::AddMessageReceivedHandler([&delivered](const platform::sdk::PushMessage& message) {
    ++delivered;
    if (message.notification) TheMessenger().OnMessageNotify(message.notification->body);
  });
  platform::sdk::PushMessaging::Poll();
  platform::sdk::PushMessaging::Reset();
  if (delivered > 1) Broken("one inbox file was delivered more than once");
  if (delivered == 1 && std::filesystem::exists(inbox / "message.json")) Broken("a delivered inbox file stays");
  return delivered == 1 ? Verdict::Accepted : Verdict::Refused;
}

// A replay file (--replay FILE).
Verdict ReplayFile(std::string_view bytes) {
  app::Recording recording;
  std::string fault = app::ReadRecording(WriteDataFile("fuzz.replay", bytes), recording);
  if (!fault.empty()) return Verdict::Refused;
  if (recording.hashes.size() != recording.dt.size()) Broken("a replay reads with frames and hashes apart");
  return Verdict::Accepted;
}

}  // namespace fuzz
