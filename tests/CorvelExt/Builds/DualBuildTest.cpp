// The dual build behind the adapter.

#include "Builds/BuildChannelPairs.h"

TEST(AUPlugDualBuildTest, ListsTwoInTwoOutPerConfigurationWithASideChainBus)
{
  ExpectTwoChannelBuild();
}
