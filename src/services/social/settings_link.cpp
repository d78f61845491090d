// The settings screen's social buttons reach this module through the screen
// hooks: a SocialSettingsLink in the start-up scene installs them while it
// lives (those still empty; a test's own stay) and takes them down again.

#include "src/services/social/social.h"
#include "src/ui/screens/screens.h"

namespace Plimsa {

namespace {

class SocialSettingsLink : public engine::Component {
 public:
  void Awake() override {
    ScreenHooks& hooks = ScreenHooks::Get();
    Install(hooks.isSocialLoggedIn, [] {
      FBManager* fb = FBManager::Instance();
      return fb && fb->HasAccessToken();
    });
    Install(hooks.socialLogin, [] { SocialScreens::OpenLogin(); });
    Install(hooks.socialLogout, [] {
      if (FBManager* fb = FBManager::Instance()) fb->onFacebookLogoutRequest();
    });
    Install(hooks.openSocialFriends, [] { SocialScreens::OpenFriends(); });
    Install(hooks.openSocialInbox, [] { SocialScreens::OpenInbox(); });
  }

  void OnDestroy() override {
    for (const auto& takeDown : installed_) takeDown();
    installed_.clear();
  }

 private:
  template <class F, class G>
  void Install(std::function<F>& hook, G call) {
    if (hook) return;
    hook = std::move(call);
    installed_.push_back([&hook] { hook = {}; });
  }

  std::vector<std::function<void()>> installed_;
};

}  // namespace

DW_REGISTER_COMPONENT(SocialSettingsLink, "SocialSettingsLink") {}

}  // namespace Plimsa
