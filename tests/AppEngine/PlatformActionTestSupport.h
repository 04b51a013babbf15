#pragma once
// A model build with the built-in action types registered, headless, for the tests of the platform-service
// actions: file panels and alerts are answered by scripts, the pasteboard starts empty, and a recording
// "xdg-open" (and "viewer") stand first on PATH, so that what the open service was asked is read back.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "AppEngine/CustomActionTestSupport.h"
#include "AppEngine/ModelBuildTestSupport.h"
#include "Corvel/AppEngine/CObjectActions.h"
#include "Corvel/DataModel/Objects/IAction.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/FilePanels.h"
#include "Platform/AppKit/PasteboardTestHooks.h"
#include "System/TemporaryFolder.h"

namespace Corvel {
namespace AppEngine {
namespace Testing {

// What alerts showed: title (message text) and text (informative text), in order.
struct SAlertLog
{
  std::vector<std::pair<std::string, std::string>> mShown;
  std::vector<std::vector<std::string>> mButtons;
  int mAnswer = 0;
};

inline void RecordAlert(id window, void* context)
{
  SAlertLog& log = *static_cast<SAlertLog*>(context);
  Platform::AppKit::SAlertInfo info;
  if (Platform::AppKit::GetAlertInfo(window, info))
  {
    log.mShown.emplace_back(info.mMessageText, info.mInformativeText);
    log.mButtons.push_back(info.mButtons);
  }
  Platform::AppKit::ClickAlertButton(window, log.mAnswer);
}

class CPlatformActionTest : public TemporaryFolderTest
{
protected:
  void SetUp() override
  {
    TemporaryFolderTest::SetUp();
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    Platform::AppKit::ResetFilePanelInfo();
    Platform::AppKit::ResetPasteboard();
    RegisterBuiltInCustomActionTypes(*mBuild.mFactory);
    mBuild.mFactory->RegisterCustomActionType("Count", new CCountActionFactory, 1);
    mRecord = PathOf("record");
    MakeFolder("bin");
    for (char const* name : {"xdg-open", "viewer", "xterm"})
    {
      std::string const path = PathOf(std::string("bin/") + name);
      std::ofstream script(path);
      script << "#!/bin/sh\nprintf '%s\\0' \"" << name << "\" \"$@\" >> '" << mRecord << "'\n";
      script.close();
      ::chmod(path.c_str(), 0755);
    }
    char const* const path = std::getenv("PATH");
    mOldPath = path != nullptr ? path : "";
    ::setenv("PATH", (PathOf("bin") + ":" + mOldPath).c_str(), 1);
  }
  void TearDown() override
  {
    ::setenv("PATH", mOldPath.c_str(), 1);
    Platform::AppKit::ClearModalScripts();
    Platform::AppKit::ResetPasteboard();
    TemporaryFolderTest::TearDown();
  }

  // Program names and arguments the open service was asked to start since the last call.
  std::vector<std::string> Opened()
  {
    std::vector<std::string> arguments;
    {
      std::ifstream file(mRecord, std::ios::binary);
      std::string argument;
      while (std::getline(file, argument, '\0'))
        arguments.push_back(argument);
    }
    std::remove(mRecord.c_str());
    return arguments;
  }

  bool Load(std::string const& text) { return mBuild.Load(text.c_str()); }
  void Run(char const* id) { mBuild.Find<DataModel::Objects::IConstAction>(id)->Execute(); }
  double Value(char const* id) { return mBuild.Find<DataModel::Objects::IConstCaptureParam>(id)->GetValue(); }
  void SetValue(char const* id, double value) { mBuild.Find<DataModel::Objects::ICaptureParam>(id)->SetValue(value); }
  std::string Text(char const* id)
  {
    char const* const text = mBuild.Find<DataModel::Objects::IConstCaptureString>(id)->GetValue();
    return text != nullptr ? text : "";
  }
  void SetText(char const* id, std::string const& text)
  {
    mBuild.Find<DataModel::Objects::ICaptureString>(id)->SetValue(text.c_str());
  }
  // Answers the next alerts (count of them) by recording them and pressing button answer.
  void ExpectAlerts(int count = 1, int answer = 0)
  {
    mAlerts.mAnswer = answer;
    for (int i = 0; i < count; ++i)
      Platform::AppKit::PushModalScript(&RecordAlert, &mAlerts);
  }
  static std::string ReadFile(std::string const& path)
  {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  CModelBuild mBuild;
  SAlertLog mAlerts;
  std::string mRecord;
  std::string mOldPath;
};

typedef std::pair<std::string, std::string> TitleAndText;

} // namespace Testing
} // namespace AppEngine
} // namespace Corvel
