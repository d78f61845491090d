// The comfort options' stored form and the tap-delay estimate of a calibration.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "src/core/comfort/comfort.h"

namespace {

using Json = nlohmann::ordered_json;

// ordered_json keeps keys in the order they were added, so comparing the dumped text pins the key
// order as well as the defaults.
TEST(ComfortSettingJson, IsFourKeysInOrderAndReadsBack) {
  EXPECT_EQ(ComfortSetting().ToJson().dump(),
            R"({"reducedMotion":false,"largerTexts":false,"colorBlind":false,"tapDelayMs":0})");
  ComfortSetting changed;
  changed.reducedMotion = changed.colorBlind = true;
  changed.tapDelayMs = 135;
  ComfortSetting back;
  std::string error;
  ASSERT_TRUE(ComfortSetting::FromJson(changed.ToJson(), back, error)) << error;
  EXPECT_EQ(back, changed);
  EXPECT_FALSE(changed.IsDefault());
  EXPECT_FLOAT_EQ(changed.TapDelaySeconds(), 0.135f);
}

TEST(ComfortSettingJson, ReadsWhatItCanAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    int delayMs;          // when ok
    bool largerTexts;     // when ok
    const char* reason;   // when not
  };
  // A number out of range is pulled to the nearest end and a fraction is rounded, not cut: -40
  // reads as 0 and 99.6 as 100.
  const Case cases[] = {
      {R"({})", true, 0, false, nullptr},                                   // an older build's record: the defaults
      {R"({"largerTexts":true,"future":[1]})", true, 0, true, nullptr},      // unknown keys ignored
      {R"({"tapDelayMs":9000})", true, ComfortSetting::MAX_TAP_DELAY_MS, false, nullptr},  // never past the bound
      {R"({"tapDelayMs":-40})", true, 0, false, nullptr},
      {R"({"tapDelayMs":99.6})", true, 100, false, nullptr},
      {"[true]", false, 0, false, "not a JSON object"},
      {"\"on\"", false, 0, false, "not a JSON object"},
      {R"({"reducedMotion":1})", false, 0, false, "reducedMotion is not true or false"},
      {R"({"tapDelayMs":"120"})", false, 0, false, "tapDelayMs is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ComfortSetting read;
    read.colorBlind = true;  // a failed read leaves this alone
    std::string error;
    EXPECT_EQ(ComfortSetting::FromJson(Json::parse(c.text), read, error), c.ok);
    if (c.ok) {
      EXPECT_EQ(read.tapDelayMs, c.delayMs);
      EXPECT_EQ(read.largerTexts, c.largerTexts);
      // A successful read starts from the defaults, not from the old contents: none of the good
      // texts names colorBlind, so the true set above must turn false.
      EXPECT_FALSE(read.colorBlind);
    } else {
      EXPECT_EQ(error, c.reason);
      EXPECT_TRUE(read.colorBlind);
    }
  }
}

// Beats every 0.6 s from 1 s, as the calibration plays them.
std::vector<double> Beats(int count) {
  std::vector<double> beats;
  for (int i = 0; i < count; ++i) beats.push_back(1.0 + 0.6 * i);
  return beats;
}

// Taps at beat i + offsets[i] (seconds); NaN skips that beat.
std::vector<double> Taps(const std::vector<double>& offsets) {
  std::vector<double> taps;
  const std::vector<double> beats = Beats(static_cast<int>(offsets.size()));
  // NaN is the only value unequal to itself, so this comparison drops the skipped beats. The rest
  // keep their own beat's time: offsets 0.05, skip, 0.05 give taps at 1.05 and 2.25.
  for (std::size_t i = 0; i < offsets.size(); ++i)
    if (offsets[i] == offsets[i]) taps.push_back(beats[i] + offsets[i]);
  return taps;
}

TEST(TapDelayEstimate, TakesTheMeanOfTheTapsOnTheBeat) {
  const double skip = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<double> offsets;  // per beat, seconds after it
    bool ok;
    int delayMs;  // when ok
  };
  // The numbers tell dropping from averaging. With the stray 0.31 kept the mean would be 126 ms
  // instead of 100, and with the straggler 0.25 kept it would be 84 instead of 60. Four usable
  // taps are enough and three are not. The slightly early row averages about -6 ms but must come
  // out at the bottom of the range, between 0 and 2; the slow row averages 285 ms and is held at
  // 250.
  const Case cases[] = {
      {"steady", {0.10, 0.12, 0.11, 0.09, 0.10, 0.12, 0.11, 0.09}, true, 105},
      {"a stray tap between beats is dropped", {0.10, 0.10, 0.31, 0.10, 0.10, 0.10, 0.10, 0.10}, true, 100},
      {"one late straggler is dropped by the median", {0.06, 0.06, 0.06, 0.25, 0.06, 0.06, 0.06, 0.06}, true, 60},
      {"early taps (anticipation) are dropped", {-0.12, -0.15, 0.08, 0.08, 0.08, 0.08, -0.2, -0.1}, true, 80},
      {"slightly early counts as on time", {-0.02, -0.01, 0.0, -0.02, 0.01, 0.0, -0.01, 0.0}, true, 1},
      {"missed beats are fine while enough remain", {0.05, skip, skip, 0.05, 0.05, skip, 0.05, skip}, true, 50},
      {"too few taps", {0.05, skip, skip, 0.05, skip, skip, 0.05, skip}, false, 0},
      {"every tap early", {-0.1, -0.1, -0.1, -0.1, -0.1, -0.1, -0.1, -0.1}, false, 0},
      {"no pattern", {0.0, 0.25, 0.0, 0.25, 0.1, 0.29, 0.02, 0.2}, false, 0},
      {"slow but steady stays within the bound", {0.28, 0.29, 0.28, 0.29, 0.28, 0.29, 0.28, 0.29}, true, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No row expects a negative delay, so -1 shows whether a failed call wrote to the output.
    int delayMs = -1;
    std::string why;
    const std::vector<double> beats = Beats(static_cast<int>(c.offsets.size()));
    const std::vector<double> taps = Taps(c.offsets);
    EXPECT_EQ(TapDelayEstimate::Estimate(beats, taps, delayMs, &why), c.ok) << why;
    if (c.ok) {
      // The taps are sums of binary fractions, so a mean may round to the neighbouring
      // millisecond.
      EXPECT_NEAR(delayMs, c.delayMs, 1);
    } else {
      EXPECT_EQ(delayMs, -1) << "a failed estimate must leave the old delay";
    }
  }
  // Four taps would be enough by count, so the missing beats are what makes this fail. The reason
  // text may be left out.
  int untouched = 7;
  EXPECT_FALSE(TapDelayEstimate::Estimate({}, std::vector<double>{1.0, 2.0, 3.0, 4.0}, untouched));
  EXPECT_EQ(untouched, 7);
}

}  // namespace
