#pragma once
// The built-in custom actions that put a platform service at a skin's disposal: file open and save
// dialogs, the folder dialog, message boxes, and opening URLs, files and folders. Their factories read the
// ACTION element's attributes; Connect resolves the model objects they name and Execute runs the service
// and writes the outcome back. Main thread only.
//
// Paths kept in the model may be relative to one of the "root_path" folders; chosen paths are stored
// relative to the first root that holds them (exact letter case). OpenUrl and OpenDirectory take their own
// texts and those of strings alike through SkinOpenRefusal (below); a refusal is a line of the skin's report
// (CBaseCustomAction::ReportRefusal), which the skin's box rule shows. An application from a string is
// used only when it is "Finder" or the element's own "application". The file dialogs grant the chosen path
// to the skin (SkinFileGate.h). A message box is shown only while the user's input gesture is open; otherwise
// its title and text are a line of the skin's report.

#include <string>
#include <vector>

#include "Corvel/AppEngine/CBaseCustomAction.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/DataModel/Objects/IAction.h"

namespace Corvel {
namespace AppEngine {

class CLaunchFileDialogAction : public CBaseCustomAction
{
public:
  CLaunchFileDialogAction(Containers::IConstNamedAttributes const& attributes, char const* filePathStringId,
                          char const* fileTypes);
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void Execute() override;

protected:
  bool mTreatPackagesAsFolders = true;
  std::string mTitle;
  std::vector<std::string> mRoots;
  std::string mDefaultFolder;
  std::string mFileNameStringId;
  std::string mResultParamId;
  std::string mRootIndexParamId;
  DataModel::Objects::ICaptureString* mFilePathString = nullptr;
  DataModel::Objects::ICaptureString* mFileNameString = nullptr;
  DataModel::Objects::ICaptureParam* mResultParam = nullptr;
  DataModel::Objects::ICaptureParam* mRootIndexParam = nullptr;
  std::string mFilePathStringId;
  std::string mFileTypes;
  bool mOpenMode = false;
  // The save dialog's extension added to names without one; empty for none.
  std::string mDefaultExtension;
};

class CLaunchFileOpenDialogAction : public CLaunchFileDialogAction
{
public:
  using CLaunchFileDialogAction::CLaunchFileDialogAction;
  void Execute() override;
};

class CLaunchFileSaveDialogAction : public CLaunchFileDialogAction
{
public:
  using CLaunchFileDialogAction::CLaunchFileDialogAction;
  bool Connect(IAppModelConnect& model) override;
  void Execute() override;
};

// The first ";"-separated pattern of fileTypes with every "*." removed ("*" stays "*", which means none).
std::string DefaultExtensionOf(std::string const& fileTypes);

class CLaunchFileDialogActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomAction* Create(Containers::IConstNamedAttributes const& attributes) const override;
  virtual CLaunchFileDialogAction* CreateDialogAction(Containers::IConstNamedAttributes const& attributes,
                                                      char const* filePathStringId,
                                                      char const* fileTypes) const = 0;
};

class CLaunchFileOpenDialogActionFactory : public CLaunchFileDialogActionFactory
{
public:
  CLaunchFileDialogAction* CreateDialogAction(Containers::IConstNamedAttributes const& attributes,
                                              char const* filePathStringId, char const* fileTypes) const override;
};

class CLaunchFileSaveDialogActionFactory : public CLaunchFileDialogActionFactory
{
public:
  CLaunchFileDialogAction* CreateDialogAction(Containers::IConstNamedAttributes const& attributes,
                                              char const* filePathStringId, char const* fileTypes) const override;
};

class CLaunchFolderSelectDialogAction : public CBaseCustomAction
{
public:
  explicit CLaunchFolderSelectDialogAction(Containers::IConstNamedAttributes const& attributes);
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override { mFolderString = nullptr; }
  void Execute() override;

private:
  std::vector<std::string> mRoots;
  DataModel::Objects::ICaptureString* mFolderString = nullptr;
  std::string mFolderStringId;
};

class CLaunchFolderSelectDialogActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomAction* Create(Containers::IConstNamedAttributes const& attributes) const override
  {
    return new CLaunchFolderSelectDialogAction(attributes);
  }
};

class CShowMessageBoxAction : public CBaseCustomAction
{
public:
  explicit CShowMessageBoxAction(Containers::IConstNamedAttributes const& attributes);
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void Execute() override;

private:
  std::string mButtons[4];
  std::string mButtonActionIds[4];
  int mButtonCount = 0;
  int mCloseButton = -1;
  int mStyle = 1;
  int mTimeout = -1;
  std::string mResultParamId;
  DataModel::Objects::IConstAction* mButtonActions[4] = {nullptr, nullptr, nullptr, nullptr};
  DataModel::Objects::ICaptureParam* mResultParam = nullptr;
  std::string mTitle;
  std::string mMessage;
};

class CShowMessageBoxActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomAction* Create(Containers::IConstNamedAttributes const& attributes) const override
  {
    return new CShowMessageBoxAction(attributes);
  }
};

class COpenURLAction : public CBaseCustomAction
{
public:
  explicit COpenURLAction(Containers::IConstNamedAttributes const& attributes);
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void Execute() override;

private:
  std::string mUrl;
  std::string mApplication;
  std::string mUrlStringId;
  std::string mApplicationStringId;
  std::string mRootIndexParamId;
  std::vector<std::string> mRoots;
  DataModel::Objects::IConstCaptureString* mUrlString = nullptr;
  DataModel::Objects::IConstCaptureString* mApplicationString = nullptr;
  DataModel::Objects::IConstCaptureParam* mRootIndexParam = nullptr;
};

class COpenURLActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomAction* Create(Containers::IConstNamedAttributes const& attributes) const override
  {
    return new COpenURLAction(attributes);
  }
};

class COpenDirectoryAction : public CBaseCustomAction
{
public:
  explicit COpenDirectoryAction(Containers::IConstNamedAttributes const& attributes);
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override { mUrlString = nullptr; }
  void Execute() override;

private:
  std::string mUrl;
  std::string mUrlStringId;
  std::vector<std::string> mRoots;
  DataModel::Objects::IConstCaptureString* mUrlString = nullptr;
};

class COpenDirectoryActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomAction* Create(Containers::IConstNamedAttributes const& attributes) const override
  {
    return new COpenDirectoryAction(attributes);
  }
};

// The one rule of every open a skin asks for (OpenUrl, FUNCTION_INVOKE_ACTION "OpenUrl", OpenDirectory):
// only while the user's input gesture is open (a click, key or menu choice, System/UserGesture.h), never
// from a timer, a load or the host; a local target (made absolute in place) must lie in the skin's folders
// or the user data folders, and in roots when given and not empty; the open service's OpenRefusal must
// accept it with the application; and each gesture opens one thing. "" when it may be opened now (the
// gesture's opener is then taken), else why not.
std::string SkinOpenRefusal(std::vector<std::string> const& skinFolders, std::vector<std::string> const* roots,
                            std::string& target, std::string const& application);

// Reads an attribute: its text, or "" when absent.
std::string AttributeText(Containers::IConstNamedAttributes const& attributes, char const* name);
// The text of a string object ("" for none).
std::string StringValue(DataModel::Objects::IConstCaptureString const* string);
// Sets a writable parameter inside an edit gesture.
void SetInGesture(DataModel::Objects::ICaptureParam& param, double value);
// Sets a writable string inside an edit gesture.
void SetInGesture(DataModel::Objects::ICaptureString& string, char const* text);

} // namespace AppEngine
} // namespace Corvel
