// The in-memory general pasteboard behind the system clipboard.

#include "Corvel/System/CClipboard.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/AppKit/PasteboardTestHooks.h"

namespace Corvel {
namespace System {
namespace {

class ClipboardTest : public ::testing::Test
{
protected:
  void SetUp() override { Platform::AppKit::ResetPasteboard(); }
  void TearDown() override { Platform::AppKit::ResetPasteboard(); }

  std::vector<std::string> Types()
  {
    std::vector<std::string> types;
    std::unique_ptr<Containers::IConstValueIterator<char const*>> it(mClipboard.CreateFormatsIterator());
    EXPECT_TRUE(it->IsDone()) << "starts done";
    for (it->First(); !it->IsDone(); it->Next())
      types.emplace_back(it->GetValue());
    return types;
  }

  IClipboard& mClipboard = CClipboard::GetInstance();
};

TEST_F(ClipboardTest, StoresCopiesUnderTypesInTheirOrder)
{
  unsigned char bytes[] = {1, 2, 3};
  ASSERT_TRUE(mClipboard.SetData(bytes, 3, "b"));
  ASSERT_TRUE(mClipboard.SetData(bytes, 2, "a"));
  bytes[0] = 9;
  ASSERT_TRUE(mClipboard.SetData(bytes, 1, "b"));
  EXPECT_EQ((std::vector<std::string>{"b", "a"}), Types());

  std::unique_ptr<Core::IConstBuffer> b(mClipboard.GetData("b"));
  ASSERT_NE(nullptr, b);
  ASSERT_EQ(1u, b->GetSize());
  EXPECT_EQ(9, static_cast<unsigned char const*>(b->GetData())[0]);
  std::unique_ptr<Core::IConstBuffer> a(mClipboard.GetData("a"));
  ASSERT_EQ(2u, a->GetSize());
  EXPECT_EQ(1, static_cast<unsigned char const*>(a->GetData())[0]);
  EXPECT_EQ(nullptr, mClipboard.GetData("c"));
  EXPECT_EQ(nullptr, mClipboard.GetData(nullptr));
}

TEST_F(ClipboardTest, EmptyBlocksAndBadArguments)
{
  ASSERT_TRUE(mClipboard.SetData(nullptr, 0, "empty"));
  std::unique_ptr<Core::IConstBuffer> empty(mClipboard.GetData("empty"));
  ASSERT_NE(nullptr, empty);
  EXPECT_EQ(0u, empty->GetSize());
  EXPECT_FALSE(mClipboard.SetData("x", 1, nullptr));
  EXPECT_FALSE(mClipboard.SetData("x", -1, "t"));
  EXPECT_FALSE(mClipboard.SetData(nullptr, 4, "t"));
}

TEST_F(ClipboardTest, ClearRemovesEveryApplicationsEntries)
{
  ASSERT_TRUE(Platform::AppKit::PutPasteboardEntry("other.app", "x", 1));
  ASSERT_TRUE(mClipboard.SetData("y", 1, "ours"));
  EXPECT_TRUE(mClipboard.Clear());
  EXPECT_TRUE(Types().empty());
}

TEST_F(ClipboardTest, MissingPasteboard)
{
  Platform::AppKit::SetPasteboardAvailable(false);
  EXPECT_FALSE(mClipboard.Clear());
  EXPECT_FALSE(mClipboard.SetData("x", 1, "t"));
  EXPECT_EQ(nullptr, mClipboard.GetData("t"));
  EXPECT_EQ(nullptr, mClipboard.CreateFormatsIterator());
  EXPECT_FALSE(Platform::AppKit::PutPasteboardEntry("t", "x", 1));
}

} // namespace
} // namespace System
} // namespace Corvel
