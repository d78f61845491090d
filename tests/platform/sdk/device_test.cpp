// The device plugin and device facts on this desktop.

#include <set>

#include "sdk_test_env.h"

using platform::sdk::Device;
using platform::sdk::DevicePlugin;

class DeviceTest : public SdkTest {};

TEST(Uuid, IsRandomVersionFourInCanonicalText) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string id = platform::sdk::RandomUuidV4();
    ASSERT_TRUE(platform::sdk::IsUuidText(id)) << id;
    // In the canonical text the version digit is at index 14 and the variant digit at index 19,
    // where the variant's two fixed bits allow only 8, 9, a or b.
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
  // The last four texts have the right length of 36 and fail on a detail: hyphens in the wrong
  // places, upper case, a letter in place of a hyphen, no hyphens. A length check alone would
  // accept them.
  for (const char* bad : {"", "0123", "0123456789ab-cdef-0123-456789abcdef0", "01234567-89AB-CDEF-0123-456789ABCDEF",
                          "01234567x89ab-cdef-0123-456789abcdef", "0123456789abcdef0123456789abcdef0123"})
    EXPECT_FALSE(platform::sdk::IsUuidText(bad)) << bad;
  EXPECT_TRUE(platform::sdk::IsUuidText("01234567-89ab-cdef-0123-456789abcdef"));
}

TEST_F(DeviceTest, TheCountryComesFromTheLocale) {
  // The variables are listed in order of precedence; one that is null or empty leaves the decision
  // to the next. The country is what follows the underscore, up to a dot or an at sign, so
  // sr_RS@latin gives RS. A locale without that part is a successful answer with an empty value.
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    const char* country;
  };
  const std::vector<Case> cases = {
      {nullptr, nullptr, "de_DE.UTF-8", "DE"},
      {nullptr, nullptr, "pt_BR", "BR"},
      {nullptr, nullptr, "sr_RS@latin", "RS"},
      {nullptr, nullptr, "en", ""},
      {nullptr, nullptr, "C.UTF-8", ""},
      {nullptr, nullptr, "POSIX", ""},
      {nullptr, nullptr, nullptr, ""},
      {nullptr, "fr_CA.UTF-8", "de_DE.UTF-8", "CA"},
      {"ja_JP.UTF-8", "fr_CA.UTF-8", "de_DE.UTF-8", "JP"},
      {"", "", "it_IT.UTF-8", "IT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.messages ? c.messages : "-") + " " +
                 (c.lang ? c.lang : "-"));
    // These live until the end of the pass, so the settings are in force during the call below.
    ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
    platform::sdk::PluginAnswer answer = DevicePlugin::GetCountryCode();
    EXPECT_TRUE(answer.Ok());
    EXPECT_EQ(answer.value, c.country);
  }
}

TEST_F(DeviceTest, TheAdvertisingIdIsKeptPerInstallationUnlessThePlayerOptsOut) {
  platform::sdk::PluginAnswer first = DevicePlugin::GetAdvertisingId();
  ASSERT_TRUE(first.Ok());
  EXPECT_TRUE(platform::sdk::IsUuidText(first.value));
  DevicePlugin::ClearScript();  // read from the folder again
  EXPECT_EQ(DevicePlugin::GetAdvertisingId().value, first.value);

  Device::SetAdvertisingIdOptOut(true);
  // Opting out is no failure: the answer is empty but Ok. The stored id is only withheld, and
  // opting in again brings it back unchanged.
  EXPECT_EQ(DevicePlugin::GetAdvertisingId().value, "");
  EXPECT_TRUE(DevicePlugin::GetAdvertisingId().Ok());
  Device::SetAdvertisingIdOptOut(false);
  EXPECT_EQ(DevicePlugin::GetAdvertisingId().value, first.value);

  TempFolder other;
  FreshSdk(other.Path());
  EXPECT_NE(DevicePlugin::GetAdvertisingId().value, first.value);
}

TEST_F(DeviceTest, ScriptedAnswersAndFailuresReplaceTheRealOnes) {
  DevicePlugin::SetScript({.countryCode = "de", .advertisingIdFailure = "no services"});
  // The scripted text comes back as written, in lower case, without passing through the locale
  // rules.
  EXPECT_EQ(DevicePlugin::GetCountryCode().value, "de");
  platform::sdk::PluginAnswer failed = DevicePlugin::GetAdvertisingId();
  EXPECT_FALSE(failed.Ok());
  EXPECT_EQ(failed.error, "no services");
  // The new script replaces the whole earlier one, so the country now fails where it answered
  // before.
  DevicePlugin::SetScript({.countryFailure = "no telephony"});
  EXPECT_EQ(DevicePlugin::GetCountryCode().error, "no telephony");
}

TEST_F(DeviceTest, DescribesThisMachine) {
  EXPECT_FALSE(Device::Model().empty());
  // The prefix ties this test to Linux.
  EXPECT_EQ(Device::OsDescription().rfind("Linux ", 0), 0u) << Device::OsDescription();
  std::string id = Device::UniqueDeviceId();
  EXPECT_EQ(id.size(), 16u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  // The id has to be the same on every call, not drawn anew.
  EXPECT_EQ(Device::UniqueDeviceId(), id);
  EXPECT_FALSE(Device::ApplicationIdentifier().empty());

  Device::ShowToast("Level saved");
  EXPECT_TRUE(log.Contains("Toast: Level saved"));
}
