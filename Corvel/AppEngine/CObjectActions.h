#pragma once
// The built-in custom actions that move the value of one model object (parameter, string, curve,
// surface, custom property, objects group) in and out of the model: object files ("Export" documents with
// "applicative_type", "data_type" and "content") written by SaveObject and read by LoadObject, the same
// behind a file dialog, and the object clipboard (CopyObject, PasteObject). While a value is read the
// model's "alive" parameter is held at 0. Main thread only.
//
// A path from a string ("file_path_string_id") may come from a preset: with root folders it must resolve
// inside one of them, or nothing is read or written. What a load, save or paste refuses or fails at is a line
// of the skin's report (CBaseCustomAction::ReportRefusal), which the skin's box rule shows.

#include <string>
#include <vector>

#include "Corvel/AppEngine/CBaseCustomAction.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace AppEngine {

// The clipboard data type of an object: this identifier followed by the object's data type.
constexpr char const* kObjectClipboardTypePrefix = "{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}";

// What the load and save actions share: the object, its file (a fixed path, or a string within root
// folders) and the document's applicative type.
class CObjectFileAction : public CBaseCustomAction
{
public:
  // A path the user chose in a dialog: it is not confined to the roots.
  void SetFilePath(char const* path);

protected:
  CObjectFileAction(Containers::IConstNamedAttributes const& attributes, char const* objectId,
                    char const* filePathStringId);
  // Finds the object and the optional path string and root-index parameter, reporting what is missing.
  bool ConnectObjectAndPath(IAppModelConnect& model);
  void DisconnectObjectAndPath();
  // Why the action is refused when a root folder lies outside the skin's folders and the user data folders
  // (a path the user chose excepted), else "".
  std::string RootsRefusal() const;
  // The file the object is read from (forLoad) or written to; the answer is why the path is refused, or "":
  // both stay in the roots when there are any, a read lies where the skin may read (SkinReadRefusal) and
  // the write gate decides the rest of a write, unless the user chose the path in one of the skin's dialogs.
  std::string ResolvePath(bool forLoad, std::string& path) const;

  std::string mApplicativeType;
  Runtime::IDynamicObject* mObject = nullptr;

private:
  std::string mFilePath;
  std::string mRootIndexParamId;
  std::vector<std::string> mRoots;
  DataModel::Objects::IConstCaptureString* mFilePathString = nullptr;
  DataModel::Objects::IConstCaptureParam* mRootIndexParam = nullptr;
  std::string mObjectId;
  std::string mFilePathStringId;
  bool mChosenByUser = false;  // the path came from a file dialog and is taken as it is
};

class CLoadObjectAction : public CObjectFileAction
{
public:
  CLoadObjectAction(Containers::IConstNamedAttributes const& attributes, char const* objectId,
                    char const* filePathStringId);
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void Execute() override;

private:
  DataModel::Objects::ICaptureParam* mAlive = nullptr;
};

class CSaveObjectAction : public CObjectFileAction
{
public:
  CSaveObjectAction(Containers::IConstNamedAttributes const& attributes, char const* objectId,
                    char const* filePathStringId);
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void Execute() override;

private:
};

class CLaunchObjectLoadDialogAction : public CBaseCustomAction
{
public:
  explicit CLaunchObjectLoadDialogAction(Containers::IConstNamedAttributes const& attributes);
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void Execute() override;

private:
  bool mTreatPackagesAsFolders = true;
  std::string mTitle;
  std::string mDefaultFolder;
  std::string mResultParamId;
  CLoadObjectAction mLoad;
  std::string mFileTypes;
  DataModel::Objects::ICaptureParam* mResultParam = nullptr;
};

class CLaunchObjectSaveDialogAction : public CBaseCustomAction
{
public:
  explicit CLaunchObjectSaveDialogAction(Containers::IConstNamedAttributes const& attributes);
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void Execute() override;

private:
  bool mTreatPackagesAsFolders = true;
  std::string mTitle;
  std::string mDefaultFolder;
  std::string mResultParamId;
  CSaveObjectAction mSave;
  std::string mDefaultExtension;
  std::string mFileTypes;
  DataModel::Objects::ICaptureParam* mResultParam = nullptr;
};

class CObjectCopyAction : public CBaseCustomAction
{
public:
  explicit CObjectCopyAction(Containers::IConstNamedAttributes const& attributes);
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void Execute() override;

private:
  std::string mApplicativeType;
  Runtime::IDynamicObject* mObject = nullptr;
  DataModel::Objects::ICaptureParam* mAlive = nullptr;
  std::string mObjectId;
};

class CObjectPasteAction : public CBaseCustomAction
{
public:
  explicit CObjectPasteAction(Containers::IConstNamedAttributes const& attributes);
  ~CObjectPasteAction() override;
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void Execute() override;
  // Sets the enabled parameter to whether the clipboard holds something to paste, when it changed.
  void RefreshEnabled();

private:
  std::string mApplicativeType;
  std::string mEnabledParamId;
  Runtime::IDynamicObject* mObject = nullptr;
  DataModel::Objects::ICaptureParam* mAlive = nullptr;
  DataModel::Objects::ICaptureParam* mEnabledParam = nullptr;
  std::string mObjectId;
  System::ITimerProvider* mTimers = nullptr;
  int mLastChangeCount = -1;
  Core::TCommand<CObjectPasteAction> mRefreshCommand;
};

#define CORVEL_SIMPLE_ACTION_FACTORY(Factory, Action)                                           \
  class Factory : public CBaseCustomActionFactory                                              \
  {                                                                                            \
  public:                                                                                      \
    ICustomAction* Create(Containers::IConstNamedAttributes const& attributes) const override \
    {                                                                                          \
      return new Action(attributes);                                                           \
    }                                                                                          \
  };

CORVEL_SIMPLE_ACTION_FACTORY(CLaunchObjectLoadDialogActionFactory, CLaunchObjectLoadDialogAction)
CORVEL_SIMPLE_ACTION_FACTORY(CLaunchObjectSaveDialogActionFactory, CLaunchObjectSaveDialogAction)
CORVEL_SIMPLE_ACTION_FACTORY(CObjectCopyActionFactory, CObjectCopyAction)
CORVEL_SIMPLE_ACTION_FACTORY(CObjectPasteActionFactory, CObjectPasteAction)
#undef CORVEL_SIMPLE_ACTION_FACTORY

class CLoadObjectActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomAction* Create(Containers::IConstNamedAttributes const& attributes) const override
  {
    return new CLoadObjectAction(attributes, attributes.GetValue("object_id"),
                                 attributes.GetValue("file_path_string_id"));
  }
};

class CSaveObjectActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomAction* Create(Containers::IConstNamedAttributes const& attributes) const override
  {
    return new CSaveObjectAction(attributes, attributes.GetValue("object_id"),
                                 attributes.GetValue("file_path_string_id"));
  }
};

class CSkinModelFactory;

// Registers the twelve built-in action types with the factory (which then owns their factories).
void RegisterBuiltInCustomActionTypes(CSkinModelFactory& factory);

} // namespace AppEngine
} // namespace Corvel
