// The lookup of model objects by the kinds that other subsystems ask for: actions.

#include "Corvel/Serialization/ModelState/FindModelObject.h"

#include <string>

#include <gtest/gtest.h>

#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/DataModel/Objects/CAction.h"
#include "Serialization/ModelState/TestModel.h"

namespace Corvel {
namespace AppEngine {
namespace {

using namespace Testing;

// An action as a skin model publishes it: it answers the action interface's identifier with itself.
class CModelAction : public CAnswering, public CAction
{
public:
  CModelAction() { Offer<IConstAction, IConstAction>(false); }
};

TEST(FindModelObjectTest, ActionsAreFoundByTheirKind)
{
  CoreUtilities::CMemMessageLog log;
  CTestDictionary objects(&log);
  CModelAction& action = objects.Add("undo", new CModelAction());
  objects.Add("gain", new CModelParam(0.0));

  EXPECT_EQ(static_cast<IConstAction*>(&action), FindModelObject<IConstAction>(objects, "undo", true));
  EXPECT_EQ(0, log.GetMessages().GetSize());

  EXPECT_EQ(nullptr, FindModelObject<IConstAction>(objects, "gain", true));
  ASSERT_EQ(1, log.GetMessages().GetSize());
  EXPECT_EQ(0, log.GetMessages()[0].mType);
  EXPECT_EQ(std::string("gain: Unknown action identifier (wrong object type)."),
            log.GetMessages()[0].mText.GetText());

  EXPECT_EQ(nullptr, FindModelObject<ICaptureParam>(objects, "undo", false)) << "an action is no parameter";
}

} // namespace
} // namespace AppEngine
} // namespace Corvel
