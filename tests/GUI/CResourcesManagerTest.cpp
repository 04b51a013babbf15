/*
 * Checks the shared resource manager and one built locally. The first test reads system cursors, a
 * cursor file and the font manager through the singleton. The second fills a private manager with
 * objects that count their own deletion, so purging it leaves the singleton alone.
 */
#include "Corvel/GUI/CResourcesManager.h"

#include <gtest/gtest.h>

#include <memory>

#include "Corvel/Graphics/CFont.h"
#include "Corvel/GUI/ICursor.h"
#include "Platform/AppKit/AppKit.h"

namespace CResourcesManagerTestUnit {
namespace {

using Corvel::GUI::CResourcesManager;
using Corvel::GUI::ICursor;

TEST(CResourcesManager, SystemCursorsWrapThePlatformsAndCursorFilesGiveNothing)
{
  CResourcesManager& manager = CResourcesManager::GetInstance();
  EXPECT_EQ(&manager, &CResourcesManager::GetInstance());
  // The caller owns the returned cursor, hence the unique_ptr. Index 0 must give the arrow and
  // index 1 the pointing hand.
  std::unique_ptr<ICursor> arrow(manager.GetSystemCursor(0));
  ASSERT_NE(nullptr, arrow);
  EXPECT_EQ(static_cast<void*>(NSCursorNamed("arrow")), arrow->GetNativeCursor());
  std::unique_ptr<ICursor> hand(manager.GetSystemCursor(1));
  ASSERT_NE(nullptr, hand);
  EXPECT_EQ(static_cast<void*>(NSCursorNamed("pointingHand")), hand->GetNativeCursor());
  EXPECT_EQ(nullptr, manager.LoadCursor("/usr/share/icons/any.cur"));
  EXPECT_EQ(&Corvel::Graphics::GetFontManager(), &manager.GetFontManager());
}

TEST(CResourcesManager, PurgeAlwaysDeletesTheNamedObjects)
{
  struct CNamed : public Corvel::Core::IDestroy
  {
    explicit CNamed(int& deleted) : mDeleted(deleted) {}
    ~CNamed() override { ++mDeleted; }
    int& mDeleted;
  };
  CResourcesManager manager;
  int deleted = 0;
  manager.SetNamedObject("first", new CNamed(deleted));
  manager.SetNamedObject("first", new CNamed(deleted));  // replaces and deletes the earlier one
  EXPECT_EQ(1, deleted);
  manager.SetNamedObject("second", new CNamed(deleted));
  ASSERT_NE(nullptr, manager.GetNamedObject("second"));
  manager.Purge(false);
  // One deletion came from replacing "first"; the purge adds its successor and "second", so 1 + 2
  // = 3 even with false passed.
  EXPECT_EQ(3, deleted);
  EXPECT_EQ(nullptr, manager.GetNamedObject("second"));
}

} // namespace
} // namespace CResourcesManagerTestUnit
