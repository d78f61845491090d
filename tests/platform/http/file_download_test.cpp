/*
 * Streams answers from a local server into files and checks both the request and the folder
 * afterwards. Each test hands StreamToFile a target path and a buffer, then runs the request with
 * PerformBlocking, or with Send when it has to look at the state midway. A success leaves just the
 * target in the folder; a failure leaves just what was there before. The buffers are lent as
 * spans, so each test declares its buffer before the requests that use it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <filesystem>

#include "platform/http/http.h"
#include "platform/log/log.h"
#include "tests/support/support.h"

using testsupport::TempFolder;
using testsupport::QuietConsole;
using testsupport::TestServer;
using testsupport::Pattern;

namespace http = platform::http;
using http::Result;

namespace {

// A file that cannot be opened reads as an empty string, so a caller that expects no bytes needs a
// second check that the file exists; the folder listing does this for the empty download.
std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Members are destroyed in reverse order, so the server goes last, after the client that talks to
// it.
class FileDownload : public ::testing::Test {
 protected:
  TestServer server;
  http::Client client;
  TempFolder dir;
  QuietConsole quiet;
};

}  // namespace

TEST_F(FileDownload, WritesTheWholeAnswerThroughAReusedBuffer) {
  struct Case {
    std::string path;
    size_t size;
    size_t bufferSize;  // 0: every piece written as it comes
  };
  // 100000 is 7 * 14285 + 5, so the last five bytes reach the file only if the tail is flushed at
  // the end. 5000 through 1000 leaves no tail, and an empty answer must still make the file.
  const std::vector<Case> cases = {
      {"/bytes/", 100000, 7},     {"/chunked/", 100000, 7},  {"/bytes/", 100000, 0},
      {"/chunked/", 5000, 1000},  {"/bytes/", 300000, 65536}, {"/bytes/", 0, 7},
  };
  std::vector<char> buffer(65536);  // one buffer for every download, as a caller would keep it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + std::to_string(c.size) + " through " + std::to_string(c.bufferSize));
    // The name is the same in each pass, so from the second pass on the download also has to
    // replace an existing file.
    std::string target = dir.Path("image.png");
    http::Request request("GET", server.Url(c.path + std::to_string(c.size)));
    request.StreamToFile(target, std::span<char>(buffer.data(), c.bufferSize));
    http::PerformBlocking(request, client);
    ASSERT_EQ(request.GetResult(), Result::Success) << request.Error();
    EXPECT_EQ(ReadAll(target), Pattern(c.size));
    EXPECT_EQ(request.ReceivedBytes(), c.size);
    EXPECT_EQ(request.Text(), "");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"image.png"});
  }
}

TEST_F(FileDownload, AFailedDownloadLeavesTheOldFileAndNothingElse) {
  struct Case {
    std::string path;
    // 0 keeps the default cap; 4999 is one byte short of the 5000 that the path asks for.
    size_t maxBytes;
    Result result;
  };
  const std::vector<Case> cases = {
      {"/status/500", 0, Result::ProtocolError},
      {"/status/404", 0, Result::ProtocolError},
      {"/truncated", 0, Result::ConnectionError},
      {"/bytes/5000", 4999, Result::DataProcessingError},
      {"/chunked/5000", 4999, Result::DataProcessingError},
  };
  std::vector<char> buffer(16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string target = dir.Path("promo.bin");
    // The unnamed stream closes at the end of this statement, so the old contents are in the file
    // before the request starts.
    std::ofstream(target) << "the previous download";
    http::Request request("GET", server.Url(c.path));
    request.SetMaxAnswerBytes(c.maxBytes);
    request.StreamToFile(target, buffer);
    http::PerformBlocking(request, client);
    EXPECT_EQ(request.GetResult(), c.result) << request.Error();
    EXPECT_EQ(ReadAll(target), "the previous download");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"promo.bin"});
  }
}

TEST_F(FileDownload, AStoppedDownloadRemovesItsTemporaryFile) {
  std::vector<char> buffer(16);
  std::string target = dir.Path("video.bin");
  {
    // The scope ends while the transfer is still open, so the destructor has to cancel it and
    // delete the temporary file.
    http::Request destroyed("GET", server.Url("/slow"));
    destroyed.StreamToFile(target, buffer);
    destroyed.Send(client);
    client.Poll();
    EXPECT_EQ(dir.Names().size(), 1u);  // the temporary file, not the target
    EXPECT_FALSE(std::filesystem::exists(target));
  }
  EXPECT_TRUE(dir.Names().empty());

  http::Request aborted("GET", server.Url("/slow"));
  aborted.StreamToFile(target, buffer);
  aborted.Send(client);
  client.Poll();
  // Abort ends the request at once: the result and the clean folder are checked without another
  // Poll.
  aborted.Abort();
  EXPECT_EQ(aborted.GetResult(), Result::ConnectionError);
  EXPECT_TRUE(dir.Names().empty());
}

TEST_F(FileDownload, AFileThatCannotBeMadeFailsAtSend) {
  std::vector<char> buffer(16);
  std::string target = dir.Path("missing-folder/image.png");
  http::Request request("GET", server.Url("/bytes/10"));
  request.StreamToFile(target, buffer);
  request.Send(client);
  // Send alone finishes the request: nothing stays pending in the client and nothing reaches the
  // server when the answer could not be stored.
  EXPECT_TRUE(request.IsDone());
  EXPECT_EQ(request.GetResult(), Result::DataProcessingError);
  EXPECT_EQ(request.Error(), "cannot write " + target + ": No such file or directory");
  EXPECT_EQ(client.PendingCount(), 0);
  EXPECT_TRUE(server.Seen().empty());
}

TEST_F(FileDownload, AWriteFailureMidwayIsADataProcessingError) {
  // A file size limit makes the disk "full" after 64 KiB; the signal it
  // raises is ignored so that the write fails with EFBIG instead.
  struct rlimit previous {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  struct rlimit small = previous;
  // Only the soft limit is lowered, because an unprivileged process can raise it again up to the
  // unchanged hard limit.
  small.rlim_cur = 64 * 1024;
  // Set before the limit, since SIGXFSZ ends the process by default. Both settings are
  // process-wide, so they are put back right after the transfer, or later tests would run under
  // them.
  auto previousSignal = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

  // Sixteen full buffers come to exactly 65536 bytes, and the answer of 200000 goes on well past
  // that limit.
  std::vector<char> buffer(4096);
  std::string target = dir.Path("big.bin");
  http::Request request("GET", server.Url("/bytes/200000"));
  request.StreamToFile(target, buffer);
  http::PerformBlocking(request, client);

  ::setrlimit(RLIMIT_FSIZE, &previous);
  ::signal(SIGXFSZ, previousSignal);
  EXPECT_EQ(request.GetResult(), Result::DataProcessingError);
  EXPECT_EQ(request.Error(), "cannot write " + target + ": File too large");
  EXPECT_TRUE(dir.Names().empty());
}
