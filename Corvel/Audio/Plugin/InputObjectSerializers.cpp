#include "Corvel/Audio/Plugin/InputObjectSerializers.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Corvel/Audio/Plugin/IStoredModules.h"
#include "Corvel/Audio/Plugin/PluginFunctions.h"
#include "Corvel/Audio/Plugin/SlotStateReport.h"
#include "Corvel/Serialization/CItemName.h"
#include "Corvel/Serialization/CTypeSerializer.h"
#include "Corvel/Serialization/TRuntimeDeSerializer.h"
#include "Platform/ModuleCheck/ModuleCheck.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

using Serialization::CItemName;
using Serialization::IReadDataStream;
using Serialization::IWriteDataStream;

namespace {

constexpr int kMaxClassIDLength = 64;

// Whether an item of that name exists as some kind of value (a text read answers for every scalar item of
// the text-based data objects).
bool HasItem(IReadDataStream const& stream, char const* name)
{
  char* text = nullptr;
  if (!stream.ReadString(name, text))
    return false;
  delete[] text;
  return true;
}

// What a typed-pointer item holds, read before the item itself.
class CTypedItemProbe : public virtual Serialization::IDeSerialize
{
public:
  bool DeSerialize(IReadDataStream const& stream) override
  {
    mExists = true;
    mHasIsNull = stream.ReadBool("isNull", mIsNull);
    char* type = nullptr;
    mHasType = stream.ReadString("type", type);
    mTypeValid = mHasType && Private::IsPlausibleClassID(type);
    delete[] type;
    return true;
  }

  bool mExists = false;
  bool mHasIsNull = false;
  bool mIsNull = false;
  bool mHasType = false;
  bool mTypeValid = false;
};

} // namespace

namespace Private {

bool IsPlausibleClassID(char const* classID)
{
  if (classID == nullptr || classID[0] == '\0')
    return false;
  int length = 0;
  for (char const* c = classID; *c != '\0'; ++c, ++length)
  {
    if (length >= kMaxClassIDLength)
      return false;
    const bool allowed = (*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f') || (*c >= 'A' && *c <= 'F') ||
                         *c == '{' || *c == '}' || *c == '-';
    if (!allowed)
      return false;
  }
  return true;
}

} // namespace Private

// Parameters.

bool CAudioPluginInternalsBase::CInputParamsSerializer::Serialize(IWriteDataStream& stream) const
{
  const int count = mParams != nullptr ? mParams->GetCount() : 0;
  if (count == 0)
    return true;
  bool result = stream.WriteInt("count", count);
  for (int i = 0; i < count; ++i)
    result = stream.WriteDouble(CItemName("p", i), mParams->GetItem(i).GetValue()) && result;
  return result;
}

bool CAudioPluginInternalsBase::CInputParamsSerializer::DeSerialize(IReadDataStream const& stream)
{
  const int count = mParams != nullptr ? mParams->GetCount() : 0;
  if (count == 0)
    return true;
  const bool incremental = stream.IsIncremental();
  int storedCount = 0;
  const bool hasCount = stream.ReadInt("count", storedCount);
  bool itemsGood = true;

  // Each parameter whose value changes gets an edit of its own; unchanged ones are not touched.
  for (int i = 0; i < count; ++i)
  {
    DataModel::Objects::ICaptureParam& param = mParams->GetItem(i);
    const CItemName name("p", i);
    double value = 0.0;
    if (stream.ReadDouble(name, value))
    {
      if (std::isfinite(value))
        SetParamAsEdit(param, value);
      else
        itemsGood = false;
    }
    else if (HasItem(stream, name))
      itemsGood = false;  // present but not a number: keep the value
    else if (!incremental)
      SetParamAsEdit(param, param.GetInfo().GetDefault());
  }
  return (hasCount || incremental) && itemsGood;
}

// Strings.

bool CInputStringsSerializer::Serialize(IWriteDataStream& stream) const
{
  const int count = mStrings != nullptr ? mStrings->GetCount() : 0;
  if (count == 0)
    return true;
  bool result = stream.WriteInt("count", count);
  for (int i = 0; i < count; ++i)
  {
    std::unique_ptr<char[]> text(mStrings->GetItem(i).GetValue());
    result = stream.WriteString(CItemName("s", i), text.get()) && result;
  }
  return result;
}

bool CInputStringsDeSerializer::DeSerialize(IReadDataStream const& stream)
{
  const int count = mStrings != nullptr ? mStrings->GetCount() : 0;
  if (count == 0)
    return true;
  const bool incremental = stream.IsIncremental();
  int storedCount = 0;
  const bool hasCount = stream.ReadInt("count", storedCount);
  for (int i = 0; i < count; ++i)
  {
    CMTInputStringFactories::Factory& string = mStrings->GetFactory(i);
    char* text = nullptr;
    if (stream.ReadString(CItemName("s", i), text))
      string.AdoptValue(text);
    else if (!incremental)
      string.SetValue(string.GetInfo().GetDefaultValue());
  }
  return hasCount || incremental;
}

// Curves, surfaces and custom properties.

namespace {

// The report scope of a custom property (a plug-in slot) while it is written or read; nothing for the
// other input objects.
template <class TInfo>
class TSlotScope
{
public:
  TSlotScope(int, TInfo const&) {}
};

template <>
class TSlotScope<DataModel::Objects::IConstCustomPropertyInfo>
{
public:
  TSlotScope(int index, DataModel::Objects::IConstCustomPropertyInfo const& info) : mScope(index, info.GetName()) {}

private:
  CSlotScope mScope;
};

} // namespace

template <class T, class TFactories>
bool TInputObjectsSerializer<T, TFactories>::Serialize(IWriteDataStream& stream) const
{
  const int count = mFactories != nullptr ? mFactories->GetCount() : 0;
  if (count == 0)
    return true;
  bool result = stream.WriteInt("count", count);
  for (int i = 0; i < count; ++i)
  {
    std::unique_ptr<T> copy(mFactories->GetFactory(i).GetValue());
    Serialization::CTypeSerializer serializer(copy.get());
    const TSlotScope<std::decay_t<decltype(mFactories->GetFactory(i).GetInfo())>> slot(
        i, mFactories->GetFactory(i).GetInfo());
    result = stream.WriteObject(CItemName("obj", i), serializer) && result;
  }
  return result;
}

namespace {

// The content of a stored custom property, read only for the module files the value's read would load.
class CStoredModulesContent : public virtual Serialization::IDeSerialize
{
public:
  CStoredModulesContent(IStoredModules const& value, std::vector<std::string>& modules)
      : mValue(value), mModules(modules)
  {
  }
  bool DeSerialize(IReadDataStream const& stream) override
  {
    mValue.GetStoredModules(stream, mModules);
    return true;
  }

private:
  IStoredModules const& mValue;
  std::vector<std::string>& mModules;
};

// A stored custom property (a typed pointer) as a value of its class would read it: made and prepared as the
// read makes it, asked for its module files, and dropped.
class CStoredModulesProbe : public virtual Serialization::IDeSerialize
{
public:
  typedef IPostCreateCallBack<DataModel::Objects::IDynamicPropertyValue*,
                              DataModel::Objects::IConstCustomPropertyInfo const>
      CallBack;

  CStoredModulesProbe(CallBack* callBack, std::vector<std::string>& modules) : mCallBack(callBack), mModules(modules) {}
  bool DeSerialize(IReadDataStream const& stream) override
  {
    char* text = nullptr;
    if (!stream.ReadString("type", text))
      return true;
    const std::unique_ptr<char[]> type(text);
    if (!Private::IsPlausibleClassID(type.get()))
      return true;
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(
        static_cast<DataModel::Objects::IDynamicPropertyValue*>(Serialization::Detail::CreateRegisteredObject(
            type.get(), Runtime::TInterfaceIdentity<DataModel::Objects::IDynamicPropertyValue>::GetInterfaceID())));
    IStoredModules const* const stored = dynamic_cast<IStoredModules const*>(value.get());
    if (stored == nullptr)
      return true;
    if (mCallBack != nullptr)
      mCallBack->Execute(value.get());
    CStoredModulesContent content(*stored, mModules);
    Serialization::CTypeSerializer::ReadContent(stream, type.get(), content);
    return true;
  }

private:
  CallBack* mCallBack;
  std::vector<std::string>& mModules;
};

} // namespace

template <class T, class TFactories>
bool TInputObjectsDeSerializer<T, TFactories>::DeSerialize(IReadDataStream const& stream)
{
  const int count = mFactories != nullptr ? mFactories->GetCount() : 0;
  if (count == 0)
    return true;
  if constexpr (std::is_same<T, DataModel::Objects::IDynamicPropertyValue>::value)
  {
    // Before any slot loads its plug-in, the module files of every stored slot are checked together: a
    // module's check can take its whole time limit, and one after another they would add up.
    std::vector<std::string> modules;
    for (int i = 0; i < count; ++i)
    {
      if (mCallBack != nullptr)
        mCallBack->Connect(&mFactories->GetFactory(i).GetInfo());
      CStoredModulesProbe probe(mCallBack, modules);
      stream.ReadObject(CItemName("obj", i), probe);
    }
    if (!modules.empty())
      Platform::CheckModulesTogether(modules);
  }
  const bool incremental = stream.IsIncremental();
  int storedCount = 0;
  const bool hasCount = stream.ReadInt("count", storedCount);
  bool itemsGood = true;

  for (int i = 0; i < count; ++i)
  {
    Factory& factory = mFactories->GetFactory(i);
    const CItemName name("obj", i);
    CTypedItemProbe probe;
    stream.ReadObject(name, probe);

    if (!probe.mExists)
    {
      // Missing: the default on a complete stream, unchanged on an incremental one.
      if (!incremental)
      {
        T* value = Private::CopyItemValue(Private::GetInfoDefault(factory.GetInfo()));
        if (mCallBack != nullptr)
        {
          mCallBack->Connect(&factory.GetInfo());
          mCallBack->Execute(value);
        }
        factory.AdoptValue(value);
      }
      continue;
    }
    if (probe.mHasIsNull && probe.mIsNull)
    {
      // A stored null: the factories always hold an object, so the info's default stands for it.
      T* value = Private::CopyItemValue(Private::GetInfoDefault(factory.GetInfo()));
      if (mCallBack != nullptr)
      {
        mCallBack->Connect(&factory.GetInfo());
        mCallBack->Execute(value);
      }
      factory.AdoptValue(value);
      continue;
    }
    if (probe.mHasType && !probe.mTypeValid)
    {
      itemsGood = false;
      continue;
    }

    // An incremental item without a type changes the current content: read into a copy of it.
    T* value = nullptr;
    if (incremental && !probe.mHasType)
      value = factory.GetValue();
    if (mCallBack != nullptr)
      mCallBack->Connect(&factory.GetInfo());
    Serialization::TRuntimeDeSerializer<T> reader(&value, mCallBack);
    const TSlotScope<std::decay_t<decltype(factory.GetInfo())>> slot(i, factory.GetInfo());
    const bool read = stream.ReadObject(name, reader);
    if (!read || value == nullptr)
    {
      // Present but unusable: the object keeps its value.
      delete value;
      itemsGood = false;
      continue;
    }
    factory.AdoptValue(value);
  }
  return (hasCount || incremental) && itemsGood;
}

void CCustomPropertyValuePostCreateCallback::Execute(DataModel::Objects::IDynamicPropertyValue* value)
{
  if (value == nullptr)
    return;
  SetObjectContext(*value, mInfo, mNamedObjects, mSettings);
}

template class TInputObjectsSerializer<Math::IFunction, CMTInputCurveFactories>;
template class TInputObjectsDeSerializer<Math::IFunction, CMTInputCurveFactories>;
template class TInputObjectsSerializer<Math::IBinaryFunction, CMTInputSurfaceFactories>;
template class TInputObjectsDeSerializer<Math::IBinaryFunction, CMTInputSurfaceFactories>;
template class TInputObjectsSerializer<DataModel::Objects::IDynamicPropertyValue, CMTInputCustomPropertyFactories>;
template class TInputObjectsDeSerializer<DataModel::Objects::IDynamicPropertyValue, CMTInputCustomPropertyFactories>;

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
