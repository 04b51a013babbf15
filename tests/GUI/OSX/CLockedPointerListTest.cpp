/*
 * Checks what a pointer list does to its adapters when it is destroyed: those still listed get
 * Detach and then delete, one entry after the other, while removed ones are left alone. The
 * adapters write to a shared log, so the order is compared as well.
 */
#include "Corvel/GUI/OSX/CLockedPointerList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CLockedPointerListTestUnit {
namespace {

using Corvel::GUI::CLockedPointerList;

std::vector<std::string> gLog;

struct SAdapter : Corvel::GUI::IObjectAdapter
{
  explicit SAdapter(char const* name) : mName(name) {}
  void Detach() override { gLog.push_back("detach " + mName); }
  ~SAdapter() override { gLog.push_back("delete " + mName); }
  std::string mName;
};

TEST(CLockedPointerListTest, DestroyingTheListDetachesThenDeletesWhatIsLeftInOrder)
{
  gLog.clear();
  // Lives on the stack, so an entry left behind by Remove would make the list delete an object
  // that was not allocated with new.
  SAdapter kept("kept");
  {
    CLockedPointerList list;
    list.Add(new SAdapter("a"));
    list.Add(&kept);
    list.Add(new SAdapter("b"));
    list.Add(&kept);
    list.Remove(&kept);  // every occurrence
    EXPECT_EQ(list.GetCount(), 2u);
  }
  EXPECT_EQ(gLog, (std::vector<std::string>{"detach a", "delete a", "detach b", "delete b"}));
}

} // namespace
} // namespace CLockedPointerListTestUnit
