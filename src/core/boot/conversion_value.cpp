/*
 * Turns the stored MAX_LTV amount into a bin number from 0 to 63 and reports it to the ad network,
 * as long as the install is recent enough.
 */
#include <charconv>

#include "src/core/boot/boot.h"
#include "src/core/utils/utils.h"

// Each entry is the float nearest to its value in dollars, as a literal table holds it.
const std::array<float, Boot::LTV_BIN_COUNT> Boot::LTV_BIN = [] {
  std::array<float, Boot::LTV_BIN_COUNT> bins{};
  // The step changes at index 9: bin 8 is 0.009, bin 9 is 0.01 and bin 63 is 0.55.
  for (int i = 0; i < Boot::LTV_BIN_COUNT; ++i)
    bins[static_cast<std::size_t>(i)] = i < 9 ? static_cast<float>((i + 1) / 1000.0) : static_cast<float>((i - 8) / 100.0);
  return bins;
}();

int Boot::FindLTVBin(float value) {
  // The first threshold not below the value wins: 0.015 passes 0.01 and stops at 0.02, giving 10.
  // Zero and negative values give 0.
  for (int i = 0; i < LTV_BIN_COUNT; ++i) {
    if (value <= LTV_BIN[static_cast<std::size_t>(i)]) return i;
  }
  return LTV_BIN_COUNT - 1;
}

void Boot::UpdateConversionValue() {
  if (Utils::GetTimeStamp() - installTime > CONVERSION_WINDOW_MS) return;
  float ltv = OfflineData::GetFloat(MAX_LTV_KEY);
  int bin = FindLTVBin(ltv);
  Logger::Info("Update Conversion Value: " + std::to_string(bin) + " " + FloatText(ltv));
  Plimsa::SDK::PlimsaSDK::SkAdNetworkUpdateConversionValue(bin);
}

std::string Boot::FloatText(float value) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::string("?");
}
