// Keysyms as the characters of key events: the platform's function-key characters for the keys that have
// one, else the keysym's Unicode character as UTF-8 (the table comes from Xlib's keysym definitions).
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <X11/keysym.h>

#include "Corvel/Core/StringFunctions.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Private/AppKitState.h"

namespace {

// Turns X11 keysyms into the UTF-8 text of key events. One function covers keys that have a
// function-key or control character, the other covers printing characters, and each answers an
// empty string for a keysym it does not cover. The Unicode table is sorted once, on first use, and
// searched by halves after that.
struct SKeysymUnicode
{
  uint32_t mKeysym;
  uint32_t mUnicode;
};

SKeysymUnicode const kKeysymUnicode[] = {
#include "KeysymUnicode.inc"
};

// Keys with a function-key character (U+F700 onwards) or a control character.
struct SFunctionKey
{
  uint32_t mKeysym;
  uint32_t mCharacter;
};
// Keypad arrows and paging keys share the characters of the main ones, but keypad Enter (0x03)
// stays distinct from Return (0x0D).
SFunctionKey const kFunctionKeys[] = {
    {XK_Up, 0xF700},        {XK_Down, 0xF701},        {XK_Left, 0xF702},       {XK_Right, 0xF703},
    {XK_KP_Up, 0xF700},     {XK_KP_Down, 0xF701},     {XK_KP_Left, 0xF702},    {XK_KP_Right, 0xF703},
    {XK_Insert, 0xF727},    {XK_Delete, 0xF728},      {XK_Home, 0xF729},       {XK_Begin, 0xF72A},
    {XK_End, 0xF72B},       {XK_Prior, 0xF72C},       {XK_Next, 0xF72D},       {XK_KP_Insert, 0xF727},
    {XK_KP_Delete, 0xF728}, {XK_KP_Home, 0xF729},     {XK_KP_End, 0xF72B},     {XK_KP_Prior, 0xF72C},
    {XK_KP_Next, 0xF72D},   {XK_Print, 0xF72E},       {XK_Scroll_Lock, 0xF72F}, {XK_Pause, 0xF730},
    {XK_Sys_Req, 0xF731},   {XK_Break, 0xF732},       {XK_Menu, 0xF735},       {XK_Select, 0xF741},
    {XK_Execute, 0xF742},   {XK_Undo, 0xF743},        {XK_Redo, 0xF744},       {XK_Find, 0xF745},
    {XK_Help, 0xF746},      {XK_Mode_switch, 0xF747}, {XK_BackSpace, 0x7F},    {XK_Return, 0x0D},
    {XK_KP_Enter, 0x03},    {XK_Tab, 0x09},           {XK_KP_Tab, 0x09},       {XK_ISO_Left_Tab, 0x19},
    {XK_Escape, 0x1B},
};

// Empty for a surrogate or a value past U+10FFFF.
std::string Utf8(uint32_t c)
{
  std::string text;
  Corvel::Core::AppendUtf8(text, c);
  return text;
}

} // namespace

namespace Platform {
namespace AppKit {

std::string GetKeysymCharacters(unsigned long keysym, bool* functionKey)
{
  // Set first, so the flag is valid on each way out.
  if (functionKey != nullptr)
    *functionKey = false;
  for (SFunctionKey const& key : kFunctionKeys)
    if (key.mKeysym == keysym)
    {
      // Control characters lie below 0xF700 and do not count: Up sets the flag, Tab does not.
      if (functionKey != nullptr)
        *functionKey = key.mCharacter >= 0xF700;
      return Utf8(key.mCharacter);
    }
  if (keysym >= XK_F1 && keysym <= XK_F35)
  {
    if (functionKey != nullptr)
      *functionKey = true;
    // The F keys are consecutive: F5 gives 0xF708, and F35 gives 0xF726, just below Insert.
    return Utf8(static_cast<uint32_t>(0xF704 + (keysym - XK_F1)));
  }
  return std::string();
}

std::string GetKeysymText(unsigned long keysym)
{
  // Latin-1 keysyms equal their code points. The gap from 0x7F to 0x9F holds control characters.
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
    return Utf8(static_cast<uint32_t>(keysym));
  if ((keysym & 0xFF000000UL) == 0x01000000UL)  // a Unicode keysym
  {
    // The low 24 bits are the code point: 0x010020AC gives U+20AC.
    const uint32_t c = static_cast<uint32_t>(keysym & 0x00FFFFFFUL);
    return c >= 0x20 ? Utf8(c) : std::string();
  }
  static std::vector<std::pair<uint32_t, uint32_t>> const table = [] {
    std::vector<std::pair<uint32_t, uint32_t>> sorted;
    for (SKeysymUnicode const& entry : kKeysymUnicode)
      sorted.emplace_back(entry.mKeysym, entry.mUnicode);
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }();
  // Pairing with 0 sorts before any real entry of that keysym, so the search lands on its first
  // one.
  auto it = std::lower_bound(table.begin(), table.end(), std::make_pair(static_cast<uint32_t>(keysym), 0u));
  // Compares the full keysym, so a value cut short by the cast above does not match. Control
  // characters are left out.
  if (it == table.end() || it->first != keysym || it->second < 0x20)
    return std::string();
  return Utf8(it->second);
}

} // namespace AppKit
} // namespace Platform
