// Names of model objects as the script model sees them: each line before a line "%%" is an object that
// the declaration sees, each line after it one that only the binding sees. A line is a kind letter and a
// name ("p gain", "c presets", "s presets[0].name"): p parameter, r read-only parameter, s string,
// c collection (the names of its items follow), e event, anything else a plain object. The objects are
// declared, bound, the collections resized and the engine disconnected. No script runs.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/AppEngine/CDynamicObjectsDictionary.h"
#include "Corvel/AppEngine/ICollection.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/AppEngineAngelScript/CASAppScriptEngine.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TArgEventProvider.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "FuzzSupport.h"

namespace {

using namespace Corvel;

// Stands behind a name in a dictionary and hands out interfaces by their ID. An entry that was
// offered nothing, as for an unknown kind letter, answers null to every key.
class CEntry : public Runtime::IDynamicObject
{
public:
  // Callers name T explicitly because its interface ID becomes the key: the same CCaptureParam is
  // found under another key when offered as IConstCaptureParam. Both vectors grow together, so
  // index i pairs a key with its member.
  template <class T>
  void Offer(T* object)
  {
    mKeys.push_back(Runtime::TInterfaceIdentity<T>::GetInterfaceID());
    mMembers.emplace_back(new AppEngine::TInterfaceMember<T>(object));
  }
  Runtime::IDynamicObject* GetMember(char const* key) override
  {
    // Compares the text of the keys, so key must not be null; the first match wins.
    for (std::size_t i = 0; i < mKeys.size(); ++i)
      if (mKeys[i] == key)
        return mMembers[i].get();
    return nullptr;
  }
  Runtime::IDynamicObject* GetMember(char const* key) const override
  {
    return const_cast<CEntry*>(this)->GetMember(key);
  }

private:
  std::vector<std::string> mKeys;
  std::vector<std::unique_ptr<Runtime::IDynamicObject>> mMembers;
};

class CCollection : public DataModel::IConstCollection
{
public:
  int GetCount() const override { return mCount; }
  Core::TIArgEventProvider<int>& GetCountChangingEvent() override { return mChanging; }
  Core::IEventProvider& GetItemsChangedEvent() override { return mChanged; }
  bool Precompile() override { return true; }
  void Disconnect() override {}
  // Listeners of the first event receive the new count while GetCount still returns the old one:
  // going from 3 to 1, they are told 1 but read 3. The second event follows the change.
  void Resize(int count)
  {
    mChanging.Notify(count);
    mCount = count;
    mChanged.Notify();
  }

private:
  int mCount = 0;
  Core::TArgEventProvider<int> mChanging;
  Core::CEventProvider mChanged;
};

// Owns all objects and entries of a run. Members are destroyed in reverse order, so mEntries must
// stay last: entries then go before the objects they point to.
struct SObjects
{
  std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> mParams;
  std::vector<std::unique_ptr<DataModel::Objects::CCaptureString>> mStrings;
  std::vector<std::unique_ptr<CCollection>> mCollections;
  std::vector<std::unique_ptr<Core::CEventProvider>> mEvents;
  std::vector<std::unique_ptr<CEntry>> mEntries;

  void Add(AppEngine::CDynamicObjectsDictionary& dictionary, std::string const& line)
  {
    if (line.size() < 2)
      return;
    std::unique_ptr<CEntry> entry(new CEntry);
    switch (line[0])
    {
    case 'p':
    case 'r':
      mParams.emplace_back(new DataModel::Objects::CCaptureParam);
      if (line[0] == 'p')
        entry->Offer<DataModel::Objects::ICaptureParam>(mParams.back().get());
      else
        entry->Offer<DataModel::Objects::IConstCaptureParam>(mParams.back().get());
      break;
    case 's':
      mStrings.emplace_back(new DataModel::Objects::CCaptureString);
      entry->Offer<DataModel::Objects::ICaptureString>(mStrings.back().get());
      break;
    case 'c':
      mCollections.emplace_back(new CCollection);
      entry->Offer<DataModel::IConstCollection>(mCollections.back().get());
      break;
    case 'e':
      mEvents.emplace_back(new Core::CEventProvider);
      entry->Offer<Core::IEventProvider>(mEvents.back().get());
      break;
    default: break;
    }
    // Skips the kind letter and one optional space, so "p gain" and "pgain" both name "gain", and
    // "p " gives an empty name. A refused entry is freed on return, while its object stays in its
    // vector.
    if (dictionary.AddObject(line.c_str() + 1 + (line[1] == ' ' ? 1 : 0), entry.get(), 0))
      mEntries.push_back(std::move(entry));
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  // Declared ahead of the dictionaries and the engine, so the entries handed to them by raw
  // pointer outlive them.
  SObjects objects;
  AppEngine::CDynamicObjectsDictionary declared;
  AppEngine::CDynamicObjectsDictionary bound;
  bool beforeSeparator = true;
  std::size_t start = 0;
  while (start < text.size())
  {
    std::size_t end = text.find('\n', start);
    // A last line without a newline ends at the text's size; start then becomes size + 1, which
    // ends the loop.
    if (end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line == "%%")
    {
      beforeSeparator = false;
      continue;
    }
    // Earlier lines go through Add twice. With "p a", "%%", "e b", declared gets one entry and
    // bound two, and the two entries named "a" wrap separate parameters.
    if (beforeSeparator)
      objects.Add(declared, line);
    objects.Add(bound, line);
  }
  AppEngineAngelScript::CASAppScriptEngine engine(nullptr);
  if (!engine.Initialize())
    return 0;
  engine.DeclareObjects(declared);
  engine.RegisterObjects(bound);
  // Covers the collections of both dictionaries; each grows from 0 to 3 items and then shrinks to
  // 1.
  for (auto const& collection : objects.mCollections)
  {
    collection->Resize(collection->GetCount() + 3);
    collection->Resize(1);
  }
  // Binds the same dictionary a second time, now with every collection at one item instead of
  // none.
  engine.RegisterObjects(bound);
  engine.Disconnect();
  return 0;
}
