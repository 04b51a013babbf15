#pragma once
// Helpers of the registry tests: a message log reader, a command that counts its runs, and a parameter
// that counts its destructions.

#include <string>
#include <vector>

#include "Corvel/Core/ICommand.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"

namespace Corvel {
namespace AppEngine {
namespace Testing {

inline std::vector<std::string> Texts(CoreUtilities::CMemMessageLog const& log, int type = 0)
{
  std::vector<std::string> result;
  for (int i = 0; i < log.GetMessages().GetSize(); ++i)
  {
    if (log.GetMessages()[i].mType == type)
      result.push_back(log.GetMessages()[i].mText.GetText());
  }
  return result;
}

class CCounter : public Core::ICommand
{
public:
  void Execute() override { ++mCount; }
  int mCount = 0;
};

class CCountedParam : public DataModel::Objects::CCaptureParam
{
public:
  explicit CCountedParam(int* destroyed) : mDestroyed(destroyed) {}
  ~CCountedParam() override { ++*mDestroyed; }

private:
  int* mDestroyed;
};

} // namespace Testing
} // namespace AppEngine
} // namespace Corvel
