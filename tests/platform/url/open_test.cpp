/*
 * Checks that an address is either refused before any process starts or reaches the opener program
 * as a single argument, with store links turned into web addresses first. RecordingOpener installs
 * a script as the opener and reads back what it was given, while InEmptyFolder shows whether a
 * shell ran part of an address. The opener program and the store base are process-wide settings,
 * so whoever sets one clears it again. Openers run beside the test, so url::WaitForOpeners has to
 * come before their record or exit status is checked.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/url/url.h"
#include "tests/support/support.h"

namespace {

namespace url = platform::url;

// A stand-in for xdg-open that writes its argument count and each argument on
// a line of its own to a record file, and does nothing else: what it records
// is exactly what the opener was given.
class RecordingOpener {
 public:
  // A nonzero exitStatus makes the opener fail after it has written its record.
  explicit RecordingOpener(int exitStatus = 0) {
    // The braces send the count and the arguments to the file through one redirection, and >> lets
    // several runs add up. Quoting "$@" and "$a" keeps spaces and special characters of an
    // argument intact, so the script does not alter what it reports.
    script_ = folder_.Write("opener.sh", "#!/bin/sh\n"
                                         "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '" +
                                             folder_.Path("record") + "'\n"
                                             "exit " + std::to_string(exitStatus) + "\n");
    ::chmod(script_.c_str(), 0700);
    url::SetOpenerProgram(script_);
  }
  // Running openers still need the script, so they are waited for before the body ends and folder_
  // is removed.
  ~RecordingOpener() {
    url::WaitForOpeners();
    url::SetOpenerProgram("");
  }

  // Every line recorded so far, after the openers started have ended.
  std::vector<std::string> Record() const {
    url::WaitForOpeners();
    std::ifstream in(folder_.Path("record"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The record file is created only by the script, so its existence alone shows that an opener was
  // started.
  bool Ran() const {
    url::WaitForOpeners();
    return ::access(folder_.Path("record").c_str(), F_OK) == 0;
  }

 private:
  testsupport::TempFolder folder_{"dw-url-opener"};
  std::string script_;
};

// Runs the test inside an empty folder, so a command that a shell ran by
// mistake ("touch pwned") would leave its file where the test looks.
class InEmptyFolder {
 public:
  InEmptyFolder() {
    // With a null buffer getcwd allocates the result itself, which is why it is copied and then
    // freed.
    char* old = ::getcwd(nullptr, 0);
    old_ = old ? old : ".";
    std::free(old);
    EXPECT_EQ(::chdir(folder_.Path().c_str()), 0);
  }
  // Leaves the folder before the member folder_ is destroyed, which happens after this body.
  ~InEmptyFolder() { EXPECT_EQ(::chdir(old_.c_str()), 0); }
  std::vector<std::string> Names() const { return folder_.Names(); }

 private:
  testsupport::TempFolder folder_{"dw-url-cwd"};
  std::string old_;
};

// Covers shell syntax, other schemes, text that looks like an option, and user names in the
// address. The StorePageAddress entries put the hostile text where a package name belongs, so
// building a store link must not make it acceptable.
TEST(UrlOpener, HostileAddressesAreRefusedAndNothingIsStarted) {
  const std::string hostile[] = {
      "x;rm -rf /",
      "$(touch pwned)",
      "`touch pwned`",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "JavaScript:alert(1)",
      "data:text/html,<script>alert(1)</script>",
      "--help",
      "-https://example.com",
      "https://example.com/$(touch pwned) x",
      "https://example.com/\n$(touch pwned)",
      "https://example.com/\"; touch pwned; \"",
      "https://$(touch pwned)/",
      "https://user@example.com/",
      url::StorePageAddress("x;rm -rf /"),
      url::StorePageAddress("$(touch pwned)"),
      url::StorePageAddress("com.good.game;touch pwned"),
      url::StorePageAddress("com.good.game&referrer=$(touch pwned)"),
      "market://search?q=$(touch pwned)",
  };
  InEmptyFolder cwd;
  RecordingOpener opener;
  testsupport::QuietConsole quiet;
  for (const std::string& address : hostile) {
    // A new capture for each address ties the single refusal line to that address.
    platform::log::Capture capture;
    EXPECT_FALSE(url::Open(address)) << address;
    EXPECT_EQ(capture.Count("URL: refused "), 1) << address;
  }
  EXPECT_FALSE(opener.Ran());
  EXPECT_TRUE(cwd.Names().empty());
}

TEST(UrlOpener, AWebAddressReachesTheOpenerAsOneArgumentAndIsNeverRunByAShell) {
  // Legal characters of an address that a shell would act on: the opener
  // gets them verbatim, as one argument, and no command runs.
  const std::string address = "https://example.com/a;touch%20pwned/$(touch-pwned)?q='x'&r=(1)";
  InEmptyFolder cwd;
  RecordingOpener opener;
  ASSERT_TRUE(url::Open(address));
  // The leading "1" is the argument count; an address split in two would show up as "2" and extra
  // lines.
  EXPECT_EQ(opener.Record(), (std::vector<std::string>{"1", address}));
  EXPECT_TRUE(cwd.Names().empty());
}

TEST(UrlOpener, StoreAndReferrerLinksOpenTheStoresWebPage) {
  RecordingOpener opener;
  url::SetStoreWebBase("https://store.example/apps/details");
  ASSERT_TRUE(url::Open(url::StorePageAddress("com.doodlewick.game")));
  // Openers run side by side; the record keeps their order only one at a time.
  url::WaitForOpeners();
  // The referrer must come through with %253D as it stands, not decoded to %3D or =.
  ASSERT_TRUE(url::Open("market://details?id=co.maker.other&referrer=campaign_id%253Dc1"));
  url::SetStoreWebBase("");
  EXPECT_EQ(opener.Record(), (std::vector<std::string>{
                                 "1", "https://store.example/apps/details?id=com.doodlewick.game",
                                 "1", "https://store.example/apps/details?id=co.maker.other&referrer=campaign_id%253Dc1"}));
}

TEST(UrlOpener, ResolvesWhatItMayOpen) {
  struct Case {
    std::string address;
    std::optional<std::string> opened;
  };
  // Read at run time, so the expected store addresses follow whichever base is in effect.
  const std::string store = url::StoreWebBase();
  // Accepted web addresses come back unchanged, even with an upper-case scheme. In a store link
  // the id comes first, has no empty part and does not start with a digit, and a referrer must not
  // be empty. The last entry has only legal characters and is refused for its length of 3020.
  const Case cases[] = {
      {"https://example.com", "https://example.com"},
      {"http://127.0.0.1:8787/join?x=1#top", "http://127.0.0.1:8787/join?x=1#top"},
      {"HTTPS://Example.com/Path", "HTTPS://Example.com/Path"},
      {"market://details?id=com.a.b", store + "?id=com.a.b"},
      {"market://details?id=com.a.b&referrer=campaign_id%253Dc1", store + "?id=com.a.b&referrer=campaign_id%253Dc1"},
      {"", std::nullopt},
      {"https://", std::nullopt},
      {"https://example.com:port/", std::nullopt},
      {"https://example.com:123456/", std::nullopt},
      {"https://exa mple.com/", std::nullopt},
      {"https://example.com/a\\b", std::nullopt},
      {"https://example.com/<a>", std::nullopt},
      {"https://example.com/\x7f", std::nullopt},
      {"https://example.com/\xc3\xa9", std::nullopt},
      {"ftp://example.com/", std::nullopt},
      {"mailto:a@example.com", std::nullopt},
      {"example.com", std::nullopt},
      {"market://details?id=", std::nullopt},
      {"market://details?id=1com.a", std::nullopt},
      {"market://details?id=com..a", std::nullopt},
      {"market://details?id=com.a.", std::nullopt},
      {"market://details?referrer=x&id=com.a", std::nullopt},
      {"market://details?id=com.a&referrer=", std::nullopt},
      {"market://details?id=com.a&", std::nullopt},
      {"market://details?id=com.a&referrer=a/b", std::nullopt},
      {"https://example.com/" + std::string(3000, 'a'), std::nullopt},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a reason left from an earlier refusal cannot satisfy the check
    // below.
    std::string why;
    std::optional<std::string> got = url::Resolve(c.address, &why);
    EXPECT_EQ(got, c.opened) << c.address;
    if (!c.opened) {
      EXPECT_FALSE(why.empty()) << c.address;
    }
  }
}

// Separates two failures: a program that cannot be started makes Open return false, while one that
// starts and then fails is only logged, since Open has already returned true.
TEST(UrlOpener, AMissingOrFailingOpenerIsLoggedAndTheGameGoesOn) {
  testsupport::QuietConsole quiet;
  {
    platform::log::Capture capture;
    url::SetOpenerProgram("/nonexistent/dw-no-such-opener");
    EXPECT_FALSE(url::Open("https://example.com/"));
    url::SetOpenerProgram("");
    EXPECT_EQ(capture.Count("URL: could not start /nonexistent/dw-no-such-opener"), 1);
  }
  {
    RecordingOpener opener(3);
    platform::log::Capture capture;
    EXPECT_TRUE(url::Open("https://example.com/"));
    // The exit status is known only once the opener has ended, so the log line is checked after
    // this wait.
    url::WaitForOpeners();
    EXPECT_EQ(capture.Count("URL: the opener ended with status 3 for https://example.com/"), 1);
  }
}

TEST(UrlOpener, TheProgramComesFromTheSettingThenTheEnvironmentThenXdgOpen) {
  {
    // Null removes the variable for this block only; the block ends before the next ScopedEnv sets
    // it.
    testsupport::ScopedEnv env("DOODLEWICK_URL_OPENER", nullptr);
    EXPECT_EQ(url::OpenerProgram(), "xdg-open");
  }
  testsupport::ScopedEnv env("DOODLEWICK_URL_OPENER", "/opt/opener");
  EXPECT_EQ(url::OpenerProgram(), "/opt/opener");
  url::SetOpenerProgram("/usr/local/bin/other");
  EXPECT_EQ(url::OpenerProgram(), "/usr/local/bin/other");
  // An empty setting counts as none, so the choice falls back to the environment variable and not
  // to an empty program name.
  url::SetOpenerProgram("");
  EXPECT_EQ(url::OpenerProgram(), "/opt/opener");
}

}  // namespace
