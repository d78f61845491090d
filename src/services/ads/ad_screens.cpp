// AdScreens: what the stand-in SDKs show, drawn with the game's own UI.

#include <cmath>

#include "engine/ui/ui.h"
#include "src/audio/audio.h"
#include "src/core/utils/utils.h"
#include "src/services/ads/ads.h"
#include "src/core/utils/ui_rect_extension.h"
#include "src/ui/viewstack/viewstack.h"

using platform::sdk::AdFormat;
using platform::sdk::AdMediation;
using platform::sdk::AudioAdAnchor;
using platform::sdk::AudioAds;

DW_REGISTER_COMPONENT(AdScreens, "AdScreens") {
  t.Field("houseAdPrefab", &AdScreens::houseAdPrefab);
  t.Field("bannerPrefab", &AdScreens::bannerPrefab);
  t.Field("audioBadgePrefab", &AdScreens::audioBadgePrefab);
}

// The card's buttons: content wires them to this component on the card's root.
class HouseAdCard : public engine::Component {
 public:
  // A press only tells the mediation; the card itself goes away when SyncHouseAd finds that no ad
  // is showing.
  void OnClosePressed() { AdMediation::Close(); }
  void OnAdPressed() { AdMediation::Click(); }
};

DW_REGISTER_COMPONENT(HouseAdCard, "HouseAdCard") {
  t.Method("OnClosePressed", &HouseAdCard::OnClosePressed);
  t.Method("OnAdPressed", &HouseAdCard::OnAdPressed);
}

namespace {

// A null root or an unknown path gives null, so callers can look up optional parts of a template
// without checking first.
engine::GameObject* Child(engine::GameObject* root, const std::string& path) {
  if (!root) return nullptr;
  engine::Transform* found = root->GetTransform()->Find(path);
  return found ? found->GetGameObject() : nullptr;
}

// Writes only when the text differs, since the sync methods call this every frame; a missing
// object or label is skipped silently.
void SetText(engine::GameObject* root, const std::string& path, const std::string& text) {
  if (engine::GameObject* object = Child(root, path))
    if (auto* label = object->GetComponent<engine::Text>(); label && label->text != text) label->text = text;
}

void SetActive(engine::GameObject* object, bool active) {
  if (object && object->IsActiveSelf() != active) object->SetActive(active);
}

// Red sits in the highest byte and alpha in the lowest: 0xFF000080 gives red 1, green 0, blue 0
// and alpha 128/255, about 0.5.
engine::Color FromRgba(std::uint32_t rgba) {
  return {((rgba >> 24) & 0xFF) / 255.0f, ((rgba >> 16) & 0xFF) / 255.0f, ((rgba >> 8) & 0xFF) / 255.0f,
          (rgba & 0xFF) / 255.0f};
}

// Returns null when the template does not load; the callers then keep an empty reference and try
// again on their next sync.
engine::GameObject* Make(const std::string& path, engine::Transform* parent) {
  engine::Prefab* prefab = engine::Resources::LoadPrefab(path);
  if (!prefab) {
    Logger::Error("no ad template at \"" + path + "\": the ad is not drawn", MaxMediation::TAG);
    return nullptr;
  }
  return engine::Instantiate(prefab, parent);
}

}  // namespace

AdScreens* AdScreens::Find() {
  MaxMediation* mediation = MaxMediation::Instance();
  return mediation ? mediation->GetGameObject()->GetComponent<AdScreens>() : nullptr;
}

// Null while there is no UIManager or its layer list is too short for the overlay; callers skip
// drawing for that frame and ask again on the next.
engine::Transform* AdScreens::OverlayRoot() {
  UIManager* ui = UIManager::Instance();
  auto layer = static_cast<std::size_t>(UILayer::OVERLAY);
  return ui && ui->LayerRoots.size() > layer ? ui->LayerRoots[layer].Get() : nullptr;
}

// The order matters: SyncBanner puts an existing house ad back in front of the strip, so the card
// has to be synced first.
void AdScreens::LateUpdate() {
  SyncHouseAd();
  SyncBanner();
  SyncAudio();
}

void AdScreens::SyncHouseAd() {
  std::optional<platform::sdk::FullScreenAdState> ad = AdMediation::Showing();
  if (!ad) {
    // The card lives only as long as its ad, so the next ad starts from a fresh copy of the
    // template.
    if (houseAd_) engine::Destroy(houseAd_.Get());
    houseAd_ = nullptr;
    return;
  }
  if (!houseAd_) {
    engine::Transform* root = OverlayRoot();
    if (!root) return;
    houseAd_ = Make(houseAdPrefab, root);
    if (!houseAd_) return;
    // In front of everything else on the layer.
    houseAd_->GetTransform()->SetAsLastSibling();
  }
  engine::GameObject* card = houseAd_.Get();
  bool rewarded = ad->format == AdFormat::REWARDED;
  SetText(card, "Card/Kind", rewarded ? "Rewarded ad" : "Ad");
  int left = ad->SecondsLeft();
  std::string countdown;
  // A rewarded ad counts down to its reward, any other ad to the moment it may be closed: with 3
  // seconds left they read "Reward in 3 s" and "Close in 3 s", and at 0 "Reward earned!" and
  // nothing.
  if (rewarded) countdown = left > 0 ? "Reward in " + std::to_string(left) + " s" : "Reward earned!";
  else countdown = left > 0 ? "Close in " + std::to_string(left) + " s" : "";
  SetText(card, "Card/Countdown", countdown);
  SetActive(Child(card, "Card/Close"), ad->CanClose());
  if (engine::GameObject* bar = Child(card, "Card/Progress/Fill")) {
    // The bar fills over the same span the countdown describes. Six seconds into a 15 s rewarded
    // ad it stands at 0.4; an ad with closeAfter 5 is capped at 1. A zero span shows a full bar
    // and avoids the division.
    double span = rewarded ? ad->length : ad->closeAfter;
    if (auto* image = bar->GetComponent<engine::Image>())
      image->fillAmount = span > 0 ? static_cast<float>(std::min(1.0, ad->elapsed / span)) : 1.0f;
  }
}

void AdScreens::KeepBannerSpaceFree(bool bannerShown) {
  // The level's camera draws above the strip while the banner is up, so no
  // part of the play lies under it; the rest of the time it has the whole view.
  engine::Camera* camera = engine::Camera::Main();
  const engine::Rect whole{0, 0, 1, 1};
  // 150 of 1920 units is 0.078125 of the view height, which leaves the camera the upper 0.921875.
  const float strip = BANNER_HEIGHT / 1920.0f;
  const engine::Rect above{0, strip, 1, 1 - strip};
  auto same = [](const engine::Rect& a, const engine::Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  };
  // Only a camera holding one of these two rectangles is changed, so one with its own viewport is
  // left alone. Exact float comparison works because the values compared are the very ones
  // assigned here.
  if (camera && (same(camera->rect, whole) || same(camera->rect, above))) camera->rect = bannerShown ? above : whole;
}

void AdScreens::SyncBanner() {
  platform::sdk::BannerState banner = AdMediation::Banner();
  // Runs before the early return below, so that the camera gets the whole view back once the
  // banner is hidden.
  KeepBannerSpaceFree(banner.visible);
  if (!banner.visible) {
    // The strip is hidden rather than destroyed, and the next show reuses it.
    if (banner_) SetActive(banner_.Get(), false);
    return;
  }
  if (!banner_) {
    engine::Transform* root = OverlayRoot();
    if (!root) return;
    banner_ = Make(bannerPrefab, root);
    if (!banner_) return;
  }
  SetActive(banner_.Get(), true);
  if (auto* image = banner_->GetComponent<engine::Image>()) {
    engine::Color background = FromRgba(banner.backgroundRgba);
    // The SDK's strip is opaque whatever alpha the game asks for its background.
    background.a = 1.0f;
    image->color = background;
  }
  // A strip created while a house ad is up would land in front of it, so the card is moved last
  // again.
  if (houseAd_) houseAd_->GetTransform()->SetAsLastSibling();
}

void AdScreens::SyncAudio() {
  std::vector<platform::sdk::AudioAdUnitState> units = AudioAds::Units();
  // Badges and their playing flags share the index of the unit in the SDK's list; new slots start
  // empty and not playing.
  badges_.resize(units.size());
  badgePlaying_.resize(units.size(), false);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const platform::sdk::AudioAdUnitState& unit = units[i];
    if (!unit.playing) {
      if (badges_[i]) SetActive(badges_[i].Get(), false);
      // Clearing the flag lets the jingle sound again when this unit next starts playing.
      badgePlaying_[i] = false;
      continue;
    }
    if (!badges_[i]) {
      engine::Transform* root = OverlayRoot();
      if (!root) continue;
      badges_[i] = Make(audioBadgePrefab, root);
      if (!badges_[i]) continue;
    }
    engine::GameObject* badge = badges_[i].Get();
    SetActive(badge, true);
    if (auto* rect = badge->GetComponent<engine::RectTransform>()) {
      bool right = unit.logoAnchor == AudioAdAnchor::TOP_RIGHT || unit.logoAnchor == AudioAdAnchor::BOTTOM_RIGHT;
      bool bottom = unit.logoAnchor == AudioAdAnchor::BOTTOM_LEFT || unit.logoAnchor == AudioAdAnchor::BOTTOM_RIGHT;
      // Anchor and pivot share one corner, with y counted upwards: TOP_RIGHT gives (1, 1) and
      // BOTTOM_LEFT gives (0, 0).
      rect->anchorMin = rect->anchorMax = {right ? 1.0f : 0.0f, bottom ? 0.0f : 1.0f};
      rect->pivot = rect->anchorMin;
      // The SDK's units are density points; the canvas has about three units to one.
      float size = static_cast<float>(unit.logoSize) * 2.0f;
      rect->sizeDelta = {size, size};
      // The signs turn the offsets inwards from the corner: a TOP_RIGHT logo with logoX 10 and
      // logoY 20 is placed at (-20, -40).
      rect->anchoredPosition = {(right ? -1.0f : 1.0f) * unit.logoX * 2.0f, (bottom ? 1.0f : -1.0f) * unit.logoY * 2.0f};
    }
    bool rewarded = unit.type == platform::sdk::AudioAdType::REWARDED_AUDIO_LOGO_AD;
    SetText(badge, "Label", rewarded ? "Reward" : "Ad");
    // The flag limits the jingle to once per playback, though this runs every frame. It is reached
    // only after the badge exists, so a failed template delays the sound too.
    if (!badgePlaying_[i]) {
      badgePlaying_[i] = true;
      // The house audio ad is the game's own jingle.
      if (SoundSystem* sound = SoundSystem::Instance()) sound->PlaySFX(SoundIDs::SFX_SONIC_BRAND);
    }
  }
}

// Gives an empty rectangle without a card, a close button or its RectTransform. A button that is
// still hidden does have a rectangle, so ask IsCloseButtonShown before aiming at it.
engine::Rect AdScreens::CloseButtonScreenRect() const {
  engine::GameObject* close = houseAd_ ? Child(houseAd_.Get(), "Card/Close") : nullptr;
  auto* rect = close ? close->GetComponent<engine::RectTransform>() : nullptr;
  return rect ? UIRectExtension::GetScreenRect(*rect) : engine::Rect{};
}

bool AdScreens::IsCloseButtonShown() const {
  engine::GameObject* close = houseAd_ ? Child(houseAd_.Get(), "Card/Close") : nullptr;
  // Checks the whole parent chain, so a button inside a hidden card does not count as shown.
  return close && close->IsActiveInHierarchy();
}
