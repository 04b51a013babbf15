// The stereo build behind the adapter.

#include "Builds/BuildChannelPairs.h"

TEST(AUPlugStereoBuildTest, ListsTwoInTwoOutPerConfigurationWithASideChainBus)
{
  ExpectTwoChannelBuild();
}
