/*
 * Translates between key codes and their text names through one constexpr table whose order is
 * checked at compile time. Code to name is a direct index into that table, name to code a linear
 * walk over it, and the table can also be handed out whole as a span. KeyCode::None doubles as the
 * failure value: unknown text gives None, and None itself or a number outside the enum gives an
 * empty string.
 */
#include <array>

#include "engine/input/input.h"

namespace engine {
namespace {

constexpr std::array<std::pair<KeyCode, const char*>, static_cast<int>(KeyCode::Count)> NAMES{{
    {KeyCode::None, "None"},
    {KeyCode::Escape, "Escape"}, {KeyCode::Return, "Return"}, {KeyCode::Space, "Space"},
    {KeyCode::Backspace, "Backspace"}, {KeyCode::Tab, "Tab"}, {KeyCode::Delete, "Delete"},
    {KeyCode::LeftArrow, "LeftArrow"}, {KeyCode::RightArrow, "RightArrow"},
    {KeyCode::UpArrow, "UpArrow"}, {KeyCode::DownArrow, "DownArrow"},
    {KeyCode::F1, "F1"}, {KeyCode::F2, "F2"}, {KeyCode::F3, "F3"}, {KeyCode::F4, "F4"},
    {KeyCode::F5, "F5"}, {KeyCode::F6, "F6"}, {KeyCode::F7, "F7"}, {KeyCode::F8, "F8"},
    {KeyCode::F9, "F9"}, {KeyCode::F10, "F10"}, {KeyCode::F11, "F11"}, {KeyCode::F12, "F12"},
    {KeyCode::Alpha0, "Alpha0"}, {KeyCode::Alpha1, "Alpha1"}, {KeyCode::Alpha2, "Alpha2"},
    {KeyCode::Alpha3, "Alpha3"}, {KeyCode::Alpha4, "Alpha4"}, {KeyCode::Alpha5, "Alpha5"},
    {KeyCode::Alpha6, "Alpha6"}, {KeyCode::Alpha7, "Alpha7"}, {KeyCode::Alpha8, "Alpha8"},
    {KeyCode::Alpha9, "Alpha9"},
    {KeyCode::A, "A"}, {KeyCode::B, "B"}, {KeyCode::C, "C"}, {KeyCode::D, "D"}, {KeyCode::E, "E"},
    {KeyCode::F, "F"}, {KeyCode::G, "G"}, {KeyCode::H, "H"}, {KeyCode::I, "I"}, {KeyCode::J, "J"},
    {KeyCode::K, "K"}, {KeyCode::L, "L"}, {KeyCode::M, "M"}, {KeyCode::N, "N"}, {KeyCode::O, "O"},
    {KeyCode::P, "P"}, {KeyCode::Q, "Q"}, {KeyCode::R, "R"}, {KeyCode::S, "S"}, {KeyCode::T, "T"},
    {KeyCode::U, "U"}, {KeyCode::V, "V"}, {KeyCode::W, "W"}, {KeyCode::X, "X"}, {KeyCode::Y, "Y"},
    {KeyCode::Z, "Z"},
    {KeyCode::LeftShift, "LeftShift"}, {KeyCode::RightShift, "RightShift"},
    {KeyCode::PadA, "PadA"}, {KeyCode::PadB, "PadB"}, {KeyCode::PadX, "PadX"}, {KeyCode::PadY, "PadY"},
    {KeyCode::PadBack, "PadBack"}, {KeyCode::PadStart, "PadStart"},
    {KeyCode::PadLeftShoulder, "PadLeftShoulder"}, {KeyCode::PadRightShoulder, "PadRightShoulder"},
    {KeyCode::PadUp, "PadUp"}, {KeyCode::PadDown, "PadDown"}, {KeyCode::PadLeft, "PadLeft"},
    {KeyCode::PadRight, "PadRight"},
}};

// The table is indexed by the key's number: a key added to the enum without
// a name here fails to compile instead of naming the wrong key.
constexpr bool InOrder() {
  // A list shorter than the enum leaves zero-filled rows at the end, and their null name stops the
  // build here.
  for (std::size_t i = 0; i < NAMES.size(); ++i)
    if (static_cast<std::size_t>(NAMES[i].first) != i || NAMES[i].second == nullptr) return false;
  return true;
}
static_assert(InOrder(), "every key has its name, in the enum's order");

}  // namespace

// Only the parameter's type matters, to pick the overload. The span views the static table, None
// row included, so it stays valid.
std::span<const std::pair<KeyCode, const char*>> EnumNames(KeyCode) { return NAMES; }

// The match is exact and case-sensitive: "Escape" is found, "escape" gives None.
KeyCode KeyCodeFromName(std::string_view name) {
  for (const auto& [key, text] : NAMES)
    if (key != KeyCode::None && name == text) return key;
  return KeyCode::None;
}

const char* KeyCodeName(KeyCode key) {
  const int k = static_cast<int>(key);
  return k > 0 && k < static_cast<int>(KeyCode::Count) ? NAMES[static_cast<std::size_t>(k)].second : "";
}

// Relies on the pad keys standing together in the enum: a key inserted between PadA and PadRight
// counts as a pad key, one added after PadRight does not.
bool IsPadKey(KeyCode key) { return key >= KeyCode::PadA && key <= KeyCode::PadRight; }

}  // namespace engine
