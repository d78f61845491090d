/*
 * Keeps a tree of named volume groups and turns their decibel levels into one gain per group.
 * Configure checks a layout and stores it as a flat list in which each parent comes before its
 * children, with the root at index 0. SetFloat then changes levels by parameter name, and changed_
 * tells the owner when gains need refreshing.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"

namespace engine::audio {
namespace {

float ClampDecibels(float decibels) { return std::clamp(decibels, SILENCE_DB, MAX_DB); }

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

}  // namespace

// Each 20 dB is a factor of ten, so -20 dB gives 0.1. Levels at or below SILENCE_DB, and NaN, give
// exactly 0.
float DecibelsToGain(float decibels) {
  if (!(decibels > SILENCE_DB)) return 0.0f;
  return std::pow(10.0f, decibels / 20.0f);
}

MixerLayout DefaultMixerLayout() {
  return {{
      {"Master", "", "MasterVolume", 0.0f},
      {"Music", "Master", "MusicVolume", 0.0f},
      {"SFX", "Master", "SFXVolume", 0.0f},
      {"Ambience", "Master", "AmbienceVolume", 0.0f},
  }};
}

Mixer::Mixer(const MixerLayout& layout) { Configure(layout); }

// Replaces all groups and their levels. Faulty entries are logged and then skipped or repaired, so
// one bad entry does not cost the rest of the layout.
void Mixer::Configure(const MixerLayout& layout) {
  groups_.clear();
  for (const MixerGroupDesc& desc : layout.groups) {
    if (desc.name.empty()) {
      platform::log::Error("Audio: a mixer group has no name; skipped");
      continue;
    }
    if (Find(desc.name) >= 0) {
      platform::log::Error("Audio: mixer group " + Quoted(desc.name) + " is declared twice; the second is skipped");
      continue;
    }
    Group group{desc.name, -1, desc.parameter, 0.0f};
    if (std::isnan(desc.decibels))
      platform::log::Error("Audio: mixer group " + Quoted(desc.name) + " has no valid level; using 0 dB");
    else
      group.decibels = ClampDecibels(desc.decibels);
    if (!groups_.empty()) {
      // Searches just the groups stored so far, so a parent index is always smaller than its
      // child's and no cycle can form. A parent declared later counts as unknown and the group
      // goes under the root.
      group.parent = Find(desc.parent);
      if (group.parent < 0) {
        platform::log::Error("Audio: mixer group " + Quoted(desc.name) + " has unknown parent " + Quoted(desc.parent) +
                             "; attached to " + Quoted(groups_[0].name));
        group.parent = 0;
      }
    }
    bool taken = std::any_of(groups_.begin(), groups_.end(),
                             [&](const Group& g) { return !desc.parameter.empty() && g.parameter == desc.parameter; });
    if (taken) {
      platform::log::Error("Audio: mixer parameter " + Quoted(desc.parameter) + " of group " + Quoted(desc.name) +
                           " is already used; dropped");
      group.parameter.clear();
    }
    groups_.push_back(std::move(group));
  }
  // Guarantees at least one group, which RootGroup and GroupGain rely on when they index
  // groups_[0]. The nested call does its own notifying, hence the return.
  if (groups_.empty()) {
    platform::log::Error("Audio: the mixer layout has no usable group; using the default layout");
    Configure(DefaultMixerLayout());
    return;
  }
  if (changed_) changed_();
}

int Mixer::Find(std::string_view group) const {
  for (std::size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].name == group) return static_cast<int>(i);
  return -1;
}

// Returns true whenever the parameter exists, even if the clamped level equals the old one;
// changed_ runs just for a real change.
bool Mixer::SetFloat(std::string_view parameter, float decibels) {
  if (std::isnan(decibels)) {
    platform::log::Warning("Audio: mixer parameter " + Quoted(parameter) + " cannot be set to NaN");
    return false;
  }
  for (Group& group : groups_) {
    if (parameter.empty() || group.parameter != parameter) continue;
    float level = ClampDecibels(decibels);
    if (level != group.decibels) {
      group.decibels = level;
      if (changed_) changed_();
    }
    return true;
  }
  platform::log::Warning("Audio: unknown mixer parameter " + Quoted(parameter));
  return false;
}

std::optional<float> Mixer::GetFloat(std::string_view parameter) const {
  for (const Group& group : groups_)
    if (!parameter.empty() && group.parameter == parameter) return group.decibels;
  return std::nullopt;
}

bool Mixer::HasGroup(std::string_view group) const { return Find(group) >= 0; }

const std::string& Mixer::RootGroup() const { return groups_[0].name; }

// Multiplies gains from the group up to the root, whose parent of -1 ends the loop. With Master
// and Music both at -20 dB, Music gets 0.1 * 0.1 = 0.01. An unknown name is treated as the root.
float Mixer::GroupGain(std::string_view group) const {
  float gain = 1.0f;
  for (int i = std::max(Find(group), 0); i >= 0; i = groups_[i].parent) gain *= DecibelsToGain(groups_[i].decibels);
  return gain;
}

}  // namespace engine::audio
