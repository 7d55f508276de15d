// The people of the demo: each character's own figure in its own colours, so that a player tells them apart on
// the field and in a battle.
#pragma once
#include <cstdint>
#include <vector>

// A figure's colours (0xRRGGBB) and build.
struct FigureLook {
  uint32_t hair, skin, body, trim, legs, boots;
  bool longHair;  // hair down to the shoulders
  bool gown;      // a long dress or robe over the legs
};

// The walking bank of the look: 8 sprites of 24 x 48 standing on their bottom centre, facing up, right, down
// and left (sprites 2d and 2d + 1: standing and mid-step, so that walking swings the legs and arms and keeps
// every colour).
std::vector<uint8_t> FigureBank(const FigureLook& look);

// The demo's characters.
inline constexpr FigureLook kLeaderLook = {0x6A4020, 0xF0C8A0, 0x3050C0, 0xD03030,
                                           0x303848, 0x5A3818, false,    false};
inline constexpr FigureLook kMemberLook = {0xE8D070, 0xF4D4B0, 0x2E9A50, 0xF0F0E0, 0x206838, 0x404040, true, true};
inline constexpr FigureLook kWomanLook = {0x281810, 0xF0C8A0, 0xC03048, 0xF8F0F0, 0x802030, 0x301818, true, true};
inline constexpr FigureLook kShopLook = {0x909090, 0xE8B890, 0xF0F0E8, 0x8A5A30, 0x4A3A28, 0x2A2018, false, false};
inline constexpr FigureLook kInnLook = {0xF8F8F8, 0xF0C8A0, 0x704090, 0xF8F8F8, 0x503070, 0x302030, false, true};
