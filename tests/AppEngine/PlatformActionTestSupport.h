#pragma once
// A model build with the built-in action types registered, headless, for the tests of the platform-service
// actions: file panels and alerts are answered by scripts, the pasteboard starts empty, and a recording
// "xdg-open", "gio" (and "viewer", "xterm", "touch") stand first on PATH, so that what the open service was
// asked is read back. Desktop applications of a private data folder: "viewer" (text and PDF files), "xterm"
// (nothing declared), "browser" (https addresses), "python3.11" and "vim" that run in a terminal, and "perl",
// "shell" and "envpython" that run an interpreter on text files; "viewer" is the desktop's default for text
// and PDF files (a private XDG_CONFIG_HOME). Its MIME database knows .txt, .pdf, .sh, .py and .desktop. A model is read from a file in the test's folder,
// which is the skin's folder.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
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
#include "System/OpenedProgramsTestSupport.h"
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
    for (char const* name : {"xdg-open", "gio", "viewer", "xterm", "touch"})
    {
      std::string const path = PathOf(std::string("bin/") + name);
      std::ofstream script(path);
      script << "#!/bin/sh\nprintf '%s\\0' \"" << name << "\" \"$@\" >> '" << mRecord << "'\n";
      script.close();
      ::chmod(path.c_str(), 0755);
    }
    MakeFolder("share/applications");
    MakeFolder("share/mime");
    std::pair<char const*, char const*> const entries[] = {
        {"viewer", "Exec=viewer %f\nMimeType=text/plain;application/pdf;\n"},
        {"xterm", ""},
        {"browser", "Exec=browser %u\nMimeType=text/html;x-scheme-handler/https;\n"},
        {"python3.11", "Exec=/usr/bin/python3.11\nTerminal=true\nMimeType=text/x-python3;\n"},
        {"vim", "Exec=vim %F\nTerminal=true\nMimeType=text/plain;\n"},
        {"perl", "Exec=perl %f\nMimeType=text/plain;\n"},
        {"shell", "Exec=sh %f\nMimeType=text/plain;\n"},
        {"envpython", "Exec=/usr/bin/env python3 %f\nMimeType=text/plain;\n"}};
    for (auto const& entry : entries)
    {
      std::ofstream(PathOf(std::string("share/applications/") + entry.first + ".desktop"))
          << "[Desktop Entry]\nType=Application\n" << entry.second;
    }
    std::ofstream(PathOf("share/mime/globs2")) << "50:text/plain:*.txt\n50:application/pdf:*.pdf\n"
                                                  "50:application/x-shellscript:*.sh\n50:text/x-python3:*.py\n"
                                                  "50:application/x-desktop:*.desktop\n";
    for (char const* name : {"PATH", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                             "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "MATE_DESKTOP_SESSION_ID", "XDG_MENU_PREFIX"})
    {
      char const* const value = std::getenv(name);
      mOldEnvironment.emplace_back(name, value != nullptr ? value : "");
      ::setenv(name, "", 1);
    }
    ::setenv("PATH", (PathOf("bin") + ":" + mOldEnvironment[0].second).c_str(), 1);
    ::setenv("XDG_DATA_HOME", PathOf("share").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", PathOf("none").c_str(), 1);
    // The desktop's default applications (what `xdg-mime query default` answers): "viewer" for text and PDF.
    MakeFolder("config");
    ::setenv("XDG_CONFIG_HOME", PathOf("config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", PathOf("none").c_str(), 1);
    SetDefaultApplications("text/plain=viewer.desktop\napplication/pdf=viewer.desktop\n");
  }
  // Replaces the desktop's default applications: lines "TYPE=ENTRY.desktop".
  void SetDefaultApplications(std::string const& lines)
  {
    std::ofstream(PathOf("config/mimeapps.list")) << "[Default Applications]\n" << lines;
  }
  void TearDown() override
  {
    EXPECT_TRUE(WaitForOpenedPrograms());
    for (auto const& variable : mOldEnvironment)
      ::setenv(variable.first.c_str(), variable.second.c_str(), 1);
    Platform::AppKit::ClearModalScripts();
    Platform::AppKit::ResetPasteboard();
    TemporaryFolderTest::TearDown();
  }

  // Program names and arguments the open service was asked to start since the last call.
  std::vector<std::string> Opened()
  {
    EXPECT_TRUE(WaitForOpenedPrograms());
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

  // Reads text as the model file of folder (the test's folder when empty), which is then the skin's folder.
  bool Load(std::string const& text, std::string const& folder = "")
  {
    std::string const path = PathOf(folder.empty() ? "model.xml" : folder + "/model.xml");
    std::ofstream(path) << text;
    mBuild.mModel.GetReferencedNames().AddName("*");
    mBuild.mFactory->ApplyDefines();
    return mBuild.mParser.ParseFile(path.c_str());
  }
  void Run(char const* id) { mBuild.Find<DataModel::Objects::IConstAction>(id)->Execute(); }
  // The errors the model's report holds whose text starts with prefix (what its actions refused).
  std::vector<std::string> ReportLines(std::string const& prefix) const
  {
    std::vector<std::string> lines;
    for (std::string const& error : mBuild.mLog.Errors())
      if (error.compare(0, prefix.size(), prefix) == 0)
        lines.push_back(error);
    return lines;
  }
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
  // The desktop entry file an application name stands for.
  std::string DesktopEntry(char const* name) const
  {
    return PathOf(std::string("share/applications/") + name + ".desktop");
  }
  static std::string ReadFile(std::string const& path)
  {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  CModelBuild mBuild;
  SAlertLog mAlerts;
  std::string mRecord;
  std::vector<std::pair<std::string, std::string>> mOldEnvironment;
};

typedef std::pair<std::string, std::string> TitleAndText;

} // namespace Testing
} // namespace AppEngine
} // namespace Corvel
