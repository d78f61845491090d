#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/http/http.h"
#include "platform/log/log.h"
#include "tests/support/support.h"

using testsupport::QuietConsole;
using testsupport::TestServer;

namespace http = platform::http;
using http::Result;
using Clock = std::chrono::steady_clock;

namespace {

// Loose bound for "did not wait on the network": a frame is 16 ms, a wait
// for an answer or a name look-up would be seconds.
constexpr auto NO_WAIT = std::chrono::milliseconds(50);

Clock::duration TimeOf(const std::function<void()>& work) {
  Clock::time_point start = Clock::now();
  work();
  return Clock::now() - start;
}

// Polls like the frame loop does until every request is done.
void PollUntilDone(http::Client& client, const std::vector<http::Request*>& requests) {
  auto allDone = [&] {
    for (http::Request* request : requests)
      if (!request->IsDone()) return false;
    return true;
  };
  Clock::time_point giveUp = Clock::now() + std::chrono::seconds(20);
  while (!allDone() && Clock::now() < giveUp) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class HttpClient : public ::testing::Test {
 protected:
  TestServer server;
  http::Client client;
  QuietConsole quiet;
};

}  // namespace

TEST_F(HttpClient, PollNeverWaitsForASlowAnswer) {
  http::Request request("GET", server.Url("/slow"));
  EXPECT_LT(TimeOf([&] { request.Send(client); }), NO_WAIT);
  for (int frame = 0; frame < 20; ++frame) {
    EXPECT_LT(TimeOf([&] { client.Poll(); }), NO_WAIT) << "frame " << frame;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(request.IsDone());
  EXPECT_EQ(request.GetResult(), Result::InProgress);
  EXPECT_EQ(client.PendingCount(), 1);

  server.Release();
  PollUntilDone(client, {&request});
  EXPECT_EQ(request.GetResult(), Result::Success);
  EXPECT_EQ(request.Text(), "late");
}

TEST_F(HttpClient, ANameLookUpNeverHoldsUpTheFrame) {
  // ".invalid" never resolves; without a reachable name server the look-up
  // can take many seconds, which must all pass off the frame.
  auto request = std::make_unique<http::Request>("GET", "http://doodlewick-test.invalid/config");
  EXPECT_LT(TimeOf([&] { request->Send(client); }), NO_WAIT);
  for (int frame = 0; frame < 5; ++frame) EXPECT_LT(TimeOf([&] { client.Poll(); }), NO_WAIT);
  EXPECT_LT(TimeOf([&] { request.reset(); }), NO_WAIT);
  EXPECT_EQ(client.PendingCount(), 0);
}

TEST_F(HttpClient, RunsManyRequestsAtOnceEachWithItsOwnAnswer) {
  // Five: the test server's listen backlog; more would wait out a SYN retry.
  const int count = 5;
  std::vector<http::Request> requests;
  for (int i = 0; i < count; ++i) {
    requests.emplace_back("POST", server.Url("/echo"));
    requests.back().SetBody("body of request " + std::to_string(i));
  }
  std::vector<http::Request*> pointers;
  for (http::Request& request : requests) {
    request.Send(client);
    pointers.push_back(&request);
  }
  EXPECT_EQ(client.PendingCount(), count);
  PollUntilDone(client, pointers);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(requests[i].GetResult(), Result::Success) << i;
    EXPECT_EQ(requests[i].Text(), "body of request " + std::to_string(i));
  }
  EXPECT_EQ(client.PendingCount(), 0);
}

TEST_F(HttpClient, DestroyingAPendingRequestTakesItOffTheClient) {
  platform::log::Capture log;
  {
    http::Request pending("GET", server.Url("/slow"));
    pending.Send(client);
    client.Poll();
    EXPECT_EQ(client.PendingCount(), 1);
  }
  EXPECT_EQ(client.PendingCount(), 0);
  // The answer that never came is named, with the address.
  EXPECT_EQ(log.Count("gave up waiting for the answer: dropped while running"), 1);
  EXPECT_TRUE(log.Contains("GET " + server.Url("/slow")));
  client.Poll();

  // The client goes on serving new requests.
  http::Request next("GET", server.Url("/echo"));
  http::PerformBlocking(next, client);
  EXPECT_EQ(next.GetResult(), Result::Success);
}

TEST_F(HttpClient, MovingARunningRequestKeepsItRunning) {
  http::Request first("POST", server.Url("/echo"));
  first.SetBody("moved along");
  first.Send(client);
  http::Request moved = std::move(first);
  EXPECT_FALSE(first.IsSent());  // NOLINT(bugprone-use-after-move): a moved-from request is fresh
  http::PerformBlocking(moved, client);
  EXPECT_EQ(moved.GetResult(), Result::Success);
  EXPECT_EQ(moved.Text(), "moved along");
}

TEST_F(HttpClient, AbortEndsARunningRequestAndKeepsAFinishedOne) {
  http::Request running("GET", server.Url("/slow"));
  running.Send(client);
  client.Poll();
  running.Abort();
  EXPECT_TRUE(running.IsDone());
  EXPECT_EQ(running.GetResult(), Result::ConnectionError);
  EXPECT_EQ(running.Error(), "Request aborted");
  EXPECT_EQ(client.PendingCount(), 0);

  http::Request finished("GET", server.Url("/echo"));
  http::PerformBlocking(finished, client);
  finished.Abort();
  EXPECT_EQ(finished.GetResult(), Result::Success);
  EXPECT_EQ(finished.ResponseCode(), 200);

  http::Request unsent("GET", server.Url("/echo"));
  unsent.Abort();
  unsent.Send(client);
  EXPECT_EQ(unsent.GetResult(), Result::ConnectionError);
  EXPECT_EQ(client.PendingCount(), 0);
}

TEST_F(HttpClient, ClosingTheClientEndsItsRequests) {
  auto own = std::make_unique<http::Client>();
  http::Request request("GET", server.Url("/slow"));
  request.Send(*own);
  own->Poll();
  own.reset();
  EXPECT_TRUE(request.IsDone());
  EXPECT_EQ(request.GetResult(), Result::ConnectionError);
  EXPECT_EQ(request.Error(), "client closed");
}

TEST_F(HttpClient, TheDefaultClientIsSharedAndServes) {
  EXPECT_EQ(&http::Client::Default(), &http::Client::Default());
  http::Request request("GET", server.Url("/echo"));
  // The default client outlives this test's server; a connection kept open
  // for reuse would hold up the server's shutdown.
  request.SetHeader("Connection", "close");
  request.Send();
  EXPECT_EQ(http::Client::Default().PendingCount(), 1);
  http::PerformBlocking(request);
  EXPECT_EQ(request.GetResult(), Result::Success);
  EXPECT_EQ(http::Client::Default().PendingCount(), 0);
}
