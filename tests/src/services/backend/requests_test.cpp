// Building request bodies and requests, and classifying what came back.

#include <cstdint>

#include "tests/src/services/services_test_env.h"

using namespace Plimsa::SDK;
namespace http = platform::http;

namespace {

// The element type of Body's list, there to show that records nest.
struct Inner {
  std::string name;
  int count = 0;
};
PLIMSA_JSON_RECORD(Inner, name, count)

// Every kind of field a body record holds, declared out of alphabetical order.
struct Body {
  std::string zeta;
  int count = 3;
  // Too large for 32 bits, so a narrowing on the way to JSON would change the digits.
  std::int64_t stamp = 1700000000123;
  double ratio = 0.5;
  bool flag = true;
  std::vector<Inner> items;
  std::string alpha;
};
PLIMSA_JSON_RECORD(Body, zeta, count, stamp, ratio, flag, items, alpha)

std::string HeaderValue(const http::Request& request, const std::string& name) {
  // Tells a header that is absent from one that is sent empty, which the builder test needs for
  // its empty token.
  for (const auto& header : request.Headers())
    if (header.name == name) return header.value;
  return "<missing>";
}

}  // namespace

// The expected texts are exact, so a space, a sorted key or a left-out empty field fails the test.
// In Body, zeta comes first and alpha last, which sorting would turn round.
TEST(RequestBody, IsCompactJsonInDeclarationOrderWithUnsetTextsAsEmpty) {
  Body body;
  body.items = {{"a", 1}, {"b", 2}};
  EXPECT_EQ(GetBodyRawFromSerializeClass(body),
            R"({"zeta":"","count":3,"stamp":1700000000123,"ratio":0.5,"flag":true,)"
            R"("items":[{"name":"a","count":1},{"name":"b","count":2}],"alpha":""})");
  EXPECT_EQ(GetBodyRawFromSerializeClass(AuthenInfo{}),
            R"({"advertisingId":"","developerDeviceId":"","bundleId":"","platform":"","country":"",)"
            R"("device":"","osVersion":"","plUid":"","facebookId":""})");
  EXPECT_EQ(GetBodyRawFromSerializeClass(Plimsa::VersionData("com.doodlewick.game", "android")),
            R"({"bundleId":"com.doodlewick.game","platform":"android"})");
}

// By default nlohmann's dump throws on bytes that are not UTF-8, so one odd device name could stop
// the whole request. The body must still be built and still parse as JSON.
TEST(RequestBody, KeepsTextsThatAreNotUtf8InsteadOfFailing) {
  AuthenInfo info;
  // The bytes ff and fe occur nowhere in valid UTF-8.
  info.device = "Vendor \xff\xfe Model";
  std::string raw;
  ASSERT_NO_THROW(raw = GetBodyRawFromSerializeClass(info));
  EXPECT_NE(raw.find(R"("device":"Vendor )"), std::string::npos);
  // With exceptions switched off, parse reports bad input as a discarded value.
  EXPECT_FALSE(nlohmann::json::parse(raw, nullptr, false).is_discarded());
}

// The two optionals follow different rules. A token counts as given even when it is empty, while
// an empty body is treated like none and gets no content type.
TEST(RequestBuilder, AddsTokenAndJsonTypeOnlyWhenGiven) {
  struct Case {
    const char* why;
    std::optional<std::string> token;
    std::optional<std::string> body;
    std::string tokenHeader;
    std::string contentType;
  };
  const std::vector<Case> cases = {
      {"token and body", "tok", "{}", "tok", "application/json"},
      {"no token", std::nullopt, "{}", "<missing>", "application/json"},
      {"an empty token is still sent", "", "{}", "", "application/json"},
      {"empty body", "tok", "", "tok", "<missing>"},
      {"no body", "tok", std::nullopt, "tok", "<missing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    http::Request request = GetRequest("http://127.0.0.1:1/player/auth/v2", "POST", c.token, c.body, 5);
    EXPECT_EQ(request.Method(), "POST");
    EXPECT_EQ(request.Url(), "http://127.0.0.1:1/player/auth/v2");
    EXPECT_EQ(HeaderValue(request, "Plimsa-Token"), c.tokenHeader);
    EXPECT_EQ(HeaderValue(request, "Content-Type"), c.contentType);
    EXPECT_EQ(request.Body(), c.body.value_or(""));
    EXPECT_EQ(request.TimeoutSeconds(), 5);
    // GetRequest only builds; sending is left to SendRequest or PerformBlocking.
    EXPECT_FALSE(request.IsSent());
  }
}

// A missing or null message still counts as an answer, with an empty text. A message of another
// type, a top level that is not an object, and text that is not JSON are rejected.
TEST(ResponseData, ReadsTheMessageAndRejectsWhatIsNoAnswer) {
  struct Case {
    const char* text;
    bool ok;
    std::string message;
  };
  const std::vector<Case> cases = {
      {R"({"message":"http://h/c.json"})", true, "http://h/c.json"},
      {R"({"message":"x","other":[1,2]})", true, "x"},
      {R"({"other":1})", true, ""},
      {R"({"message":null})", true, ""},
      {R"({"message":5})", false, ""},
      {R"(["message"])", false, ""},
      {R"("message")", false, ""},
      {"<html>", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    std::optional<ResponseData> data = ReadResponseData(c.text, error);
    EXPECT_EQ(data.has_value(), c.ok);
    // The error text is filled exactly when no data comes back, so a caller can test either one.
    EXPECT_EQ(error.empty(), c.ok);
    if (data) {
      EXPECT_EQ(data->message, c.message);
    }
  }
}

// The tests above need no server and use plain TEST; these send real requests to the development
// back-end.
class RequestOutcomes : public ServicesTest {};

// Success means status 200 and nothing else. Other codes below 400 are OtherStatus, while 4xx,
// 5xx, lost connections and oversized answers are Failure. The content is not looked at, so a 200
// with broken JSON passes here and the caller must still check the text.
TEST_F(RequestOutcomes, ClassifiesEveryKindOfAnswer) {
  struct Case {
    const char* why;
    nlohmann::json fault;
    RequestOutcome outcome;
  };
  const std::vector<Case> cases = {
      {"200", nullptr, RequestOutcome::Success},
      {"201", {{"status", 201}}, RequestOutcome::OtherStatus},
      {"204", {{"status", 204}}, RequestOutcome::OtherStatus},
      {"302", {{"status", 302}}, RequestOutcome::OtherStatus},
      {"400", {{"status", 400}}, RequestOutcome::Failure},
      {"404", {{"status", 404}}, RequestOutcome::Failure},
      {"500", {{"status", 500}}, RequestOutcome::Failure},
      {"dropped connection", {{"drop", true}}, RequestOutcome::Failure},
      {"larger than the cap", {{"oversizedBytes", 5 * 1024 * 1024}}, RequestOutcome::Failure},
      {"not JSON is still a 200", {{"malformed", true}}, RequestOutcome::Success},
  };
  http::Client client;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Set in each pass, and the null of the first case stands for no fault.
    SetFault("files", "files/config/a.json", c.fault);
    http::Request request = GetRequest(Url("files/config/a.json"), "GET", std::nullopt, std::nullopt, 5);
    // Runs the request to its end on the spot, without the world's frames.
    http::PerformBlocking(request, client);
    EXPECT_EQ(ClassifyRequest(request), c.outcome) << http::ResultName(request.GetResult()) << " " << request.Error();
  }
}

// Covers the other way of sending: the request is finished by HttpPollSystem while the world
// steps, so without steps it would never be done.
TEST_F(RequestOutcomes, ARequestSentInTheWorldFinishesThroughThePerFrameSystem) {
  http::Request request = GetRequest(Url("files/config/a.json"), "GET", std::nullopt, std::nullopt, 5);
  SendRequest(request);
  EXPECT_NE(world.FindSystem<HttpPollSystem>(), nullptr);
  ASSERT_TRUE(StepUntil([&request] { return request.IsDone(); }));
  EXPECT_EQ(ClassifyRequest(request), RequestOutcome::Success);
  EXPECT_NE(request.Text().find("online-a"), std::string::npos);
}
