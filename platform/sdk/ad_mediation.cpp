/*
 * Simulates an ad mediation SDK in memory, on a clock that moves only when Tick is called. Loads,
 * shows, clicks and closes change one shared state at once but queue their events with a due time,
 * and Tick delivers those that have come due. Load results come from a scripted list or, once that
 * is empty, from a random draw against the fill rate. A full-screen ad goes from loading to loaded
 * to showing, and showing it uses up the load. The state has no lock, so calls and ticks belong on
 * one thread.
 */
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <random>

#include "platform/log/log.h"
#include "platform/sdk/sdk.h"

namespace platform::sdk {

namespace {

struct Pending {
  // An absolute time on the State::now clock, not a delay.
  double due = 0;
  std::function<void()> deliver;
};

// One full-screen unit's slot. The two flags are never both true; both are false before a load,
// after a failed one and once the ad is shown.
struct Loadable {
  bool loading = false;
  bool loaded = false;
  std::string creative;
};

struct State {
  AdMediationSettings settings;
  std::map<AdFormat, std::deque<LoadOutcome>> scripts;
  std::map<AdFormat, AdFormatEvents> events;
  std::string key, userId;
  bool initStarted = false, initialized = false;
  std::function<void()> initializedHandler;
  double now = 0;
  std::vector<Pending> queue;
  BannerState banner;
  // Set once the current banner has reported its revenue, so hiding and showing it again does not
  // pay twice. CreateBanner clears it.
  bool bannerPaid = false;
  std::map<std::string, Loadable> interstitials, rewarded;
  // Shared by interstitial and rewarded ads, so at most one full-screen ad is up at a time.
  std::optional<FullScreenAdState> showing;
  // A fixed seed makes the unscripted outcomes repeat from run to run.
  std::mt19937 random{20261224u};
  int creativeCounter = 0;
};

State& S() {
  static State state;
  return state;
}

// Even a delay of 0 does not call back at once: the event waits for Tick, so a caller's own code
// finishes before its handler runs.
void Later(double delay, std::function<void()> deliver) { S().queue.push_back({S().now + delay, std::move(deliver)}); }

// Looked up at delivery, so handlers replaced after a request still get its events. A format
// without handlers gets an empty entry, which is why callers test each handler before calling it.
const AdFormatEvents& EventsOf(AdFormat format) { return S().events[format]; }

AdInfo InfoOf(const std::string& unit, const std::string& creative, double revenue = 0) {
  return {unit, creative, "HouseAds", "house-" + unit, revenue};
}

const char* FormatName(AdFormat format) {
  switch (format) {
    case AdFormat::BANNER: return "banner";
    case AdFormat::INTERSTITIAL: return "interstitial";
    case AdFormat::REWARDED: return "rewarded";
  }
  return "ad";
}

// A scripted outcome is used up by one load and leaves the random sequence untouched. Otherwise
// the roll lies in [0, 1), so a fill rate of 0 never fills, and with 0.25 a roll of 0.2 fills
// while 0.25 does not.
LoadOutcome Draw(AdFormat format) {
  State& s = S();
  auto& script = s.scripts[format];
  if (!script.empty()) {
    LoadOutcome outcome = script.front();
    script.pop_front();
    return outcome;
  }
  double roll = std::uniform_real_distribution<double>(0.0, 1.0)(s.random);
  return roll < s.settings.fillRate ? LoadOutcome::FILL : LoadOutcome::NO_FILL;
}

// Asks for one ad; onFill(creative) or onFail(error) runs when the answer is due.
void StartLoad(AdFormat format, const std::string& unit, std::function<void(const std::string&)> onFill,
               std::function<void(const AdErrorInfo&)> onFail) {
  // The outcome and the delay are fixed when the load is requested; later changes to the script or
  // the settings do not affect it.
  LoadOutcome outcome = Draw(format);
  const AdMediationSettings& set = S().settings;
  switch (outcome) {
    case LoadOutcome::FILL: {
      // The counter is shared by all formats: a banner filled first is "banner-1" and an
      // interstitial filled next is "interstitial-2".
      std::string creative = std::string(FormatName(format)) + "-" + std::to_string(++S().creativeCounter);
      Later(set.loadSeconds, [onFill, creative] { onFill(creative); });
      return;
    }
    case LoadOutcome::NO_FILL:
      Later(set.loadSeconds, [onFail] { onFail({AdErrorCode::NO_FILL, "No fill"}); });
      return;
    case LoadOutcome::TIMEOUT:
      Later(set.timeoutSeconds, [onFail] { onFail({AdErrorCode::NETWORK_TIMEOUT, "The ad request timed out"}); });
      return;
    case LoadOutcome::ERROR:
      Later(set.loadSeconds, [onFail] { onFail({AdErrorCode::AD_LOAD_FAILED, "The ad failed to load"}); });
      return;
  }
  (void)unit;
}

void LoadFullScreen(AdFormat format, std::map<std::string, Loadable>& units, const std::string& unit) {
  Loadable& slot = units[unit];
  // A repeated load is dropped without an event and without using up a scripted outcome.
  if (slot.loading || slot.loaded) return;
  slot.loading = true;
  StartLoad(
      format, unit,
      [format, &units, unit](const std::string& creative) {
        // The slot is found again by name when the answer comes. The map reference stays valid
        // because the map is a member of the static State, which Reset assigns in place.
        Loadable& s = units[unit];
        // The flags change before the handler runs, so a handler can show the ad at once, or retry
        // after a failure.
        s.loading = false;
        s.loaded = true;
        s.creative = creative;
        if (const auto& handler = EventsOf(format).loaded) handler(unit, InfoOf(unit, creative));
      },
      [format, &units, unit](const AdErrorInfo& error) {
        units[unit].loading = false;
        if (const auto& handler = EventsOf(format).loadFailed) handler(unit, error);
      });
}

void ShowFullScreen(AdFormat format, std::map<std::string, Loadable>& units, const std::string& unit) {
  State& s = S();
  auto fail = [format, unit](AdErrorCode code, std::string message) {
    Later(0, [format, unit, code, message] {
      if (const auto& handler = EventsOf(format).displayFailed) handler(unit, {code, message}, InfoOf(unit, ""));
    });
  };
  // Checked before the slot is touched, so a refused show leaves a loaded ad ready for later.
  if (s.showing) return fail(AdErrorCode::FULLSCREEN_AD_ALREADY_SHOWING, "An ad is already on screen");
  Loadable& slot = units[unit];
  if (!slot.loaded) return fail(AdErrorCode::FULLSCREEN_AD_NOT_READY, "No ad is loaded for this unit");
  // The load is spent here, so the unit can load its next ad while this one is on screen. The
  // creative was copied for this ad, and the new load cannot change it.
  slot.loaded = false;
  FullScreenAdState ad;
  ad.format = format;
  ad.unitId = unit;
  ad.creativeIdentifier = slot.creative;
  ad.closeAfter = s.settings.closeAfterSeconds;
  ad.length = format == AdFormat::REWARDED ? s.settings.rewardedSeconds : 0;
  s.showing = ad;
  AdInfo paid = InfoOf(unit, slot.creative, s.settings.revenuePerImpression);
  // One queued call delivers both events, which keeps displayed ahead of revenuePaid.
  Later(0, [format, unit, paid] {
    if (const auto& handler = EventsOf(format).displayed) handler(unit, paid);
    if (const auto& handler = EventsOf(format).revenuePaid) handler(unit, paid);
  });
}

}  // namespace

int FullScreenAdState::SecondsLeft() const {
  // A rewarded ad counts down to its full length, an interstitial to the moment it may be closed.
  // Rounding up keeps 0 for the end: with a target of 5, 3.2 seconds elapsed gives 2 and 4.9 gives
  // 1.
  double target = format == AdFormat::REWARDED ? length : closeAfter;
  return elapsed >= target ? 0 : static_cast<int>(std::ceil(target - elapsed));
}

std::string AdErrorCodeName(AdErrorCode code) {
  switch (code) {
    case AdErrorCode::UNSPECIFIED: return "UNSPECIFIED";
    case AdErrorCode::NO_FILL: return "NO_FILL";
    case AdErrorCode::AD_LOAD_FAILED: return "AD_LOAD_FAILED";
    case AdErrorCode::NETWORK_ERROR: return "NETWORK_ERROR";
    case AdErrorCode::NETWORK_TIMEOUT: return "NETWORK_TIMEOUT";
    case AdErrorCode::NO_NETWORK: return "NO_NETWORK";
    case AdErrorCode::FULLSCREEN_AD_ALREADY_SHOWING: return "FULLSCREEN_AD_ALREADY_SHOWING";
    case AdErrorCode::FULLSCREEN_AD_NOT_READY: return "FULLSCREEN_AD_NOT_READY";
  }
  return "UNSPECIFIED";
}

void AdMediation::Configure(AdMediationSettings settings) {
  settings.fillRate = std::clamp(settings.fillRate, 0.0, 1.0);
  S().settings = settings;
}
const AdMediationSettings& AdMediation::Settings() { return S().settings; }

void AdMediation::ScriptLoads(AdFormat format, std::vector<LoadOutcome> outcomes) {
  auto& script = S().scripts[format];
  // Appends to what is still unused, so several calls form one sequence for the format.
  script.insert(script.end(), outcomes.begin(), outcomes.end());
}

void AdMediation::SetSdkKey(std::string key) { S().key = std::move(key); }

void AdMediation::Initialize() {
  State& s = S();
  // Only the first call counts until Reset; a missing key is logged but does not stop the start.
  if (s.initStarted) return;
  s.initStarted = true;
  if (s.key.empty()) log::Warning("AdMediation: started without an SDK key");
  Later(s.settings.initSeconds, [] {
    // Set before the handler runs, so IsInitialized is already true inside it. The handler is read
    // here, so it may be set after Initialize as long as the delay has not passed.
    S().initialized = true;
    if (S().initializedHandler) S().initializedHandler();
  });
}

bool AdMediation::IsInitialized() { return S().initialized; }
void AdMediation::SetInitializedHandler(std::function<void()> handler) { S().initializedHandler = std::move(handler); }
void AdMediation::SetUserId(std::string userId) { S().userId = std::move(userId); }
const std::string& AdMediation::UserId() { return S().userId; }
void AdMediation::SetEvents(AdFormat format, AdFormatEvents events) { S().events[format] = std::move(events); }

// Replaces the current banner but keeps the visible flag, so a new unit appears on loading if the
// old one was being shown.
void AdMediation::CreateBanner(const std::string& unit) {
  State& s = S();
  s.banner.created = true;
  s.banner.loaded = false;
  s.banner.unitId = unit;
  s.bannerPaid = false;
  StartLoad(
      AdFormat::BANNER, unit,
      [unit](const std::string& creative) {
        // The banner was replaced by another unit while this load was pending, so its fill is
        // ignored.
        if (S().banner.unitId != unit) return;
        S().banner.loaded = true;
        if (const auto& handler = EventsOf(AdFormat::BANNER).loaded) handler(unit, InfoOf(unit, creative));
        // A banner that was already asked for appears as it loads.
        if (S().banner.visible && !S().bannerPaid) {
          S().bannerPaid = true;
          AdInfo paid = InfoOf(unit, creative, S().settings.revenuePerImpression);
          if (const auto& handler = EventsOf(AdFormat::BANNER).revenuePaid) handler(unit, paid);
        }
      },
      [unit](const AdErrorInfo& error) {
        if (const auto& handler = EventsOf(AdFormat::BANNER).loadFailed) handler(unit, error);
      });
}

void AdMediation::SetBannerBackgroundColor(const std::string& unit, std::uint32_t rgba) {
  if (S().banner.unitId == unit) S().banner.backgroundRgba = rgba;
}

void AdMediation::ShowBanner(const std::string& unit) {
  State& s = S();
  if (!s.banner.created || s.banner.unitId != unit) return;
  bool was = s.banner.visible;
  s.banner.visible = true;
  // Covers a banner that loaded before it was shown; the load callback in CreateBanner covers the
  // reverse order.
  if (!was && s.banner.loaded && !s.bannerPaid) {
    s.bannerPaid = true;
    AdInfo paid = InfoOf(unit, "banner", s.settings.revenuePerImpression);
    Later(0, [unit, paid] {
      if (const auto& handler = EventsOf(AdFormat::BANNER).revenuePaid) handler(unit, paid);
    });
  }
}

void AdMediation::HideBanner(const std::string& unit) {
  if (S().banner.unitId == unit) S().banner.visible = false;
}

BannerState AdMediation::Banner() {
  BannerState state = S().banner;
  // The stored flag records that the banner was asked for; callers see it as visible only once it
  // has also loaded.
  state.visible = state.visible && state.loaded;
  return state;
}

void AdMediation::LoadInterstitial(const std::string& unit) {
  LoadFullScreen(AdFormat::INTERSTITIAL, S().interstitials, unit);
}
bool AdMediation::IsInterstitialReady(const std::string& unit) {
  auto it = S().interstitials.find(unit);
  return it != S().interstitials.end() && it->second.loaded;
}
void AdMediation::ShowInterstitial(const std::string& unit, const std::string&, const std::string&) {
  ShowFullScreen(AdFormat::INTERSTITIAL, S().interstitials, unit);
}
void AdMediation::LoadRewardedAd(const std::string& unit) { LoadFullScreen(AdFormat::REWARDED, S().rewarded, unit); }
bool AdMediation::IsRewardedAdReady(const std::string& unit) {
  auto it = S().rewarded.find(unit);
  return it != S().rewarded.end() && it->second.loaded;
}
void AdMediation::ShowRewardedAd(const std::string& unit, const std::string&, const std::string&) {
  ShowFullScreen(AdFormat::REWARDED, S().rewarded, unit);
}

std::optional<FullScreenAdState> AdMediation::Showing() { return S().showing; }

bool AdMediation::Close() {
  State& s = S();
  if (!s.showing || !s.showing->CanClose()) return false;
  FullScreenAdState ad = *s.showing;
  // Cleared at once, so another ad can be shown before the hidden event arrives.
  s.showing.reset();
  Later(0, [ad] {
    if (const auto& handler = EventsOf(ad.format).hidden) handler(ad.unitId, InfoOf(ad.unitId, ad.creativeIdentifier));
  });
  return true;
}

void AdMediation::Click() {
  State& s = S();
  // A full-screen ad takes the click even when a banner is visible beneath it.
  if (s.showing) {
    FullScreenAdState ad = *s.showing;
    Later(0, [ad] {
      if (const auto& handler = EventsOf(ad.format).clicked) handler(ad.unitId, InfoOf(ad.unitId, ad.creativeIdentifier));
    });
  } else if (s.banner.visible && s.banner.loaded) {
    std::string unit = s.banner.unitId;
    Later(0, [unit] {
      if (const auto& handler = EventsOf(AdFormat::BANNER).clicked) handler(unit, InfoOf(unit, "banner"));
    });
  }
}

void AdMediation::Tick(double seconds) {
  State& s = S();
  // A zero or negative step leaves the clock alone but still delivers events that are already due.
  if (seconds > 0) s.now += seconds;
  if (s.showing) {
    s.showing->elapsed += std::max(0.0, seconds);
    // The flag grants the reward once per ad. It is queued before the queue is split below, so it
    // arrives in this same tick; an ad closed before its full length earns none.
    if (s.showing->format == AdFormat::REWARDED && !s.showing->rewardEarned && s.showing->elapsed >= s.showing->length) {
      s.showing->rewardEarned = true;
      FullScreenAdState ad = *s.showing;
      Later(0, [ad] {
        if (const auto& handler = EventsOf(AdFormat::REWARDED).rewardReceived)
          handler(ad.unitId, {"reward", 1}, InfoOf(ad.unitId, ad.creativeIdentifier));
      });
    }
  }
  // Events queued by a handler wait for the next tick, as the real SDK's
  // callbacks arrive on a later frame.
  std::vector<Pending> due;
  std::vector<Pending> later;
  for (Pending& p : s.queue) (p.due <= s.now ? due : later).push_back(std::move(p));
  // A long tick can cover several due times, so events run in time order: entries due at 3, 1 and
  // 1 run as 1, 1, 3, and the two equal ones keep the order they were queued in.
  std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
  // The queue is replaced before any handler runs, so a handler can add events without disturbing
  // the loop below.
  s.queue = std::move(later);
  for (Pending& p : due) p.deliver();
}

// Also drops queued events, handlers, scripts and settings, and restarts the random sequence from
// its seed.
void AdMediation::Reset() { S() = State{}; }

}  // namespace platform::sdk
