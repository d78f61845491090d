// SyncDataManager over real HTTP against the development back-end: fetch
// outcomes, a conflict chosen each way, uploads that fail, the upload
// triggers, and logout.

#include "social_test_env.h"

using socialtest::SocialTest;

// The tests juggle three copies of the currency: the live one in save, the one in the local store
// and the one in the cloud. StoredCurrency and CloudRecord read the last two without going through
// the live components, so a wrong value in one copy cannot hide behind another.
class SyncDataTest : public SocialTest {
 protected:
  // Record(9) gives {"Currency":9}. It is compared as text with what the back-end holds, so
  // spacing and field name must match the uploaded record exactly.
  static std::string Record(int currency) { return "{\"Currency\":" + std::to_string(currency) + "}"; }

  // The record the back-end holds for user id, "" for none.
  std::string CloudRecord(const std::string& id) {
    // Asks the back-end directly and blocks until the answer is there. Someone must be logged in,
    // as the current access token is dereferenced. A fault or fixed answer set on the fetch
    // endpoint would show up here too.
    platform::http::Request request("POST", Url("player/data/fetch"));
    request.SetHeader("Plimsa-Token", TEST_TOKEN_ANDROID);
    request.SetHeader("Social-Token", platform::sdk::Social::CurrentAccessToken()->token);
    request.SetBody(nlohmann::json{{"facebookId", id}}.dump());
    platform::http::PerformBlocking(request);
    // "?" marks an answer without a data field, which keeps it apart from "" for a player without
    // a record.
    return nlohmann::json::parse(request.Text()).value("data", "?");
  }

  // Uploads a record of that currency as the logged-in player.
  void PutInCloud(int currency) {
    // Borrows the live record for the upload. With 3 held locally and 9 wanted, it adds 6, uploads
    // 9, and takes the 6 off again once the upload has settled. The closing check reads user 1, so
    // the helper suits only tests logged in as Ann.
    int local = save->Currency();
    save->AddCurrency(currency - local);
    sync->ForceSynchronizeData(true);
    Settle();
    save->AddCurrency(local - currency);
    ASSERT_EQ(CloudRecord("1"), Record(currency));
  }

  // The currency the local store holds.
  int StoredCurrency() {
    // Loads into a fresh object, so the live record keeps its value.
    SaveGameData stored;
    stored.LoadLocal();
    return stored.Currency();
  }
};

TEST_F(SyncDataTest, AConflictChosenEachWay) {
  LogInAs("1");
  Settle();
  struct Case {
    const char* choice;
    int localAfter;
    int cloudAfter;
  };
  // Each round starts with 3 locally and 9 in the cloud. Whichever side is chosen must end up in
  // all three places: live record, local store and cloud.
  for (const Case& c : {Case{"cloud", 9, 9}, Case{"mine", 3, 3}}) {
    SCOPED_TRACE(c.choice);
    // Adds the difference, since the last round may have left another amount: after the "cloud"
    // case the record holds 9, so -6 is added.
    save->AddCurrency(3 - save->Currency());
    save->SaveLocal();
    PutInCloud(9);
    int conflictsBefore = conflicts->Count();

    sync->OnSynchronizationData();
    Settle();
    EXPECT_TRUE(sync->IsConflictData());
    EXPECT_EQ(conflicts->Count(), conflictsBefore + 1);
    ASSERT_TRUE(sync->OnlineData());
    EXPECT_EQ(sync->OnlineData()->Currency, 9);
    // Before the choice nothing is overwritten on either side.
    sync->ForceSynchronizeData(true);
    // Losing focus is an ordinary upload trigger and the call before it a forced one; neither may
    // replace the cloud's 9 while the choice is open.
    sync->OnApplicationFocus(false);
    Settle();
    EXPECT_EQ(save->Currency(), 3);
    EXPECT_EQ(StoredCurrency(), 3);
    EXPECT_EQ(CloudRecord("1"), R"({"Currency":9})");

    if (std::string(c.choice) == "cloud") {
      sync->OnChooseServerData();
    } else {
      sync->OnChooseMyData();
    }
    Settle();
    EXPECT_FALSE(sync->IsWaitingForSyncData());
    EXPECT_EQ(save->Currency(), c.localAfter);
    EXPECT_EQ(StoredCurrency(), c.localAfter);
    EXPECT_EQ(CloudRecord("1"), Record(c.cloudAfter));
  }
}

TEST_F(SyncDataTest, FetchOutcomes) {
  LogInAs("1");
  Settle();
  struct Case {
    const char* why;
    nlohmann::json endpoint;  // the fetch endpoint's entry
    // Whether the manager still reports waiting once the request is over. That is so after a
    // conflict, but also after an equal record and after the failed fetches; an empty cloud and a
    // 204 end the wait.
    bool waitingAfter;
    bool conflict;
    const char* logLine;
  };
  const nlohmann::json store = {{"token", "plimsaToken_android"}, {"store", true}};
  auto fixed = [](nlohmann::json answer) {
    return nlohmann::json{{"token", "plimsaToken_android"}, {"answer", std::move(answer)}};
  };
  // Works on a copy of store, so a fault does not leak into later cases. Unlike fixed, the entry
  // still serves the real store.
  auto faulty = [&store](nlohmann::json fault) {
    nlohmann::json entry = store;
    entry["fault"] = std::move(fault);
    return entry;
  };
  // The local record stays at 0 throughout, so a cloud record of 0 is equal and one of 4 is a
  // conflict, while "{}" counts as no record, not as 0. The case without a record has to come
  // first: OnChooseMyData at the end of a round can upload one.
  const std::vector<Case> cases = {
      {"no record in the cloud", store, false, false, "[Plimsa]Data empty on server"},
      {"an empty object", fixed({{"data", "{}"}}), false, false, "[Plimsa]Data empty on server"},
      {"an equal record", fixed({{"data", R"({"Currency":0})"}}), true, false, "[Plimsa]online Save Data:"},
      {"another currency", fixed({{"data", R"({"Currency":4})"}}), true, true, "[Plimsa]online Save Data:"},
      {"a server error", faulty({{"status", 500}}), true, false, "[Plimsa]FetchData Error: player/data/fetch: HTTP"},
      {"a dropped answer", faulty({{"drop", true}}), true, false, "[Plimsa]FetchData Error: player/data/fetch:"},
      {"an answer that is not JSON", faulty({{"malformed", true}}), true, false,
       "[Plimsa]FetchData Error: player/data/fetch: the answer is not a JSON object"},
      {"a record that is not JSON", fixed({{"data", "Currency=4"}}), true, false,
       "[Plimsa]FetchData Error: player/data/fetch: the cloud record is not a JSON object"},
      {"a 204", faulty({{"status", 204}}), false, false, "  - with response code: 204"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Several cases expect the same line, so an entry left from the case before would let the
    // check pass wrongly.
    log.Clear();
    content["endpoints"]["player/data/fetch"] = c.endpoint;
    WriteContent();
    int conflictsBefore = conflicts->Count();
    sync->OnSynchronizationData();
    Settle();
    EXPECT_EQ(sync->IsWaitingForSyncData(), c.waitingAfter);
    EXPECT_EQ(conflicts->Count(), conflictsBefore + (c.conflict ? 1 : 0));
    EXPECT_TRUE(log.Contains(c.logLine)) << AllLog();
    EXPECT_EQ(save->Currency(), 0) << "a fetch never changes the local record";
    sync->OnChooseMyData();  // back to idle for the next case
    Settle();
  }
}

TEST_F(SyncDataTest, AFailedUploadLeavesBothRecordsAsTheyWere) {
  LogInAs("1");
  Settle();
  struct Case {
    const char* why;
    nlohmann::json fault;
    bool wrongToken;
    const char* logLine;
    int cloudAfter;  // a lost answer of a request carried out leaves the new record there
  };
  // The cloud starts at 5 and the local record at 7. A cloudAfter of 5 means the back-end refused
  // the save; 7 means it carried it out although the client never saw a 200.
  const std::vector<Case> cases = {
      {"a server error", {{"status", 500}}, false, "[Plimsa]SynchronizingData Error: player/data/save: HTTP/1.1 500", 5},
      {"a dropped answer", {{"drop", true}}, false, "[Plimsa]SynchronizingData Error: player/data/save:", 7},
      {"a wrong back-end token", nullptr, true, "[Plimsa]SynchronizingData Error: player/data/save: HTTP/1.1 401", 5},
      {"a 201", {{"status", 201}}, false, "  - with response code: 201", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Removes the last case's fault, which would otherwise also strike the preparing upload in
    // PutInCloud.
    content["endpoints"]["player/data/save"] = {{"token", "plimsaToken_android"}, {"store", true}};
    WriteContent();
    PutInCloud(5);
    save->AddCurrency(7 - save->Currency());
    save->SaveLocal();
    log.Clear();
    content["endpoints"]["player/data/save"] = {{"token", "plimsaToken_android"}, {"store", true}};
    // A null fault adds no key at all, so in the token case the endpoint itself works and only the
    // token is at fault.
    if (!c.fault.is_null()) content["endpoints"]["player/data/save"]["fault"] = c.fault;
    WriteContent();
    // Only the game's side gets the wrong token. CloudRecord sends the constant and can still read
    // the cloud.
    info->plimsaToken_android = c.wrongToken ? "not-the-token" : TEST_TOKEN_ANDROID;
    sync->OnApplicationFocus(false);
    Settle();
    EXPECT_TRUE(log.Contains(c.logLine)) << AllLog();
    EXPECT_EQ(save->Currency(), 7);
    EXPECT_EQ(StoredCurrency(), 7);
    EXPECT_EQ(CloudRecord("1"), Record(c.cloudAfter));
  }
  info->plimsaToken_android = TEST_TOKEN_ANDROID;
  content["endpoints"]["player/data/save"] = {{"token", "plimsaToken_android"}, {"store", true}};
  WriteContent();
  PutInCloud(5);
  // The next trigger uploads it.
  sync->OnApplicationFocus(false);
  Settle();
  EXPECT_EQ(CloudRecord("1"), R"({"Currency":7})");
}

// The delayed answer keeps the first upload open while the other calls come in. The unforced call
// starts nothing, the second forced one starts its own request regardless, and so the server sees
// two saves, not three.
TEST_F(SyncDataTest, AnUnforcedUploadWaitsForTheOneUnderWay) {
  LogInAs("1");
  Settle();
  content["endpoints"]["player/data/save"]["fault"] = {{"delayMs", 300}};
  WriteContent();
  server.ClearRequests();
  sync->ForceSynchronizeData(true);
  sync->ForceSynchronizeData(false);
  // Checked without stepping the world, so the count shows what the calls themselves started.
  EXPECT_EQ(sync->UploadsStarted(), 1);
  sync->ForceSynchronizeData(true);
  EXPECT_EQ(sync->UploadsStarted(), 2);
  Settle();
  EXPECT_EQ(server.Count("/player/data/save"), 2);
}

TEST_F(SyncDataTest, LogoutUploadsAsTheUserThenForgetsTheLogin) {
  LogInAs("1");
  Settle();
  // Called by hand, as the fixture ties only a counter to the login channel. This is the step that
  // leaves "1" under FBUID, which the logout must clear.
  sync->OnFacebookLogin();
  Settle();
  EXPECT_EQ(OfflineData::GetString("FBUID"), "1");
  save->AddCurrency(2);
  server.ClearRequests();
  fb->onFacebookLogoutRequest();
  Settle();
  EXPECT_FALSE(fb->HasAccessToken());
  EXPECT_EQ(OfflineData::GetString("FBUID"), "");
  std::vector<devserver::SeenRequest> seen = server.Requests();
  // The logout may cause other traffic; what is left must be exactly one save, accepted under
  // Ann's id, which shows that it went out before the login was gone.
  std::erase_if(seen, [](const devserver::SeenRequest& r) { return r.path != "/player/data/save"; });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/player/data/save");
  EXPECT_EQ(seen[0].status, 200);
  nlohmann::json body = nlohmann::json::parse(seen[0].body);
  EXPECT_EQ(body["facebookId"], "1");
  EXPECT_EQ(body["data"], R"({"Currency":2})");
  // Checked on the raw text because nlohmann::json sorts its keys, so the parsed body no longer
  // shows the order sent.
  EXPECT_TRUE(seen[0].body.starts_with(R"({"plUid":)")) << "fields in declaration order: " << seen[0].body;
}

// Ben's token has to be read before his logout. It is a genuine token, so the 403 comes from the
// mismatch with facebookId 1 and not from an unknown token.
TEST_F(SyncDataTest, TheBackEndRefusesAnotherUsersTokenAndNoTokenIsLogged) {
  LogInAs("2");
  Settle();
  std::string bens = platform::sdk::Social::CurrentAccessToken()->token;
  platform::sdk::Social::LogOut();
  LogInAs("1");
  Settle();
  // A request for Ann carrying Ben's token.
  platform::http::Request request("POST", Url("player/data/save"));
  request.SetHeader("Plimsa-Token", TEST_TOKEN_ANDROID);
  request.SetHeader("Social-Token", bens);
  request.SetBody(R"({"facebookId":"1","data":"{\"Currency\":50}"})");
  platform::http::PerformBlocking(request);
  EXPECT_EQ(request.ResponseCode(), 403);

  sync->ForceSynchronizeData(true);
  sync->OnSynchronizationData();
  Settle();
  std::string anns = platform::sdk::Social::CurrentAccessToken()->token;
  std::string all = AllLog();
  // Makes sure that the upload did write to the log; without it, the two searches for tokens would
  // also pass on an empty log.
  ASSERT_NE(all.find("SynchronizingData"), std::string::npos);
  EXPECT_EQ(all.find(anns), std::string::npos);
  EXPECT_EQ(all.find(bens), std::string::npos);
}
