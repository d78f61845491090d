// Messenger over real HTTP against the development back-end: a gift sent by
// one player and claimed by another, claims made twice or whose answer is
// lost, message lists with other types and malformed entries, pushes.

#include "social_test_env.h"

using Plimsa::MessageInfo;
using socialtest::SocialTest;

// Follows gifts through Messenger, from sending and fetching to claiming and push notices, with a
// local back-end answering the requests. The usual path is that player 1 sends a gift, player 2
// logs in, Fetch fills the gift list and MarkRead claims an entry by its id. A claim takes the row
// away at once but pays out only when the back-end confirms it, so the tests call Settle before
// they read the currency and the pending claims. Back-end behaviour is changed by editing content
// and writing it out before the request it should affect.
class MessengerTest : public SocialTest {
 protected:
  // Ann (1) sends one gift to Ben (2); then Ben is logged in.
  void AnnSendsBenAGift() {
    LogInAs("1");
    Settle();
    messenger->SendMessage("1", "2", "Ann sent you a gift! Check it out!", "1 heart", Plimsa::Messenger::GIFT);
    Settle();
    // Ann has to be logged out first, since a login request does nothing while someone is logged
    // in. The Settle before it lets her gift go out under her own login.
    platform::sdk::Social::LogOut();
    LogInAs("2");
    Settle();
  }

  // FetchGifts to its end; the result it reported.
  bool Fetch() {
    // The optional keeps "not answered yet" apart from "answered false", so a fetch that reports
    // failure still ends the wait.
    std::optional<bool> done;
    messenger->FetchGifts(fb->GetUserID(), [&done](bool ok) { done = ok; });
    EXPECT_TRUE(StepUntil([&] { return done.has_value(); })) << "FetchGifts never answered";
    Settle();
    return done.value_or(false);
  }

  std::vector<std::string> GiftIds() const {
    std::vector<std::string> ids;
    messenger->ForEachGift([&ids](const MessageInfo& m) { ids.push_back(m.messageId); });
    return ids;
  }

  void SetMarkFault(nlohmann::json fault) {
    // Replacing the whole entry also removes an earlier fault, so SetMarkFault(nullptr) brings
    // back normal answers.
    content["endpoints"]["player/messages/mark"] = {{"token", "plimsaToken_android"}, {"store", true}};
    if (!fault.is_null()) content["endpoints"]["player/messages/mark"]["fault"] = std::move(fault);
    WriteContent();
  }
};

TEST_F(MessengerTest, AGiftIsClaimedAndGrantedOnceEvenWhenClaimedTwice) {
  AnnSendsBenAGift();
  ASSERT_TRUE(Fetch());
  ASSERT_EQ(GiftIds().size(), 1u);
  EXPECT_EQ(messenger->GiftCount(), 1);
  std::string id = GiftIds()[0];
  nlohmann::json sent;
  // The loop keeps the last send request it finds; here Ann's gift is the one sent.
  for (const auto& r : server.Requests())
    if (r.path == "/player/messages/send") sent = nlohmann::json::parse(r.body);
  EXPECT_EQ(sent["message"], "1 heart");
  EXPECT_EQ(sent["messageType"], "gift");

  // No frame runs between these two calls, so the second arrives while the first claim is still
  // unanswered.
  messenger->MarkRead(id);
  messenger->MarkRead(id);  // a second press before the answer
  EXPECT_TRUE(GiftIds().empty()) << "the row leaves at once";
  Settle();
  messenger->MarkRead(id);  // and once more after it
  Settle();
  // The gift is worth "1 heart". Paying for each of the three presses would give 3.
  EXPECT_EQ(save->Currency(), 1);
  EXPECT_EQ(messenger->GiftCount(), 0);
  EXPECT_TRUE(messenger->PendingClaims().empty());
  EXPECT_TRUE(messenger->WasGranted(id));
  ASSERT_TRUE(Fetch());
  EXPECT_TRUE(GiftIds().empty());
  EXPECT_EQ(save->Currency(), 1);
}

TEST_F(MessengerTest, AClaimWhoseAnswerIsLostIsRepeatedAndGrantedOnce) {
  struct Case {
    const char* why;
    nlohmann::json fault;
  };
  // In the first case the back-end has already marked the message when the claim is repeated, in
  // the second it has not. Both must end in exactly one grant.
  const std::vector<Case> cases = {
      {"the answer is dropped after the back-end marked it", {{"drop", true}}},
      {"the back-end fails before marking it", {{"status", 500}}},
  };
  // The save carries over between the cases, so this is a running total: 0 then 1 in the first
  // case, 1 then 2 in the second.
  int granted = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    AnnSendsBenAGift();
    // The first case leaves a fetched list behind, and a plain fetch would be answered from it
    // without asking for the new gift.
    messenger->ForceRefreshGifts();
    ASSERT_TRUE(Fetch());
    ASSERT_EQ(GiftIds().size(), 1u);
    std::string id = GiftIds()[0];

    SetMarkFault(c.fault);
    messenger->MarkRead(id);
    Settle();
    EXPECT_EQ(save->Currency(), granted) << "nothing granted without the back-end's word";
    EXPECT_EQ(messenger->PendingClaims(), std::vector<std::string>{id});
    EXPECT_TRUE(log.Contains("[Plimsa][MarkReadMessage] Errorplayer/messages/mark:"));

    // The claim outlives the process, and the next refresh repeats it.
    platform::kv::ResetDefault();
    // The fault must be gone before the refresh, or the repeated claim would fail again.
    SetMarkFault(nullptr);
    messenger->ForceRefreshGifts();
    ASSERT_TRUE(Fetch());
    Settle();
    EXPECT_TRUE(GiftIds().empty()) << "a claimed gift is not offered again";
    // EXPECT_EQ evaluates its arguments once, so the increment counts one grant per case.
    EXPECT_EQ(save->Currency(), ++granted);
    EXPECT_TRUE(messenger->PendingClaims().empty());
    // The next case begins by logging in as Ann, which needs Ben logged out.
    platform::sdk::Social::LogOut();
  }
}

TEST_F(MessengerTest, MessageListsKeepTheGiftsAndSkipTheRest) {
  LogInAs("2");
  Settle();
  // Builds a complete, valid gift, so that each entry spoiled below differs from it in one field
  // only.
  auto gift = [](const std::string& id) {
    return nlohmann::json{{"messageId", id}, {"fromFacebookId", "1"}, {"message", "1 heart"},
                          {"messageType", "gift"}, {"expiredAt", 1767225600000}, {"messageState", "unread"}};
  };
  nlohmann::json textExpiry = gift("m-text");
  textExpiry["expiredAt"] = "1767225600000";
  nlohmann::json noId = gift("");
  noId.erase("messageId");
  nlohmann::json other = gift("m-other");
  other["messageType"] = "friend_request";
  struct Case {
    const char* why;
    nlohmann::json answer;
    bool ok;
    std::vector<std::string> ids;
    const char* logLine;
  };
  // nlohmann::json turns a braced list into an object when every element is a pair starting with a
  // text. {{"messageId", "m5"}} is therefore an object, while a list of gifts stays an array.
  const std::vector<Case> cases = {
      {"the same id twice", {gift("m1"), gift("m1")}, true, {"m1"}, nullptr},
      {"another type", {other, gift("m2")}, true, {"m2"}, "skipped 1 messages of another type"},
      {"an entry that is not an object", {"m3", gift("m3")}, true, {"m3"}, "skipped 1 malformed entries"},
      {"a text expiry", {textExpiry, gift("m4")}, true, {"m4"}, "skipped 1 malformed entries"},
      {"an entry without id", {noId}, true, {}, "skipped 1 malformed entries"},
      {"not a list", {{"messageId", "m5"}}, false, {}, "the answer is not a JSON array"},
      {"an empty list", nlohmann::json::array(), true, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    log.Clear();
    content["endpoints"]["player/messages"] = {{"token", "plimsaToken_android"}, {"answer", c.answer}};
    WriteContent();
    messenger->ForceRefreshGifts();
    // Only an answer that is no list fails the fetch. A bad entry inside a list is skipped and the
    // fetch still reports true.
    EXPECT_EQ(Fetch(), c.ok);
    EXPECT_FALSE(messenger->IsFetchingMessages()) << "a bad answer never blocks later fetches";
    if (c.ok) {
      EXPECT_EQ(GiftIds(), c.ids);
      EXPECT_EQ(messenger->GiftCount(), static_cast<int>(c.ids.size()));
    }
    if (c.logLine) {
      EXPECT_TRUE(log.Contains(c.logLine)) << AllLog();
    }
  }
}

TEST_F(MessengerTest, PushesCountGiftsAndMakeTheListStale) {
  AnnSendsBenAGift();
  ASSERT_TRUE(Fetch());
  // Logging in and fetching may already have raised this event, so the check below counts from
  // here.
  int changes = giftChanges->Count();
  struct Case {
    const char* push;
    int countAfter;
    bool stale;
  };
  // The cases build on each other: the fetch left a count of 1, the first push keeps it, and the
  // second raises it to 2. "GIFT" in capitals must be recognised too.
  for (const Case& c : {Case{"Hello there", 1, false}, Case{"Ann sent you a GIFT!", 2, true}}) {
    SCOPED_TRACE(c.push);
    messenger->OnMessageNotify(c.push);
    EXPECT_EQ(messenger->GiftCount(), c.countAfter);
    EXPECT_EQ(messenger->AreMessagesFetched(), !c.stale);
  }
  EXPECT_EQ(giftChanges->Count(), changes + 1);
  int fetches = server.Count("/player/messages");
  ASSERT_TRUE(Fetch());
  EXPECT_EQ(server.Count("/player/messages"), fetches + 1);
  // The push was only a local call and the back-end still holds Ann's single gift, so the count
  // drops from 2 to 1.
  EXPECT_EQ(messenger->GiftCount(), 1) << "the fetch recounts";
  // Current: answered at once, no request.
  ASSERT_TRUE(Fetch());
  EXPECT_EQ(server.Count("/player/messages"), fetches + 1);
}

TEST_F(MessengerTest, AFetchUnderWayIgnoresASecondOne) {
  LogInAs("2");
  Settle();
  // Only the fault is added here, and the endpoint's other settings stay. The delay keeps the
  // first fetch open during the second call.
  content["endpoints"]["player/messages"]["fault"] = {{"delayMs", 200}};
  WriteContent();
  bool first = false;
  bool second = false;
  messenger->FetchGifts("2", [&first](bool) { first = true; });
  messenger->FetchGifts("2", [&second](bool) { second = true; });
  ASSERT_TRUE(StepUntil([&] { return first; }));
  Settle();
  // The second callback is dropped altogether; it is not even called with false. The Settle above
  // gives a late call time to show up.
  EXPECT_FALSE(second);
  EXPECT_EQ(server.Count("/player/messages"), 1);
}

TEST_F(MessengerTest, AClaimForAnotherPlayersGiftIsRefusedAndNotGranted) {
  AnnSendsBenAGift();
  ASSERT_TRUE(Fetch());
  // The id is read while Ben is logged in, because it is then claimed under player 3's login.
  std::string id = GiftIds()[0];
  platform::sdk::Social::LogOut();
  LogInAs("3");
  Settle();
  messenger->MarkRead(id);
  Settle();
  EXPECT_EQ(save->Currency(), 0);
  // Unlike a dropped connection or a status 500, which leave the claim pending, a 403 is a final
  // answer and clears it.
  EXPECT_TRUE(messenger->PendingClaims().empty()) << "a refused claim is not repeated";
  EXPECT_TRUE(log.Contains("HTTP/1.1 403"));
}
