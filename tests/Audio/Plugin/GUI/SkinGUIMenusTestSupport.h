#pragma once
// Test helpers of the editor's menus and settings dialogs: the shared fakes, a reader of native menus (titles,
// check marks, enabled state, sub-menus) and a scripted menu choice.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Audio/Plugin/GUI/SkinGUITestFakes.h"
#include "Platform/AppKit/AppKit.h"

namespace SkinGUIMenusTestSupport {

using namespace Corvel;
using namespace Corvel::Audio::Plugin;
using namespace SkinGUITestFakes;

// One item of a native menu, with its sub-menu's items.
struct SRow
{
  std::string mTitle;
  bool mSeparator = false;
  bool mEnabled = true;
  bool mChecked = false;
  std::vector<SRow> mSubmenu;
};

inline std::vector<SRow> ReadMenu(id menu)
{
  std::vector<SRow> rows;
  NSInteger const count = ObjCSend<NSInteger>(menu, "numberOfItems");
  for (NSInteger i = 0; i < count; ++i)
  {
    id const item = ObjCSend<id, NSInteger>(menu, "itemAtIndex:", i);
    SRow row;
    row.mSeparator = ObjCSend<BOOL>(item, "isSeparatorItem") == YES;
    if (!row.mSeparator)
    {
      char const* const title = NSStringUTF8(ObjCSend<id>(item, "title"));
      row.mTitle = title != nullptr ? title : "";
      row.mEnabled = ObjCSend<BOOL>(item, "isEnabled") == YES;
      row.mChecked = ObjCSend<NSInteger>(item, "state") == NSOnState;
      if (ObjCSend<BOOL>(item, "hasSubmenu") == YES)
        row.mSubmenu = ReadMenu(ObjCSend<id>(item, "submenu"));
    }
    rows.push_back(row);
  }
  return rows;
}

inline std::vector<std::string> Titles(std::vector<SRow> const& rows)
{
  std::vector<std::string> titles;
  for (SRow const& row : rows)
    titles.push_back(row.mSeparator ? "-" : row.mTitle);
  return titles;
}

// The row titled title (null when none).
inline SRow const* Find(std::vector<SRow> const& rows, std::string const& title)
{
  for (SRow const& row : rows)
    if (!row.mSeparator && row.mTitle == title)
      return &row;
  return nullptr;
}

// A scripted answer to the next pop-up menu: records what it showed at the top level, then chooses the
// item at mPath (empty: dismisses it).
struct SMenuAnswer
{
  std::vector<int> mPath;
  std::vector<Platform::AppKit::SMenuItemInfo> mShown;
  int mAnswered = 0;
};

inline void AnswerMenu(id window, void* context)
{
  SMenuAnswer* const answer = static_cast<SMenuAnswer*>(context);
  ++answer->mAnswered;
  Platform::AppKit::GetMenuInfo(window, answer->mShown);
  if (answer->mPath.empty() || !Platform::AppKit::ChooseMenuItem(window, answer->mPath))
    Platform::AppKit::DismissMenu(window);
}

inline void PushMenuAnswer(SMenuAnswer& answer)
{
  Platform::AppKit::PushModalScript(&AnswerMenu, &answer);
}

} // namespace SkinGUIMenusTestSupport
