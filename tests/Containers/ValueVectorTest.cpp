/*
 * Checks a vector that takes and returns one type but stores another, and it is the stored type
 * that decides who owns what. Reference-counting slots share an item, string slots copy the text,
 * and the default slots for char const* keep the bare pointer.
 */
#include "Corvel/Containers/ValueVector.h"

#include <gtest/gtest.h>

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/RefCountItem.h"

using namespace Corvel;
using Containers::ValueVector;

namespace {

using CTextItem = Core::RefCountItem<char const*, Core::CCharString>;
using CItemVector = ValueVector<Core::IRefCountItem<char const*>*, Core::RefCountItemPtr<char const*>>;

TEST(ValueVectorTest, RefCountItemsAreHeldAndReleased)
{
  // Each item starts with one reference, which belongs to the test; the vector adds its own.
  Core::IRefCountItem<char const*>* first = new CTextItem("first");
  Core::IRefCountItem<char const*>* second = new CTextItem("second");
  {
    CItemVector vector;
    vector.SetCount(2);
    EXPECT_EQ(vector.GetCount(), 2);
    EXPECT_EQ(vector.GetValue(0), nullptr) << "new slots are empty";
    vector.SetValue(0, first);
    EXPECT_EQ(first->GetRefCount(), 2);
    vector.SetValue(0, first);
    EXPECT_EQ(first->GetRefCount(), 2) << "storing the same item keeps it alive";
    first->Release();
    // The vector now holds the only reference. Releasing the old value before taking the new one
    // would destroy the item in the middle of this call.
    vector.SetValue(0, vector.GetValue(0));
    ASSERT_EQ(first->GetRefCount(), 1);
    EXPECT_STREQ(vector.GetValue(0)->GetValue(), "first");

    vector.SetValue(1, second);
    vector.SetValue(1, nullptr);
    EXPECT_EQ(second->GetRefCount(), 1) << "null releases only";

    CItemVector copy(vector);
    EXPECT_EQ(first->GetRefCount(), 2);
    copy.SetCount(0);
    EXPECT_EQ(first->GetRefCount(), 1);
    copy.SetCount(2);
    EXPECT_EQ(copy.GetValue(0), nullptr) << "regrown slots start empty";
  }
  // The first item's last reference went with the vector, so it must not be touched here; the
  // second still has the test's own, and releasing that reaches 0.
  EXPECT_EQ(second->Release(), 0);
}

TEST(ValueVectorTest, TextHolderCopiesText)
{
  ValueVector<char const*, Core::CCharString> texts(1);
  char text[] = "abc";
  texts.SetValue(0, text);
  text[0] = 'x';
  EXPECT_STREQ(texts.GetValue(0), "abc");
  texts.SetCount(3);
  EXPECT_STREQ(texts.GetValue(0), "abc") << "existing values survive growth";
  // Slots never set read as empty text, not null.
  EXPECT_STREQ(texts.GetValue(2), "");
  texts.SetValue(1, nullptr);
  EXPECT_STREQ(texts.GetValue(1), "");

  ValueVector<char const*> pointers(1);
  pointers.SetValue(0, text);
  // Compares addresses, so a copy with equal text would fail.
  EXPECT_EQ(pointers.GetValue(0), text) << "pointer holder stores the pointer";
}

TEST(ValueVectorTest, SetCountShrinksCapacity)
{
  ValueVector<double> values;
  values.SetCount(10);
  values.SetValue(9, 4.0);
  EXPECT_EQ(values.GetValue(9), 4.0);
  values.SetCount(2);
  EXPECT_EQ(values.GetVector().GetCapacity(), 2);
}

} // namespace
