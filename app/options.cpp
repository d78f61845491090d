#include "app/options.h"

#include <cstdlib>

#include "app/game_options.h"

namespace app {
namespace {

bool ToDouble(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0';
}

// Options that each parse but cannot work together.
ParseResult& CheckCombinations(ParseResult& r) {
  if (r.error.empty() && r.options.headless && !r.options.screenshot.empty())
    r.error = "option --screenshot needs the window; it cannot be used with --headless";
  if (r.error.empty()) r.error = CheckGameOptions(r.options);
  return r;
}

}  // namespace

const char* Usage() {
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
         "  --screenshot FILE write the last frame as a PNG before exiting (not with --headless)\n") +
         GameUsage() +
         "  --help            this text\n"
         "  --version         the version\n";
  return text.c_str();
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--verbose") o.verbose = true;
    else if (a == "--strict") o.strict = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--seconds" || a == "--fixed-dt") {
      if (!value(v)) return r;
      double d = 0;
      if (!ToDouble(v, d) || d <= 0) {
        r.error = "option " + a + " needs a positive number of seconds, got \"" + v + "\"";
        return r;
      }
      (a == "--seconds" ? o.seconds : o.fixedDt) = d;
    } else if (a == "--seed") {
      if (!value(v)) return r;
      char* end = nullptr;
      o.seed = std::strtoull(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0') {
        r.error = "option --seed needs a whole number, got \"" + v + "\"";
        return r;
      }
      o.seedGiven = true;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return r;
    } else if (a == "--assets") {
      if (!value(o.assetsDir)) return r;
    } else if (a == "--scene") {
      if (!value(o.scene)) return r;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return r;
      if (o.screenshot.empty()) {
        r.error = "option --screenshot needs a file name";
        return r;
      }
    } else if (ParseGameOption(args, i, o, r.error)) {
      if (!r.error.empty()) return r;
    } else {
      r.error = "unknown option " + a;
      return r;
    }
  }
  return CheckCombinations(r);
}

}  // namespace app
