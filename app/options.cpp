/*
 * Turns the words of the command line into an Options record or a line of error text. ParseOptions
 * walks the words once from left to right, stores flags and values as it meets them, stops at the
 * first bad one and hands words it does not handle itself to ParseGameOption. CheckCombinations
 * then looks at the finished record, so whether two options clash does not depend on their order.
 * Usage has the same split, with the game's own options in the middle of the text.
 */
#include "app/options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/game_options.h"

namespace app {
namespace {

// A finite number written out whole: "nan", "inf" and values past a
// double's range are refused.
bool ToDouble(const std::string& text, double& out) {
  // strtod skips leading white space by itself, so " 5" would pass without this test.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(text.c_str(), &end);
  // The end test refuses trailing text: "5s" stops at the "s". errno is cleared beforehand because
  // strtod sets it on a range error but does not reset it on success.
  return end && *end == '\0' && errno != ERANGE && std::isfinite(out);
}

// A whole number of 0 or more that fits in 64 bits, digits only.
bool ToUnsigned(const std::string& text, uint64_t& out) {
  // strtoull would take a sign and turn "-1" into 18446744073709551615, so the digits are checked
  // first. One more than that maximum passes here and is caught by ERANGE.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  errno = 0;
  out = std::strtoull(text.c_str(), nullptr, 10);
  return errno != ERANGE;
}

// A folder option's value: "" when it works, else why not.
std::string CheckFolder(const std::string& option, const std::string& dir, bool mustExist) {
  if (dir.empty()) return "option " + option + " needs a folder, got an empty value";
  std::error_code ec;
  // The error_code overloads keep a file system error from throwing; a path that cannot be
  // examined counts as not existing, which passes unless mustExist is set.
  bool exists = std::filesystem::exists(dir, ec);
  if (exists && !std::filesystem::is_directory(dir, ec)) return "option " + option + ": \"" + dir + "\" is not a folder";
  if (!exists && mustExist) return "option " + option + ": the folder \"" + dir + "\" does not exist";
  return "";
}

// Options that each parse but cannot work together.
ParseResult& CheckCombinations(ParseResult& r) {
  if (r.error.empty() && r.options.headless && !r.options.screenshot.empty())
    r.error = "option --screenshot needs the window; it cannot be used with --headless";
  const Options& o = r.options;
  if (r.error.empty() && !o.record.empty() && !o.replay.empty())
    r.error = "options --record and --replay cannot be used together";
  // A replay runs the recorded options; only how it is shown may change.
  if (r.error.empty() && !o.replay.empty() &&
      (o.seconds || o.fixedDt || o.seedGiven || !o.dataDir.empty() || !o.assetsDir.empty() || !o.scene.empty() ||
       o.autoplay || o.levels || !o.level.empty() || o.offline || !o.server.empty() || !o.lang.empty() || o.noAdId ||
       o.watch))
    r.error = "option --replay takes the run's options from its file; only --headless, --verbose, --strict and "
              "--screenshot go with it";
  if (r.error.empty() && !o.record.empty() && o.watch)
    r.error = "option --watch changes content while the game runs; a recording of it could not be replayed";
  if (r.error.empty()) r.error = CheckGameOptions(r.options);
  return r;
}

}  // namespace

const char* Usage() {
  // Built on the first call, because GameUsage() is joined in at run time; being static, it keeps
  // the returned pointer valid after the call.
  static const std::string text = std::string(
         "usage: doodlewick [options]\n"
         "  --headless        no window and no audio device\n"
         "  --seconds S       stop after S seconds of simulated time\n"
         "  --fixed-dt S      every frame advances exactly S seconds, as fast as it can\n"
         "  --seed N          seed of the random generator\n"
         "  --verbose         show information and warning log lines\n"
         "  --data-dir DIR    folder for the player's data (default: $XDG_DATA_HOME/doodlewick)\n"
         "  --assets DIR      folder of the packaged content\n"
         "  --scene NAME      start the named scene instead of the start-up scene\n"
         "  --strict          exit with status 3 when a warning or an error was logged\n"
         "  --screenshot FILE write the last frame as a PNG before exiting (not with --headless)\n"
         "  --record FILE     write the run (options, seed, input, each frame's state) to a replay file\n"
         "  --replay FILE     play a replay file back; exit 1 at the first frame that differs, 2 on a bad file\n"
         "  --watch           reload changed levels, prefabs, materials and texts while running\n") +
         GameUsage() +
         "  --help            this text\n"
         "  --version         the version\n";
  return text.c_str();
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    // A reference to the option's own word: it still names the option after value() has moved i on
    // to the value.
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = "option " + a + " needs a value";
        return false;
      }
      // Takes the next word whatever it looks like, so "--scene --strict" asks for a scene named
      // "--strict". Moving i keeps the loop from reading the value as an option.
      out = args[++i];
      return true;
    };
    std::string v;
    // These flags are just set; --help does not end the walk, so a bad option after it still gives
    // an error.
    if (a == "--headless") o.headless = true;
    else if (a == "--verbose") o.verbose = true;
    else if (a == "--strict") o.strict = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--seconds" || a == "--fixed-dt") {
      if (!value(v)) return r;
      double d = 0;
      // A year of simulated time is more than any run needs; beyond it the
      // frame clock loses its precision.
      if (!ToDouble(v, d) || d <= 0 || d > 365.0 * 24 * 3600) {
        r.error = "option " + a + " needs a positive, finite number of seconds, got \"" + v + "\"";
        return r;
      }
      (a == "--seconds" ? o.seconds : o.fixedDt) = d;
    } else if (a == "--seed") {
      if (!value(v)) return r;
      if (!ToUnsigned(v, o.seed)) {
        r.error = "option --seed needs a whole number from 0 to 18446744073709551615, got \"" + v + "\"";
        return r;
      }
      // A seed of 0 is valid and also the default, so a flag tells whether one was given;
      // CheckCombinations relies on it.
      o.seedGiven = true;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return r;
      // Made on demand; only something in the way or no name at all is refused.
      if (r.error = CheckFolder(a, o.dataDir, false); !r.error.empty()) return r;
    } else if (a == "--assets") {
      if (!value(o.assetsDir)) return r;
      if (r.error = CheckFolder(a, o.assetsDir, true); !r.error.empty()) return r;
    } else if (a == "--scene") {
      if (!value(o.scene)) return r;
      if (o.scene.empty()) {
        r.error = "option --scene needs a scene name";
        return r;
      }
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return r;
      if (o.screenshot.empty()) {
        r.error = "option --screenshot needs a file name";
        return r;
      }
    } else if (a == "--record" || a == "--replay") {
      if (!value(a == "--record" ? o.record : o.replay)) return r;
      if ((a == "--record" ? o.record : o.replay).empty()) {
        r.error = "option " + a + " needs a file name";
        return r;
      }
    } else if (a == "--watch") {
      o.watch = true;
    } else if (ParseGameOption(args, i, o, r.error)) {
      // A known game option can still carry a bad value; one that is not known falls through to
      // the usage error.
      if (!r.error.empty()) return r;
    } else {
      r.error = "unknown option " + a;
      r.showUsage = true;
      return r;
    }
  }
  return CheckCombinations(r);
}

}  // namespace app
