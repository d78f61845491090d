#pragma once
// What the view-stack tests share: recording views, view templates made in
// the test (with or without the packaged show/hide controller), and a world
// with the packaged UIManager prefab.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "platform/log/log.h"
#include "src/ui/viewstack/viewstack.h"

namespace viewtest {

// "<view>:<hook>" for every hook a Probe heard, in order; callbacks of the
// tests add their own entries.
std::vector<std::string>& Journal();
// The frame in which each "<view>:<hook>" was last heard.
std::map<std::string, uint64_t>& Frames();

// A view that notes every hook it hears. OnActivated notes whether the view
// was active when it heard it.
class Probe : public UIView {
 public:
  std::string Name() const;

  void OnLoaded() override { Note("OnLoaded"); }
  void PlayShowAnimation() override;
  void OnStartPlayingAnimShow() override { Note("OnStartPlayingAnimShow"); }
  void OnEndPlayingAnimShow() override;
  void PlayHideAnimation() override;
  void OnStartPlayingAnimHide() override { Note("OnStartPlayingAnimHide"); }
  void OnEndPlayingAnimHide() override;
  void OnUnloaded() override { Note("OnUnloaded"); }
  void OnActivated() override { Note(IsActive() ? "OnActivated" : "OnActivated(inactive)"); }
  void OnDeactivated() override { Note("OnDeactivated"); }

 private:
  void Note(const std::string& hook);
};

// A second kind of view, for the typed look-ups.
class Panel : public Probe {};

// How a test view animates.
enum class Anim {
  None,          // no animator: shows and hides at once
  Packaged,      // the packaged "Animations/ViewShowHide"
  NoEnd,         // a controller whose clips never report their end
  Disabled,      // the packaged controller on a disabled animator
  NoController,  // an animator without a controller
  NoTrigger,     // a controller without the "Show" and "Hide" triggers
};

// The name of a view (its object's name without "(Clone)"), "none" for none.
std::string NameOf(const UIView* view);

class ViewStackTest : public ::testing::Test {
 protected:
  static constexpr double DT = 0.02;

  ViewStackTest();
  ~ViewStackTest() override;
  void SetUp() override;

  // Adds the template "Test/<name>" holding a view of `type`.
  void AddView(const std::string& name, bool fullscreen = false, Anim anim = Anim::None,
               const std::string& type = "ViewStackTest.Probe");
  // Pushes "Test/<name>" and expects it to be done before the call returns.
  UIView* PushNow(const std::string& name, UILayer layer = UILayer::FOREGROUND);
  // Steps frames of DT until `done` holds; fails after `maxFrames`. Returns the frames stepped.
  int StepUntil(const std::function<bool()>& done, int maxFrames = 200);
  // The layer's stack bottom up as "A+ B-" (+ active, - inactive).
  std::string StackOf(UILayer layer) const;
  // Lines of the log that contain `fragment`.
  int LogCount(const std::string& fragment) const { return log.Count(fragment); }

  struct RootGuard {
    RootGuard();
    ~RootGuard();
    std::string previous;
    bool found = false;
  } root;
  engine::World world;
  platform::log::Capture log;
  UIManager* manager = nullptr;
};

}  // namespace viewtest
