// The editor state ("GUI" item of the plug-in state): the skin choice in portable form, the preset-modified
// flag and the skin widget's own values; and the suspension of the skin model around a state restore.
// Work that touches the skin is done on the GUI thread: a call from another thread reads the stream at
// once and posts the rest to the container's thread invoker.

#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"

#include <memory>
#include <string>

#include "Corvel/Audio/Plugin/IAudioPluginDataPath.h"
#include "Corvel/Core/CAutoLock.h"
#include "Corvel/Serialization/IDataStream.h"
#include "Corvel/System/CFilePath.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace {

// Both texts are part of the stored state, so renaming one leaves older states with a placeholder
// that FromPortableSkinPath no longer finds and treats as an ordinary path. Each ends in a slash
// because it takes the place of a folder text: with the folder "/F/", "/F/A/a.xml" becomes
// "%FACTORY_SKINS_PATH%/A/a.xml".
char const* const kFactorySkinsPlaceholder = "%FACTORY_SKINS_PATH%/";
char const* const kUserSkinsPlaceholder = "%USER_SKINS_PATH%/";

// Replaces every occurrence of what (not empty) in text by with; the number of replacements.
int ReplaceSkinPathPart(std::string& text, char const* what, char const* with)
{
  std::string const from = what != nullptr ? what : "";
  std::string const to = with != nullptr ? with : "";
  // An empty search text would match at every position. A null or empty folder therefore counts as
  // no replacement, and the callers go on to their next choice.
  if (from.empty())
    return 0;
  int count = 0;
  // The search resumes behind the inserted text, so a replacement that contains the searched text
  // is not replaced again: "a" to "aa" turns "a" into "aa" and stops.
  for (std::string::size_type at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
  {
    text.replace(at, from.size(), to);
    ++count;
  }
  return count;
}

// Reads the skin widget's "state" entry into a model state without applying it.
class CStateDeSerializer : public Serialization::IDeSerialize
{
public:
  CStateDeSerializer(AppEngine::CGUISkinWidget& widget, AppEngine::CModelState& state)
      : mWidget(widget), mState(state)
  {
  }
  bool DeSerialize(Serialization::IReadDataStream const& stream) override { return mWidget.LoadState(stream, mState); }

private:
  AppEngine::CGUISkinWidget& mWidget;
  AppEngine::CModelState& mState;
};

// Hands a state read on another thread to ApplyTempState; deletes it when it never ran.
class CApplyTempStateCommand : public Core::ICommand
{
public:
  CApplyTempStateCommand(CAudioPluginSkinGUI& editor, CAudioPluginSkinGUI::CTempState* state)
      : mEditor(editor), mState(state)
  {
  }
  // Passes ownership on, so a second run would hand over null, which ApplyTempState ignores.
  void Execute() override { mEditor.ApplyTempState(mState.release()); }

private:
  CAudioPluginSkinGUI& mEditor;
  std::unique_ptr<CAudioPluginSkinGUI::CTempState> mState;
};

} // namespace

// Inverse of FromPortableSkinPath. The user folder is tried only when the factory folder did not
// occur, so at most one kind of placeholder gets in. With a data path object, a file outside both
// folders keeps its normalised path; without one, the path is stored relative to mDataFolder.
Core::CCharString CAudioPluginSkinGUI::ToPortableSkinPath(char const* path) const
{
  System::CFilePath normalised(path != nullptr ? path : "");
  normalised.Normalize();
  std::string text;
  if (IAudioPluginDataPath const* const paths = mConnections.GetDataPath())
  {
    text = normalised.GetText();
    if (ReplaceSkinPathPart(text, paths->GetFactorySkinsFolder(), kFactorySkinsPlaceholder) == 0)
      ReplaceSkinPathPart(text, paths->GetUserSkinsFolder(), kUserSkinsPlaceholder);
  }
  else
  {
    normalised.MakeRelativeTo(mDataFolder.GetText());
    text = normalised.GetText();
  }
  // Must stay last: the folders are compared in their own spelling, which changed separators could
  // stop from matching.
  ReplaceSkinPathPart(text, "\\", "/");
  return Core::CCharString(text.c_str());
}

Core::CCharString CAudioPluginSkinGUI::FromPortableSkinPath(char const* text) const
{
  std::string path = text != nullptr ? text : "";
  int replaced = 0;
  if (IAudioPluginDataPath const* const paths = mConnections.GetDataPath())
  {
    replaced = ReplaceSkinPathPart(path, kFactorySkinsPlaceholder, paths->GetFactorySkinsFolder());
    if (replaced == 0)
      replaced = ReplaceSkinPathPart(path, kUserSkinsPlaceholder, paths->GetUserSkinsFolder());
  }
  System::CFilePath result(path.c_str());
  result.Normalize();
  // A replaced placeholder has already supplied the folder; other texts are resolved against
  // mDataFolder.
  if (replaced == 0)
    result.MakeAbsolute(mDataFolder.GetText());
  return Core::CCharString(result.GetText());
}

void CAudioPluginSkinGUI::WriteSkinState(Serialization::IWriteDataStream& stream) const
{
  stream.WriteInt("version", 1);
  stream.WriteBool("useDefault", mUseGlobalSkin);
  // The path is left out for the global skin, since reading takes it from GetGlobalSkinFile
  // instead.
  if (!mUseGlobalSkin)
    stream.WriteString("skinFile", ToPortableSkinPath(mSkinFile.GetText()).GetText());
  stream.WriteBool("changedSincePresetLoaded", mPresetModified);
  stream.WriteObject("skin", mSkinWidget);
}

// Takes over the flags and the skin path and tells whether the skin has to be loaded again. The
// loading itself is left to the caller, because this part also runs outside the GUI thread.
bool CAudioPluginSkinGUI::ReadEditorState(Serialization::IReadDataStream const& stream)
{
  // Kept from before the fields are overwritten, for the comparison at the end.
  Core::CCharString const previousFile = mSkinFile;
  bool const previousUseGlobal = mUseGlobalSkin;
  bool const incremental = stream.IsIncremental();

  int version = 0;
  if (!stream.ReadInt("version", version))
    version = 0;

  bool useGlobal = mUseGlobalSkin;
  bool const hasUseGlobal = stream.ReadBool("useDefault", useGlobal);
  if (hasUseGlobal)
    mUseGlobalSkin = useGlobal;
  // A full state without "useDefault" leaves the skin choice alone. An incremental one may carry
  // only "skinFile", which then counts if the current flag says the skin is not global.
  if ((hasUseGlobal || incremental) && !mUseGlobalSkin)
  {
    char* stored = nullptr;
    if (stream.ReadString("skinFile", stored))
    {
      // ReadString hands over an array that the caller has to free.
      std::unique_ptr<char[]> owned(stored);
      mSkinFile = FromPortableSkinPath(stored);
    }
  }
  // Fetched even if the flag did not change, so that a different global skin file is noticed as a
  // change.
  if (mUseGlobalSkin)
    GetGlobalSkinFile(mSkinFile);

  // A full state without a version leaves the preset-modified flag as it is.
  if (version > 0 || incremental)
  {
    bool modified = mPresetModified;
    if (!stream.ReadBool("changedSincePresetLoaded", modified))
      modified = mPresetModified;
    if (modified != mPresetModified)
    {
      mPresetModified = modified;
      mPresetModifiedChangedEvent.Notify();
    }
  }

  // Without a created widget there is nothing to reload, but the new choice is already stored in
  // the fields.
  if (!mSkinWidget.IsCreated())
    return false;
  return mUseGlobalSkin != previousUseGlobal || !(mSkinFile == previousFile);
}

// The skin is loaded before its values are read, so that they go into the model of the skin they
// belong to.
void CAudioPluginSkinGUI::ReadSkinState(Serialization::IReadDataStream const& stream)
{
  if (ReadEditorState(stream))
    LoadSkinWithFallback();
  stream.ReadObject("skin", mSkinWidget);
}

bool CAudioPluginSkinGUI::DeSerialize(Serialization::IReadDataStream const& stream)
{
  Core::CAutoLock lock(mLock);
  // A widget that is not yet created is read directly on whatever thread calls.
  if (mSkinWidget.IsCreated() && !mSkinWidget.IsGUIThread())
  {
    // Everything is taken from the stream now; the posted command works only on this copy and does
    // not need the stream to live on.
    std::unique_ptr<CTempState> state(new CTempState());
    state->reloadSkin = ReadEditorState(stream);
    state->incremental = stream.IsIncremental();
    CStateDeSerializer reader(mSkinWidget, state->modelState);
    stream.ReadObject("skin", reader);
    mContainer.GetThreadInvoker()->Post(new CApplyTempStateCommand(*this, state.release()), 1);
  }
  else
  {
    ReadSkinState(stream);
  }
  return true;
}

void CAudioPluginSkinGUI::ApplyTempState(CTempState* state)
{
  std::unique_ptr<CTempState> owned(state);
  if (owned == nullptr)
    return;
  Core::CAutoLock lock(mLock);
  // Checked again, as the widget may have been destroyed between posting and running. The skin
  // comes first here too, then its values.
  if (mSkinWidget.IsCreated() && owned->reloadSkin)
    LoadSkinWithFallback();
  mSkinWidget.RestoreModelState(owned->modelState, owned->incremental);
}

// The model is disabled before a restore and enabled by EndModelUpdate after it. From another
// thread all three steps are posted, so the invoker has to run them in the order of posting.
void CAudioPluginSkinGUI::BeginModelUpdate()
{
  Core::CAutoLock lock(mLock);
  if (mSkinWidget.IsCreated() && !mSkinWidget.IsGUIThread())
    mContainer.GetThreadInvoker()->Post(new CEditorCommand(this, &CAudioPluginSkinGUI::DisableModel), 1);
  else
    DisableModel();
}

void CAudioPluginSkinGUI::EndModelUpdate()
{
  Core::CAutoLock lock(mLock);
  if (mSkinWidget.IsCreated() && !mSkinWidget.IsGUIThread())
    mContainer.GetThreadInvoker()->Post(new CEditorCommand(this, &CAudioPluginSkinGUI::EnableModel), 1);
  else
    EnableModel();
}

void CAudioPluginSkinGUI::DisableModel()
{
  // BeginModelUpdate may call this with mLock held, so the lock must allow its holder to take it
  // again; the posted command arrives without it.
  Core::CAutoLock lock(mLock);
  mSkinWidget.GetSkinUI().GetModel().Enable(false);
}

void CAudioPluginSkinGUI::EnableModel()
{
  Core::CAutoLock lock(mLock);
  mSkinWidget.GetSkinUI().GetModel().Enable(true);
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
