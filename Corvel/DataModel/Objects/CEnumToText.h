#pragma once
// The enumeration converter: item texts from a ";"-separated list ("Off;On"), the first item standing for
// the first value. A value is rounded half away from zero and shows its item, or "Out Of Bounds" outside
// the list; a text reads as first value + the index of the first equal item (ignoring letter case unless
// the converter is case-sensitive), or else as an integer.

#include <cstdint>

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/TDynamicVector.h"
#include "Corvel/DataModel/Objects/IParamValueToText.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CEnumToText : public virtual IParamValueToText
{
public:
  CEnumToText(char const* items, int firstValue);
  CEnumToText(CEnumToText const& other);
  CEnumToText& operator=(CEnumToText const&) = delete;
  ~CEnumToText() override;

  void ToText(char*& text, double value) const override;
  bool TextToValue(char const* text, double& value) const override;
  IParamValueToText* Clone() const override;

  // Splits items at each ";" (empty items between two separators are kept; an empty text gives no items).
  void SetItems(char const* items, int firstValue);
  int GetFirstValue() const { return mFirstValue; }
  void SetCaseSensitive(bool caseSensitive) { mCaseSensitive = caseSensitive; }
  bool IsCaseSensitive() const { return mCaseSensitive; }
  int GetItemsCount() const { return mItems.GetSize(); }

private:
  Core::TDynamicVector<Core::CCharString> mItems;
  int32_t mFirstValue;
  bool mCaseSensitive;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
