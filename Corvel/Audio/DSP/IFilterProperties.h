#pragma once
// The values of a filter's inputs, kind by kind, with one change marker per value. The plug-in core fills a
// property set and hands it to the DSP (IFilter::ApplyChanges); containers show their sub-filters windows
// onto it. Kinds are numbered:
//
//   kind  values              value type
//   0     parameters          double
//   1     strings             shared text            (IRefCountString*)
//   2     curves              shared IFunction       (IRefCountFunction*)
//   3     surfaces            shared IBinaryFunction (IRefCountBinaryFunction*)
//   4     custom properties   shared property value  (IRefCountDynamicPropertyValue*)
//
// Non-numeric values travel as reference-counted holders: a set holds one reference per non-empty slot.
// A slot may be empty (null); consumers test for that before using the item. A marker says the value
// changed since the filter last took it; filters act only on marked values.

#include "Corvel/Containers/IValueVector.h"
#include "Corvel/Containers/IVector.h"
#include "Corvel/Core/IDirty.h"
#include "Corvel/Core/IRefCountItem.h"

namespace Corvel {
namespace Math {
class IFunction;
class IBinaryFunction;
} // namespace Math
namespace DataModel {
namespace Objects {
class IDynamicPropertyValue;
} // namespace Objects
} // namespace DataModel

namespace Audio {
namespace DSP {

enum EFilterPropertyKind : int
{
  kPropertyParams = 0,
  kPropertyStrings = 1,
  kPropertyCurves = 2,
  kPropertySurfaces = 3,
  kPropertyCustomProperties = 4,
  kPropertyKindCount = 5
};

typedef Core::IRefCountItem<char const*> IRefCountString;
typedef Core::IRefCountItem<Math::IFunction const&> IRefCountFunction;
typedef Core::IRefCountItem<Math::IBinaryFunction const&> IRefCountBinaryFunction;
typedef Core::IRefCountItem<DataModel::Objects::IDynamicPropertyValue const&> IRefCountDynamicPropertyValue;

class IConstFilterProperties
{
public:
  virtual Containers::IConstValueVector<double> const& GetParamsValues() const = 0;
  virtual Containers::IConstValueVector<IRefCountString*> const& GetStrings() const = 0;
  virtual Containers::IConstValueVector<IRefCountFunction*> const& GetCurves() const = 0;
  virtual Containers::IConstValueVector<IRefCountBinaryFunction*> const& GetSurfaces() const = 0;
  virtual Containers::IConstValueVector<IRefCountDynamicPropertyValue*> const& GetCustomProperties() const = 0;
  // The change markers of one kind (EFilterPropertyKind), one per value.
  virtual Containers::IConstVector<Core::IDirty> const& GetDirtyFlags(int kind) const = 0;
  virtual ~IConstFilterProperties() {}
};

class IFilterProperties : public virtual IConstFilterProperties
{
public:
  using IConstFilterProperties::GetParamsValues;
  using IConstFilterProperties::GetStrings;
  using IConstFilterProperties::GetCurves;
  using IConstFilterProperties::GetSurfaces;
  using IConstFilterProperties::GetCustomProperties;
  using IConstFilterProperties::GetDirtyFlags;

  virtual Containers::IValueVector<double>& GetParamsValues() = 0;
  // Storing an item adds a reference to it and releases the item the slot held.
  virtual Containers::IValueVector<IRefCountString*>& GetStrings() = 0;
  virtual Containers::IValueVector<IRefCountFunction*>& GetCurves() = 0;
  virtual Containers::IValueVector<IRefCountBinaryFunction*>& GetSurfaces() = 0;
  virtual Containers::IValueVector<IRefCountDynamicPropertyValue*>& GetCustomProperties() = 0;
  virtual Containers::IVector<Core::IDirty>& GetDirtyFlags(int kind) = 0;
  ~IFilterProperties() override {}
};

// Returns whether some value of that kind is marked changed; stops at the first marked one.
bool HasChanges(IConstFilterProperties const& properties, int kind);

} // namespace DSP
} // namespace Audio
} // namespace Corvel
