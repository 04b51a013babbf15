/*
 * Checks adapters that show a window, given by an offset and a count, onto another vector. They
 * reach through to the source at each call, so changes on either side show on the other, and the
 * source must outlive them.
 */
#include "Corvel/Containers/TVectorAdapter.h"

#include <gtest/gtest.h>

#include "Corvel/Containers/TConstValueVectorAdapter.h"
#include "Corvel/Containers/ValueVector.h"
#include "Corvel/Core/CDirty.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"

using namespace Corvel;

namespace {

TEST(TVectorAdapterTest, ValueWindowFollowsSource)
{
  Containers::ValueVector<double> source(4);
  for (int i = 0; i < 4; ++i)
    source.SetValue(i, 10.0 * i);

  Containers::TConstValueVectorAdapter<double> all(&source);
  // Offset 2 makes index 0 read source element 2, which holds 10.0 * 2 = 20.0. The fixed count
  // stays 1 when the source grows to 6.
  Containers::TConstValueVectorAdapter<double> window(&source, 2, 1);
  EXPECT_EQ(all.GetCount(), 4);
  EXPECT_EQ(window.GetCount(), 1);
  EXPECT_EQ(window.GetValue(0), 20.0);

  source.SetCount(6);
  EXPECT_EQ(all.GetCount(), 6) << "count -1 follows the source";
  EXPECT_EQ(window.GetCount(), 1);

  Containers::TConstValueVectorAdapter<double> none;
  EXPECT_EQ(none.GetCount(), 0);
}

TEST(TVectorAdapterTest, ItemWindowsSeeTheSourceItems)
{
  using CFlags = CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty>;
  CFlags flags(4);
  Containers::TConstVectorAdapter<Core::IDirty> readOnly(&flags, 2, -1);
  Containers::TVectorAdapter<Core::IDirty> writable(&flags, 1, 2);
  EXPECT_EQ(readOnly.GetCount(), 4) << "count -1 is the source's count";
  EXPECT_EQ(writable.GetCount(), 2);

  // Offset 1 plus index 1 is source item 2, the same item that readOnly shows at its index 0.
  writable.GetItem(1).SetDirty();
  EXPECT_TRUE(flags.GetItem(2).IsDirty());
  EXPECT_TRUE(readOnly.GetItem(0).IsDirty()) << "offset 2: index 0 is source item 2";
  Containers::TVectorAdapter<Core::IDirty> const& constView = writable;
  EXPECT_EQ(&constView.GetItem(1), &flags.GetItem(2));

  flags.SetSize(7, false);
  EXPECT_EQ(readOnly.GetCount(), 7);
}

} // namespace
