#pragma once
// Polymorphic test values for the typed-pointer serializers: shapes registered with the type registry
// (in SerializerTemplatesTest.cpp) under the interface ITestShape. A group holds owned child shapes and
// stores them as a list of typed pointers, the way function aggregates do. sLiveShapes counts the shapes
// alive, so tests see every deletion.

#include <vector>

#include "Corvel/Core/TDynamicVector.h"
#include "Corvel/Serialization/CTypeSerializer.h"
#include "Corvel/Serialization/TRuntimeDeSerializer.h"
#include "Corvel/Serialization/TVectorSerializer.h"

namespace Corvel {
namespace Serialization {
namespace Testing {

class ITestShape : public virtual ITypeSerializable
{
public:
  static constexpr char const* kInterfaceID = "{3C1F6B2A-8D4E-4f51-9A7B-0C2D3E4F5A61}";
  static constexpr char const* kInterfaceName = "ITestShape";
  virtual ITestShape* Clone() const = 0;
  virtual bool IsEqual(ITestShape const& other) const = 0;

  static inline int sLiveShapes = 0;
};

// A shape with one double item named by the class.
template <class Derived>
class TTestValueShape : public virtual ITestShape
{
public:
  explicit TTestValueShape(double value = 1.0) : mValue(value) { ++sLiveShapes; }
  TTestValueShape(TTestValueShape const& other)
      : ISerialize(), IDeSerialize(), ISerializable(), ITypeSerializable(), ITestShape(), mValue(other.mValue)
  {
    ++sLiveShapes;
  }
  ~TTestValueShape() override { --sLiveShapes; }

  char const* GetClassID() const override { return Derived::kClassID; }
  bool Serialize(IWriteDataStream& stream) const override { return stream.WriteDouble(Derived::kItem, mValue); }
  bool DeSerialize(IReadDataStream const& stream) override
  {
    return stream.ReadDouble(Derived::kItem, mValue) || stream.IsIncremental();
  }
  ITestShape* Clone() const override { return new Derived(static_cast<Derived const&>(*this)); }
  bool IsEqual(ITestShape const& other) const override
  {
    const Derived* const same = dynamic_cast<Derived const*>(&other);
    return same != nullptr && same->mValue == mValue;
  }

  double mValue;
};

class CTestCircle : public TTestValueShape<CTestCircle>
{
public:
  static constexpr char const* kClassID = "{A1B2C3D4-0001-4a5b-8C7D-0123456789AB}";
  static constexpr char const* kItem = "radius";
  using TTestValueShape::TTestValueShape;
};

class CTestSquare : public TTestValueShape<CTestSquare>
{
public:
  static constexpr char const* kClassID = "{A1B2C3D4-0002-4a5b-8C7D-0123456789AB}";
  static constexpr char const* kItem = "side";
  using TTestValueShape::TTestValueShape;
};

// Owns its children; stores them under "children" as a list of typed pointers with prefix "item".
class CTestGroup : public virtual ITestShape
{
public:
  static constexpr char const* kClassID = "{A1B2C3D4-0003-4a5b-8C7D-0123456789AB}";

  CTestGroup() { ++sLiveShapes; }
  CTestGroup(CTestGroup const& other)
      : ISerialize(), IDeSerialize(), ISerializable(), ITypeSerializable(), ITestShape()
  {
    ++sLiveShapes;
    for (ITestShape* child : other.mChildren)
      mChildren.push_back(child != nullptr ? child->Clone() : nullptr);
  }
  ~CTestGroup() override
  {
    for (ITestShape* child : mChildren)
      delete child;
    --sLiveShapes;
  }

  char const* GetClassID() const override { return kClassID; }
  ITestShape* Clone() const override { return new CTestGroup(*this); }
  bool IsEqual(ITestShape const& other) const override
  {
    const CTestGroup* const group = dynamic_cast<CTestGroup const*>(&other);
    if (group == nullptr || group->mChildren.size() != mChildren.size())
      return false;
    for (std::size_t i = 0; i < mChildren.size(); ++i)
    {
      const ITestShape* a = mChildren[i];
      const ITestShape* b = group->mChildren[i];
      if ((a == nullptr) != (b == nullptr) || (a != nullptr && !a->IsEqual(*b)))
        return false;
    }
    return true;
  }

  bool Serialize(IWriteDataStream& stream) const override
  {
    Core::TDynamicVector<CTypeSerializer> writers(static_cast<int>(mChildren.size()));
    for (std::size_t i = 0; i < mChildren.size(); ++i)
      writers[static_cast<int>(i)].SetObject(mChildren[i]);
    return stream.WriteObject("children", TVectorSerializer<Core::TDynamicVector<CTypeSerializer>>(&writers, "item"));
  }

  // Each reader starts from the present child (same class: reloaded in place). On failure every object
  // made by the read is deleted and the group stays as it was.
  bool DeSerialize(IReadDataStream const& stream) override
  {
    using CReader = TRuntimeDeSerializer<ITestShape>;
    Core::TDynamicVector<CReader> readers(static_cast<int>(mChildren.size()));
    for (std::size_t i = 0; i < mChildren.size(); ++i)
      readers[static_cast<int>(i)].SetObject(mChildren[i]);
    TDynamicVectorDeSerializer<Core::TDynamicVector<CReader>> reader(&readers, "item");
    const bool read = stream.ReadObject("children", reader);
    const int count = readers.GetSize();
    if (!read)
    {
      for (int i = 0; i < count; ++i)
      {
        ITestShape* const made = readers[i].GetObject();
        if (made != nullptr && !Holds(made))
          delete made;
      }
      return stream.IsIncremental();
    }
    std::vector<ITestShape*> children(static_cast<std::size_t>(count), nullptr);
    for (int i = 0; i < count; ++i)
      children[static_cast<std::size_t>(i)] = readers[i].GetObject();
    for (ITestShape* old : mChildren)
    {
      bool kept = false;
      for (ITestShape* child : children)
        kept = kept || child == old;
      if (!kept)
        delete old;
    }
    mChildren = children;
    return true;
  }

  std::vector<ITestShape*> mChildren;

private:
  bool Holds(ITestShape const* shape) const
  {
    for (ITestShape* child : mChildren)
    {
      if (child == shape)
        return true;
    }
    return false;
  }
};

} // namespace Testing
} // namespace Serialization
} // namespace Corvel
