#pragma once
// A script engine over a dictionary of hand-made model objects: entries that offer capture, action, event
// and collection interfaces, a collection whose items are dictionary entries, and helpers that run script
// snippets and read back what the script engine declared.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "AngelScriptEngine/ScriptTestSupport.h"
#include "Corvel/AppEngine/CDynamicObjectsDictionary.h"
#include "Corvel/AppEngine/ICollection.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/AppEngineAngelScript/CASAppScriptEngine.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TArgEventProvider.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace AppEngineAngelScript {
namespace Testing {

// A model entry: answers the interface identifiers it was given.
class CEntry : public Runtime::IDynamicObject
{
public:
  template <class T>
  CEntry& Offer(T* object)
  {
    mMembers.emplace_back(Runtime::TInterfaceIdentity<T>::GetInterfaceID(),
                          std::unique_ptr<Runtime::IDynamicObject>(new AppEngine::TInterfaceMember<T>(object)));
    return *this;
  }
  Runtime::IDynamicObject* GetMember(char const* key) override
  {
    for (auto const& member : mMembers)
      if (member.first == key)
        return member.second.get();
    return nullptr;
  }
  Runtime::IDynamicObject* GetMember(char const* key) const override
  {
    return const_cast<CEntry*>(this)->GetMember(key);
  }

private:
  std::vector<std::pair<std::string, std::unique_ptr<Runtime::IDynamicObject>>> mMembers;
};

// A collection whose SetCount runs mResize(old, new) between the count-changing and items-changed events.
class CFakeCollection : public DataModel::ICollection
{
public:
  int GetCount() const override { return mCount; }
  void SetCount(int count) override
  {
    if (count == mCount)
      return;
    mCountChanging.Notify(count);
    const int old = mCount;
    mCount = count;
    if (mResize)
      mResize(old, count);
    mItemsChanged.Notify();
  }
  Core::TIArgEventProvider<int>& GetCountChangingEvent() override { return mCountChanging; }
  Core::IEventProvider& GetItemsChangedEvent() override { return mItemsChanged; }
  bool Precompile() override { return true; }
  void Disconnect() override {}

  int mCount = 0;
  std::function<void(int, int)> mResize;
  Core::TArgEventProvider<int> mCountChanging;
  Core::CEventProvider mItemsChanged;
};

class CScriptModelFixture : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(mEngine.Initialize()); }
  void TearDown() override { mEngine.Disconnect(); }

  // An entry filed under name offering object's interfaces T... (the object is kept by the fixture).
  template <class TObject, class... TInterfaces>
  TObject& Add(char const* name)
  {
    TObject* const object = new TObject;
    mObjects.emplace_back(object, [](void* p) { delete static_cast<TObject*>(p); });
    CEntry* const entry = new CEntry;
    int dummy[] = {0, (entry->Offer<TInterfaces>(object), 0)...};
    (void)dummy;
    mEntries.emplace_back(entry);
    mObjectsDictionary.AddObject(name, entry, 0);
    return *object;
  }
  // An entry offering exactly the given interface pointers.
  CEntry& AddEntry(char const* name)
  {
    CEntry* const entry = new CEntry;
    mEntries.emplace_back(entry);
    mObjectsDictionary.AddObject(name, entry, 0);
    return *entry;
  }

  void DeclareAndRegister()
  {
    ASSERT_TRUE(mEngine.DeclareObjects(mObjectsDictionary));
    ASSERT_TRUE(mEngine.RegisterObjects(mObjectsDictionary));
  }
  // Adds code as a script section and builds it.
  bool Build(char const* code)
  {
    return mEngine.LoadScriptCode("main", code, &mLog) && mEngine.CompileScripts(&mLog);
  }
  // Runs snippet: "" when it finished, the first message otherwise ("compile" when nothing was logged).
  std::string Run(std::string const& snippet)
  {
    mLog.Clear();
    std::unique_ptr<AngelScriptEngine::IASScript> script(
        mEngine.GetEngine().CreateScript(snippet.c_str(), &mLog, nullptr, 0));
    if (script == nullptr)
      return mLog.mEntries.empty() ? "compile" : "compile: " + mLog.mEntries.front().second;
    if (script->Execute(&mLog))
      return "";
    return mLog.mEntries.empty() ? "failed" : mLog.mEntries.front().second;
  }
  static bool Raised(std::string const& outcome, char const* text)
  {
    return outcome.rfind("Exception: ", 0) == 0 && outcome.find(text) != std::string::npos;
  }

  AngelScript::asIScriptEngine* Script() { return mEngine.GetEngine().GetScriptEngine(); }
  // The declaration of the global variable name ("" when there is none).
  std::string Global(char const* name)
  {
    AngelScript::asIScriptEngine* const engine = Script();
    for (AngelScript::asUINT i = 0; i < engine->GetGlobalPropertyCount(); ++i)
    {
      char const* globalName = nullptr;
      int typeId = 0;
      engine->GetGlobalPropertyByIndex(i, &globalName, nullptr, &typeId);
      if (globalName != nullptr && std::string(globalName) == name)
        return std::string(engine->GetTypeDeclaration(typeId, true)) + " " + name;
    }
    return "";
  }
  AngelScript::asITypeInfo* Type(char const* name)
  {
    AngelScript::asIScriptEngine* const engine = Script();
    std::string const saved = engine->GetDefaultNamespace();
    engine->SetDefaultNamespace("Cv");
    AngelScript::asITypeInfo* const type = engine->GetTypeInfoByName(name);
    engine->SetDefaultNamespace(saved.c_str());
    return type;
  }
  // The offset of a type's property, -1 when it has none of that name.
  int Offset(char const* type, char const* property)
  {
    AngelScript::asITypeInfo* const info = Type(type);
    if (info == nullptr)
      return -1;
    for (AngelScript::asUINT i = 0; i < info->GetPropertyCount(); ++i)
    {
      char const* name = nullptr;
      int offset = 0;
      info->GetProperty(i, &name, nullptr, nullptr, nullptr, &offset);
      if (name != nullptr && std::string(name) == property)
        return offset;
    }
    return -1;
  }
  std::vector<std::string> Methods(char const* type)
  {
    std::vector<std::string> methods;
    if (AngelScript::asITypeInfo* const info = Type(type))
      for (AngelScript::asUINT i = 0; i < info->GetMethodCount(); ++i)
        methods.push_back(info->GetMethodByIndex(i)->GetDeclaration(false, false, false));
    return methods;
  }

  AngelScriptEngine::Testing::CRecordingLog mLog;
  CASAppScriptEngine mEngine{nullptr};
  std::vector<std::unique_ptr<void, void (*)(void*)>> mObjects;
  std::vector<std::unique_ptr<CEntry>> mEntries;
  // Declared last: it goes first, before the entries it names.
  AppEngine::CDynamicObjectsDictionary mObjectsDictionary;
};

} // namespace Testing
} // namespace AppEngineAngelScript
} // namespace Corvel
