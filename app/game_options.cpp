/*
 * Turns the game's own command-line words into fields of Options, refuses pairs that contradict
 * each other, and then carries the fields out in two passes. The first pass sets process-wide
 * switches before the engine world is built. The second needs the packaged scenes and levels to
 * check names against, so it runs with the world up but before the first scene loads. Failures
 * travel as text: an empty string means go on, anything else is the message the run stops with.
 */
#include "app/game_options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "platform/sdk/sdk.h"
#include "src/audio/audio.h"
#include "src/core/boot/boot.h"
#include "src/core/progression/progression.h"
#include "src/core/settings/settings.h"
#include "src/localization/localization.h"
#include "src/services/backend/backend.h"
#include "src/services/remoteconfig/remoteconfig.h"
#include "src/services/social/social.h"

namespace app {

// True means the word was recognised, not that its value was good: a missing or bad value also
// returns true, with error set, so the caller has to look at error as well. On return i stands on
// the last word taken, the value if there was one.
bool ParseGameOption(const std::vector<std::string>& args, size_t& i, Options& o, std::string& error) {
  const std::string& a = args[i];
  // Expects error to be empty on entry, since its result is whether error still is. The reference
  // a was bound before i moves, so the messages name the option and not its value.
  auto value = [&](std::string& out) {
    if (i + 1 >= args.size()) {
      error = "option " + a + " needs a value";
      return false;
    }
    out = args[++i];
    if (out.empty()) error = "option " + a + " needs a non-empty value";
    return error.empty();
  };
  if (a == "--autoplay") o.autoplay = true;
  else if (a == "--offline") o.offline = true;
  else if (a == "--no-ad-id") o.noAdId = true;
  else if (a == "--report-frames") o.reportFrames = true;
  else if (a == "--cycle-levels") o.cycleLevels = true;
  else if (a == "--net-timeout") {
    std::string v;
    if (!value(v)) return true;
    char* end = nullptr;
    errno = 0;
    // The value is not empty here, so front() is valid. strtol stops at the first character that
    // is no digit: "30s" leaves end on the "s" and is refused. It also skips leading blanks, so "
    // 30" would pass without the isspace test. errno is cleared first because a successful strtol
    // leaves an old ERANGE standing.
    long n = std::strtol(v.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || std::isspace(static_cast<unsigned char>(v.front())) || n <= 0 || n > 3600)
      error = "option --net-timeout needs a whole number of seconds from 1 to 3600, got \"" + v + "\"";
    else o.netTimeout = static_cast<int>(n);
  }
  else if (a == "--server") value(o.server);
  else if (a == "--lang") value(o.lang);
  else if (a == "--level") value(o.level);
  else if (a == "--social-screen") value(o.socialScreen);
  else if (a == "--social-pick") value(o.socialPick);
  else if (a == "--levels") {
    std::string v;
    if (!value(v)) return true;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(v.c_str(), &end, 10);
    // The same tests as for --net-timeout; the upper bound also keeps the cast to int from losing
    // anything.
    if (*end != '\0' || errno == ERANGE || std::isspace(static_cast<unsigned char>(v.front())) || n <= 0 || n > 1000000)
      error = "option --levels needs a positive whole number, got \"" + v + "\"";
    else o.levels = static_cast<int>(n);
  } else {
    // Neither i nor error was touched on this path, so the caller can still try the word as
    // another kind of option.
    return false;
  }
  return true;
}

std::string CheckGameOptions(const Options& o) {
  // The parser refuses --levels 0, so a number above 0 means the option was given.
  if (o.levels > 0 && !o.autoplay) return "option --levels counts the bot's wins; it needs --autoplay";
  if (o.offline && !o.server.empty()) return "options --offline and --server cannot be used together";
  return "";
}

// One string joined from adjacent literals. It holds a bare "40%", so print it with fputs or as a
// "%s" argument, not as a format.
const char* GameUsage() {
  return "  --autoplay        a bot plays: each level with its mini-game's solver, presses next\n"
         "  --levels N        with --autoplay: stop after N won levels\n"
         "  --level NAME      play the level NAME (a scene of the build) instead of the configured list\n"
         "  --offline         the network counts as unreachable\n"
         "  --server URL      the back-end's base address (http or https)\n"
         "  --lang XX         start in the language XX (EN, FR, JP, PT, RU, SP, VI, ZH, KO), or XA:\n"
         "                    the pseudo-locale, English accented, 40% longer and in brackets\n"
         "  --no-ad-id        share no advertising id\n"
         "  --social-screen S open the social screen S (login, friends, inbox) once the game view is up;\n"
         "                    S1,S2 opens S2 once S1 is closed\n"
         "  --social-pick P   answer the social screens' choices in order, as a tap on the row of user\n"
         "                    P (log in as P, send a gift to P, claim P's gift) or on close for\n"
         "                    \"cancel\"; P1,P2 answers two; a last \"quit\" ends the game once the\n"
         "                    answers before it are given and their requests answered\n"
         "  --report-frames   at exit, print the frame count and the longest unpreempted frame's wall time\n"
         "  --net-timeout S   no back-end request waits longer than S seconds\n"
         "  --cycle-levels    at the end of the level list, forget the progress and start over (soak runs)\n";
}

std::string ApplyGameOptionsBeforeWorld(const Options& o) {
  engine::AudioSystem::Configure(o.headless ? engine::audio::Backend::Headless : engine::audio::Backend::Sdl);
  // A desktop has no other app's audio to yield to; the bridge answers for it.
  SoundSystem::SetOtherAudioPlayingQuery(&Plimsa::SDK::PlimsaSDK::IsOtherAudioSourcesPlaying);
  if (!o.server.empty()) {
    // A refused address returns at once, before the time-out, network and advertising-id settings
    // below are made.
    std::string refused = Plimsa::GameInfo::OverrideServer(o.server);
    if (!refused.empty()) return refused;
  }
  if (o.netTimeout > 0) Plimsa::SDK::SetRequestTimeoutCap(o.netTimeout);
  GameApplication::SetCycleLevels(o.cycleLevels);
  if (o.offline) platform::sdk::Device::SetNetworkReachable(false);
  if (o.noAdId) platform::sdk::Device::SetAdvertisingIdOptOut(true);
  return "";
}

// Stops at the first option refused. What earlier options set stays set, which Run allows for by
// ending with status 2.
std::string ApplyGameOptionsWithContent(const Options& o) {
  if (!o.socialScreen.empty() && !Plimsa::SocialScreens::OpenWhenReady(o.socialScreen))
    return "option --social-screen: \"" + o.socialScreen + "\" is not login, friends or inbox (or a list of them)";
  if (!o.socialPick.empty()) {
    std::vector<std::string> picks;
    std::stringstream list(o.socialPick);
    for (std::string pick; std::getline(list, pick, ',');) picks.push_back(pick);
    // getline yields no empty last field: "7,9," gives only "7" and "9". The empty pick added here
    // lets the loop below refuse the trailing comma just as it refuses the gap in "7,,9".
    if (o.socialPick.back() == ',') picks.emplace_back();
    for (const std::string& pick : picks)
      if (pick.empty() || pick.find_first_of(" \t\n") != std::string::npos)
        return "option --social-pick: \"" + o.socialPick + "\" is not a list of user ids, \"cancel\" or \"quit\" joined by \",\"";
    Plimsa::ScriptedPicks::Set(std::move(picks));
  }
  if (!o.lang.empty() && !Localization::SetStartupLanguage(o.lang))
    return "option --lang: \"" + o.lang + "\" is not a language of the game";
  if (!o.level.empty()) {
    using Plimsa::SDK::RemoteConfig;
    // The form is tested before the look-up, so a malformed name and an unknown level get
    // different messages.
    if (!RemoteConfig::IsPlainLevelName(o.level))
      return "option --level: \"" + o.level + "\" is not a level name (letters, digits, \"_\" and \"-\" only)";
    if (!RemoteConfig::IsLevelScene(o.level)) return "option --level: \"" + o.level + "\" is not a level scene of the build";
    Boot::OverrideLevelList({o.level});
  }
  // Only checks that the scene exists, by the file name without folder or extension:
  // "scenes/Shop.json" matches "Shop" but not "shop". Run loads it later.
  if (!o.scene.empty()) {
    bool found = false;
    for (int i = 0; i < engine::SceneManager::SceneCountInBuildSettings() && !found; ++i) {
      std::string path = engine::SceneManager::GetScenePathByBuildIndex(i);
      std::string name = std::filesystem::path(path).stem().string();
      found = name == o.scene;
    }
    if (!found) return "option --scene: \"" + o.scene + "\" is not a scene of the build";
  }
  return "";
}

// Run reads this after the frame loop; a non-empty text turns the exit status to 1.
const std::string& GameStartFailure() { return Boot::StartFailure(); }

}  // namespace app
