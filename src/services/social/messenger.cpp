/*
 * Sends messages between players and turns received gifts into currency, one heart for each gift
 * first granted. A refresh sends the pending claims again, then fetches the list and leaves out
 * gifts already pending or granted. A claim is stored as pending before its request goes out, and
 * leaves that list once the back-end accepts it or refuses it with 403 or 404. The granted list
 * keeps a repeated answer from paying twice. Both id lists live in OfflineData and are read anew
 * for each check, while the gift list, the count and the request flags are held in memory.
 */
#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "platform/sdk/sdk.h"
#include "src/services/backend/backend.h"
#include "src/services/social/player_requests.h"
#include "src/services/social/social.h"

namespace Plimsa {

using nlohmann::json;
using SDK::ClassifyRequest;
using SDK::RequestOutcome;

namespace {

constexpr const char* TAG = "[Plimsa]";

// Parses without exceptions: broken JSON becomes a discarded value, which fails the array test and
// reads as empty like any other wrong type. Entries that are not strings are dropped, so ["a", 7,
// "b"] gives a and b.
std::vector<std::string> ReadIds(const char* key) {
  std::vector<std::string> ids;
  json stored = json::parse(OfflineData::GetString(key, "[]"), nullptr, false);
  if (!stored.is_array()) {
    Logger::Error(std::string("the stored ") + key + " is not a list of ids; read as empty", "[Social]");
    return ids;
  }
  for (const json& id : stored)
    if (id.is_string()) ids.push_back(id.get<std::string>());
  return ids;
}

void WriteIds(const char* key, const std::vector<std::string>& ids) { OfflineData::SetString(key, json(ids).dump()); }

bool Contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Counts a request of this component while it lives.
struct UnderWay {
  explicit UnderWay(std::shared_ptr<int> count) : count_(std::move(count)) { ++*count_; }
  ~UnderWay() { --*count_; }
  // A copy would lower the count a second time for a single raise.
  UnderWay(const UnderWay&) = delete;
  UnderWay& operator=(const UnderWay&) = delete;
  // Shared with the messenger, so a coroutine frame destroyed after it still has a counter to
  // lower.
  std::shared_ptr<int> count_;
};

}  // namespace

void Messenger::SendMessage(const std::string& fromID, const std::string& toID, const std::string& text,
                            const std::string& message, const std::string& messageType) {
  if (!gameInfo) return;
  SendMessageFormRequest body{platform::sdk::Device::ApplicationIdentifier(), fromID, toID, message, messageType, text};
  StartRoutine(SendingMessage(std::move(body), social_detail::AccessToken()));
}

// Takes its arguments by value: they have to live in the coroutine frame across co_await, when the
// caller's strings may be gone. A failure is logged and the message is not sent again.
engine::Routine Messenger::SendingMessage(SendMessageFormRequest body, std::string token) {
  UnderWay underWay(requestsUnderWay_);
  platform::http::Request request = social_detail::PlayerRequest(
      *gameInfo, SEND_MESSAGE_API, SDK::GetBodyRawFromSerializeClass(body), token, TIMEOUT_SECONDS);
  SDK::SendRequest(request);
  co_await SDK::UntilDone(request);
  if (ClassifyRequest(request) == RequestOutcome::Failure)
    Logger::Error(std::string("[SendingMessage] Error") + SEND_MESSAGE_API + ": " + social_detail::ErrorText(request), TAG);
}

// Stores the claim as pending before sending it, so that if the game ends before the answer, the
// next refresh can send it again. An id already granted is not added to pending, but its request
// still goes out.
void Messenger::MarkRead(const std::string& messageId) {
  if (!gameInfo || messageId.empty()) return;
  std::vector<std::string> pending = ReadIds(PENDING_CLAIMS_KEY);
  if (!Contains(pending, messageId) && !WasGranted(messageId)) {
    pending.push_back(messageId);
    SetPending(pending);
  }
  // Taken off the list before the answer, so the gift is not offered while its claim is on the
  // way. The count drops later, when the grant is made.
  std::erase_if(messages_, [&messageId](const MessageInfo& m) { return m.messageId == messageId; });
  if (marking_.contains(messageId)) return;  // its answer is awaited already
  // Holds back a second request for this id until MarkingRead has its answer.
  marking_.insert(messageId);
  StartRoutine(MarkingRead(messageId, social_detail::AccessToken()));
}

engine::Routine Messenger::MarkingRead(std::string messageId, std::string token) {
  UnderWay underWay(requestsUnderWay_);
  MarkMessageFormRequest body{platform::sdk::Device::ApplicationIdentifier(), messageId};
  platform::http::Request request = social_detail::PlayerRequest(
      *gameInfo, MARK_MESSAGE_API, SDK::GetBodyRawFromSerializeClass(body), token, TIMEOUT_SECONDS);
  SDK::SendRequest(request);
  co_await SDK::UntilDone(request);
  // Erased whatever the outcome, so a claim that stays pending can be sent again.
  marking_.erase(messageId);
  long status = request.ResponseCode();
  switch (ClassifyRequest(request)) {
    case RequestOutcome::Success: {
      // Also an answer to a repeated claim whose first answer was lost: the
      // granted list decides whether this grant is the first.
      bool first = !WasGranted(messageId);
      // Granted before it leaves pending: a crash between the two leaves the id in both lists, and
      // the repeated claim then finds it granted and adds no second heart. In the reverse order
      // the crash would drop the claim without a grant.
      if (first) Grant(messageId);
      // Read again after the wait, since other claims may have changed the stored list meanwhile.
      std::vector<std::string> pending = ReadIds(PENDING_CLAIMS_KEY);
      std::erase(pending, messageId);
      SetPending(pending);
      areMessagesFetched_ = false;
      if (first) SetGiftCount(giftCount_ - 1);
      break;
    }
    case RequestOutcome::Failure:
      Logger::Error(std::string("[MarkReadMessage] Error") + MARK_MESSAGE_API + ": " + social_detail::ErrorText(request), TAG);
      if (status == 403 || status == 404) {
        // The back-end will never take this claim (not the player's, or gone).
        std::vector<std::string> pending = ReadIds(PENDING_CLAIMS_KEY);
        std::erase(pending, messageId);
        SetPending(pending);
      }
      // Otherwise the claim stays and is sent again at the next inbox refresh.
      break;
    case RequestOutcome::OtherStatus:
      break;
  }
}

// Answers at once when the list in memory is current. A call made during a fetch, or without
// gameInfo, returns without calling callbackDone.
void Messenger::FetchGifts(const std::string& facebookId, std::function<void(bool)> callbackDone) {
  if (areMessagesFetched_) {
    if (callbackDone) callbackDone(true);
    return;
  }
  if (*isFetchingMessages_ || !gameInfo) return;
  // Claims left from an earlier failure or an earlier run go out first. Those in marking_ still
  // await an answer and are passed over.
  for (const std::string& id : ReadIds(PENDING_CLAIMS_KEY))
    if (!marking_.contains(id)) MarkRead(id);
  StartRoutine(FetchingMessages(facebookId, GIFT, std::move(callbackDone), social_detail::AccessToken()));
}

engine::Routine Messenger::FetchingMessages(std::string facebookId, std::string messageType,
                                            std::function<void(bool)> callbackDone, std::string token) {
  // FetchGifts tests this flag but does not set it, so it is tested again before it is taken. The
  // guard below is built after this exit, so a routine that leaves here does not clear the flag of
  // the one still fetching.
  if (*isFetchingMessages_) co_return;
  *isFetchingMessages_ = true;
  SDK::ClearOnExit clear(isFetchingMessages_);
  UnderWay underWay(requestsUnderWay_);
  MessageFormRequest body{platform::sdk::Device::ApplicationIdentifier(), facebookId, messageType};
  platform::http::Request request = social_detail::PlayerRequest(
      *gameInfo, GET_MESSAGES_API, SDK::GetBodyRawFromSerializeClass(body), token, TIMEOUT_SECONDS);
  SDK::SendRequest(request);
  co_await SDK::UntilDone(request);
  switch (ClassifyRequest(request)) {
    case RequestOutcome::Failure:
      Logger::Error(std::string("[FetchingMessages] Error") + GET_MESSAGES_API + ": " + social_detail::ErrorText(request), TAG);
      if (callbackDone) callbackDone(false);
      break;
    case RequestOutcome::Success: {
      json answer = json::parse(request.Text(), nullptr, false);
      // Tested here because ReadMessageList returns an empty list for a wrong answer too, which
      // would wipe messages_ and set the count to 0.
      if (!answer.is_array()) {
        // The list stays stale, so the next refresh asks again.
        Logger::Error(std::string("[FetchingMessages] Error") + GET_MESSAGES_API + ": the answer is not a JSON array", TAG);
        if (callbackDone) callbackDone(false);
        break;
      }
      ReadMessages(request.Text(), messageType);
      // The fetched list decides: this overwrites whatever OnMessageNotify added to the count
      // since the last fetch.
      SetGiftCount(static_cast<int>(messages_.size()));
      areMessagesFetched_ = true;
      if (callbackDone) callbackDone(true);
      break;
    }
    case RequestOutcome::OtherStatus:
      if (callbackDone) callbackDone(false);
      break;
  }
}

// Each entry is tested for form, then type, then skip, then a repeated id, and the first test it
// fails settles it. An entry of another type is therefore not counted as malformed, and skipped or
// repeated ones are not counted at all. Of two entries with the same id the first is kept.
Messenger::MessageList Messenger::ReadMessageList(const std::string& text, const std::string& messageType,
                                                  const std::function<bool(const std::string&)>& skip) {
  MessageList list;
  json answer = json::parse(text, nullptr, false);
  if (!answer.is_array()) return list;
  for (const json& entry : answer) {
    auto textOf = [&entry](const char* key) -> std::optional<std::string> {
      auto found = entry.find(key);
      if (found == entry.end() || !found->is_string()) return std::nullopt;
      return found->get<std::string>();
    };
    if (!entry.is_object()) {
      ++list.malformed;
      continue;
    }
    std::optional<std::string> id = textOf("messageId");
    std::optional<std::string> from = textOf("fromFacebookId");
    std::optional<std::string> type = textOf("messageType");
    auto expiredAt = entry.find("expiredAt");
    // An expiredAt of 1.5 or "17" makes the entry malformed, as an integer is required. The value
    // is passed on without being compared with the clock.
    if (!id || id->empty() || !from || !type || expiredAt == entry.end() || !expiredAt->is_number_integer()) {
      ++list.malformed;
      continue;
    }
    if (*type != messageType) {
      ++list.otherType;
      continue;
    }
    if (skip && skip(*id)) continue;
    std::vector<MessageInfo>& messages = list.messages;
    bool known = std::any_of(messages.begin(), messages.end(), [&id](const MessageInfo& m) { return m.messageId == *id; });
    if (known) continue;
    // The text and the state are optional: absent or not a string, they become "".
    messages.push_back({*id, *from, textOf("message").value_or(""), *type, expiredAt->get<std::int64_t>(),
                        textOf("messageState").value_or("")});
  }
  return list;
}

void Messenger::ReadMessages(const std::string& text, const std::string& messageType) {
  std::vector<std::string> pending = ReadIds(PENDING_CLAIMS_KEY);
  // A claim already made (its answer pending or lost) is not offered again.
  MessageList list = ReadMessageList(text, messageType, [this, &pending](const std::string& id) {
    return Contains(pending, id) || WasGranted(id);
  });
  messages_ = std::move(list.messages);
  const int malformed = list.malformed;
  const int otherType = list.otherType;
  if (malformed > 0)
    Logger::Warning(std::string(GET_MESSAGES_API) + ": skipped " + std::to_string(malformed) +
                        " malformed entries (no id, sender, type or integer expiredAt)",
                    TAG);
  if (otherType > 0)
    Logger::Warning(std::string(GET_MESSAGES_API) + ": skipped " + std::to_string(otherType) + " messages of another type", TAG);
}

void Messenger::ForEachGift(const std::function<void(const MessageInfo&)>& callback) const {
  if (!callback) return;
  // A copy: a callback may claim a gift, which changes the list.
  std::vector<MessageInfo> gifts = messages_;
  for (const MessageInfo& m : gifts) callback(m);
}

void Messenger::OnMessageNotify(const std::string& message) {
  std::string lower = message;
  // Only the message is lowered, so GIFT itself has to be in lower case to match. The unsigned
  // char parameter keeps bytes above 127 from reaching tolower as negative values, which it does
  // not allow.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.find(GIFT) == std::string::npos) return;
  SetGiftCount(giftCount_ + 1);
  areMessagesFetched_ = false;
}

std::vector<std::string> Messenger::PendingClaims() const { return ReadIds(PENDING_CLAIMS_KEY); }

bool Messenger::WasGranted(const std::string& messageId) const { return Contains(ReadIds(GRANTED_KEY), messageId); }

// Fetches, grants and notifications set the count through here, so listeners hear of each. The
// event is raised even when the number stays the same.
void Messenger::SetGiftCount(int count) {
  giftCount_ = count;
  if (GiftCountChangeEvent) GiftCountChangeEvent->Raise();
}

void Messenger::Grant(const std::string& messageId) {
  std::vector<std::string> granted = ReadIds(GRANTED_KEY);
  granted.push_back(messageId);
  // Drops the oldest ids, which stand at the front: with a limit of 3, a b c d becomes b c d. An
  // id dropped here no longer counts as granted.
  if (granted.size() > MAX_GRANTED_KEPT) granted.erase(granted.begin(), granted.end() - MAX_GRANTED_KEPT);
  // The id is kept before the currency: a crash between the two loses one
  // heart rather than granting it twice.
  WriteIds(GRANTED_KEY, granted);
  if (saveGameData) {
    saveGameData->AddCurrency(1);
    saveGameData->SaveLocal();
  }
  Logger::Info("Gift " + messageId + " granted", "[Social]");
}

void Messenger::SetPending(const std::vector<std::string>& ids) const { WriteIds(PENDING_CLAIMS_KEY, ids); }

DW_REGISTER_COMPONENT(Messenger, "Messenger") {
  t.Field("gameInfo", &Messenger::gameInfo);
  t.Field("saveGameData", &Messenger::saveGameData);
  t.Field("GiftCountChangeEvent", &Messenger::GiftCountChangeEvent);
  t.Method("ForceRefreshGifts", &Messenger::ForceRefreshGifts);
  t.Method("OnMessageNotify", &Messenger::OnMessageNotify);
}

}  // namespace Plimsa
