// The start-up's pure rules: conversion-value bins, install-time text, consent texts and callback identity.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "src/core/boot/boot.h"

using Plimsa::AuthorizationTrackingStatus;

// Each threshold is the inclusive upper end of its bin: 0.001 stays in bin 0, while 0.0015 passes
// it and fits under the next one, giving bin 1. A value above the last threshold, infinity and NaN
// all end in bin 63, so those inputs still give a usable index.
TEST(ConversionValue, FindsTheFirstBinThatHoldsTheValue) {
  struct Case {
    float value;
    int bin;
  };
  const Case cases[] = {
      {0.0f, 0},    {0.0015f, 1}, {0.001f, 0},  {0.009f, 8},  {0.0091f, 9}, {0.01f, 9},
      {0.011f, 10}, {0.3f, 38},   {0.54f, 62},  {0.55f, 63},  {2.0f, 63},   {-1.0f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 63}, {std::numeric_limits<float>::infinity(), 63},
  };
  for (const Case& c : cases) EXPECT_EQ(Boot::FindLTVBin(c.value), c.bin) << "value " << c.value;
}

TEST(ConversionValue, ThresholdsRiseInThousandthsThenHundredths) {
  EXPECT_FLOAT_EQ(Boot::LTV_BIN[0], 0.001f);
  EXPECT_FLOAT_EQ(Boot::LTV_BIN[8], 0.009f);
  EXPECT_FLOAT_EQ(Boot::LTV_BIN[9], 0.01f);
  EXPECT_FLOAT_EQ(Boot::LTV_BIN[63], 0.55f);
  // The bins have no gap or overlap only while the thresholds strictly rise; of two equal entries
  // the later one could not be reached.
  for (int i = 1; i < Boot::LTV_BIN_COUNT; ++i) EXPECT_LT(Boot::LTV_BIN[i - 1], Boot::LTV_BIN[i]) << "entry " << i;
  // Every bin is reachable by its own threshold.
  for (int i = 0; i < Boot::LTV_BIN_COUNT; ++i) EXPECT_EQ(Boot::FindLTVBin(Boot::LTV_BIN[i]), i);
}

// The whole text must be a number, so 12x and 1.5 give nothing rather than 12 or 1. Zero gives
// nothing as well, so a caller sees it just like an unreadable text, while a negative number
// passes through.
TEST(InstallTime, TakesOnlyNonZeroWholeNumbers) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {
      {"1700000000123", 1700000000123}, {"-5", -5},        {"0", std::nullopt},   {"", std::nullopt},
      {"abc", std::nullopt},            {"12x", std::nullopt}, {"1.5", std::nullopt},
      {"99999999999999999999", std::nullopt},  // past 64 bits
  };
  for (const Case& c : cases) EXPECT_EQ(Boot::ParseInstallTime(c.text), c.value) << "text \"" << c.text << "\"";
}

TEST(TrackingConsent, StatusTexts) {
  EXPECT_EQ(Plimsa::GetAuthorizationTrackingStatusString(AuthorizationTrackingStatus::DENIED), "denied");
  EXPECT_EQ(Plimsa::GetAuthorizationTrackingStatusString(AuthorizationTrackingStatus::AUTHORIZED), "authorized");
  EXPECT_EQ(Plimsa::GetAuthorizationTrackingStatusString(AuthorizationTrackingStatus::RESTRICTED), "restricted");
  EXPECT_EQ(Plimsa::GetAuthorizationTrackingStatusString(AuthorizationTrackingStatus::NOT_DETERMINED), "not_determined");
  // 42 matches no named status, and such a value must still give a text, the same one as for an
  // undecided user.
  EXPECT_EQ(Plimsa::GetAuthorizationTrackingStatusString(static_cast<AuthorizationTrackingStatus>(42)), "not_determined");
}

namespace {
// A plain function has no captures, so its count has to live outside the test.
int plainCalls = 0;
void PlainCallback(AuthorizationTrackingStatus) { ++plainCalls; }
}  // namespace

TEST(TrackingConsent, CallbacksKeepTheirIdentityAcrossCopies) {
  AuthorizationStatusCallback a = [](AuthorizationTrackingStatus) {};
  int calls = 0;
  AuthorizationStatusCallback b = [&calls](AuthorizationTrackingStatus) { ++calls; };
  AuthorizationStatusCallback bCopy = b;
  AuthorizationStatusCallback sameCapture = [&calls](AuthorizationTrackingStatus) { ++calls; };

  EXPECT_TRUE(b == bCopy);
  EXPECT_FALSE(b == sameCapture);  // made separately: another callback
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(AuthorizationStatusCallback(&PlainCallback) == AuthorizationStatusCallback(&PlainCallback));
  EXPECT_FALSE(AuthorizationStatusCallback());
  EXPECT_FALSE(AuthorizationStatusCallback(nullptr));

  // The capture is a reference, so calling the copy raises the same counter that b would.
  bCopy(AuthorizationTrackingStatus::DENIED);
  AuthorizationStatusCallback{&PlainCallback}(AuthorizationTrackingStatus::DENIED);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(plainCalls, 1);
}
