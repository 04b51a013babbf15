#pragma once
// TRuntimeDeSerializer<I> reads a typed pointer (layout in CTypeSerializer.h) into a pointer to I, where I
// is a type-serializable interface with a static kInterfaceID (IFunction, IBinaryFunction, IConstant,
// IDynamicPropertyValue). A stored class equal to the current object's reloads that object in place;
// another class creates a new object through the type registry (asked for I's interface identifier).
// It never deletes an object it did not create in the same call: the previous object at the target is
// its owner's business.
//
// A default-constructed deserializer targets a pointer of its own (arrays of deserializers read arrays of
// objects); copies of such a deserializer target their own pointer too.

#include <cstring>

#include "Corvel/Core/ICommand.h"
#include "Corvel/Runtime/TTypeIdentity.h"
#include "Corvel/Serialization/CTypeSerializer.h"

namespace Corvel {
namespace Serialization {

template <class I>
class TRuntimeDeSerializer : public virtual IDeSerialize
{
public:
  // Told about each object the deserializer creates, before its content is read.
  using TCreationHook = Core::TIArgCommand<I*>;

  TRuntimeDeSerializer() : mTarget(&mOwn), mOwn(nullptr), mHook(nullptr) {}
  explicit TRuntimeDeSerializer(I** target, TCreationHook* hook = nullptr)
      : mTarget(target), mOwn(nullptr), mHook(hook)
  {
  }
  TRuntimeDeSerializer(TRuntimeDeSerializer const& other)
      : mTarget(other.TargetsOwn() ? &mOwn : other.mTarget), mOwn(other.mOwn), mHook(other.mHook)
  {
  }
  TRuntimeDeSerializer& operator=(TRuntimeDeSerializer const& other)
  {
    if (this != &other)
    {
      mTarget = other.TargetsOwn() ? &mOwn : other.mTarget;
      mOwn = other.mOwn;
      mHook = other.mHook;
    }
    return *this;
  }
  ~TRuntimeDeSerializer() override {}

  // The object at the target (null without target).
  I* GetObject() const { return mTarget != nullptr ? *mTarget : nullptr; }
  // Stores object at the target (the starting point of a read).
  void SetObject(I* object)
  {
    if (mTarget != nullptr)
      *mTarget = object;
  }
  void SetCreationHook(TCreationHook* hook) { mHook = hook; }

  bool DeSerialize(IReadDataStream const& stream) override
  {
    if (mTarget == nullptr)
      return false;
    bool isNull = false;
    const bool hasIsNull = stream.ReadBool("isNull", isNull);
    if (hasIsNull && isNull)
    {
      *mTarget = nullptr;
      return true;
    }
    if (!hasIsNull && !stream.IsIncremental())
      return false;

    char* type = nullptr;
    if (stream.ReadString("type", type))
    {
      const bool result = ReadTyped(stream, type);
      delete[] type;
      return result;
    }
    I* const current = *mTarget;
    if (stream.IsIncremental() && current != nullptr)
      return CTypeSerializer::ReadContent(stream, current->GetClassID(), *current);
    return false;
  }

private:
  bool TargetsOwn() const { return mTarget == &mOwn; }

  bool ReadTyped(IReadDataStream const& stream, char const* type)
  {
    I* const current = *mTarget;
    if (current != nullptr && type != nullptr)
    {
      char const* const currentType = current->GetClassID();
      if (currentType != nullptr && std::strcmp(currentType, type) == 0)
        return CTypeSerializer::ReadContent(stream, currentType, *current);
    }
    I* const created = static_cast<I*>(
        Detail::CreateRegisteredObject(type, Runtime::TInterfaceIdentity<I>::GetInterfaceID()));
    if (created == nullptr)
    {
      *mTarget = nullptr;
      return false;
    }
    if (mHook != nullptr)
      mHook->Execute(created);
    if (!CTypeSerializer::ReadContent(stream, type, *created))
    {
      delete created;
      *mTarget = nullptr;
      return false;
    }
    *mTarget = created;
    return true;
  }

  I** mTarget;
  I* mOwn;
  TCreationHook* mHook;
};

} // namespace Serialization
} // namespace Corvel
