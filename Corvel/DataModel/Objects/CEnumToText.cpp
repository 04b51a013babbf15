/*
 * Converts between numbers and item texts by position in a list. SetItems rebuilds the list and
 * its first value; ToText turns a value into an index relative to that first value, and
 * TextToValue searches the list before it tries to read a number.
 */
#include "Corvel/DataModel/Objects/CEnumToText.h"

#include <cstring>

#include "Corvel/Core/CCharStringTokenizer.h"
#include "Corvel/Core/StringFunctions.h"
#include "Corvel/DataModel/Controls/ParamValueText.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

namespace {

char const* const kOutOfBounds = "Out Of Bounds";

// Compares a and b after upper-casing both (ASCII).
bool EqualIgnoringCase(char const* a, char const* b)
{
  // Upper-casing works in place, so it is done on copies and the items keep their spelling; a
  // string without a buffer is left as it is.
  Core::CCharString upperA(a);
  Core::CCharString upperB(b);
  if (upperA.GetBuffer() != nullptr)
    Core::ToUpper(upperA.GetBuffer());
  if (upperB.GetBuffer() != nullptr)
    Core::ToUpper(upperB.GetBuffer());
  return upperA == upperB;
}

} // namespace

CEnumToText::CEnumToText(char const* items, int firstValue) : mFirstValue(0), mCaseSensitive(false)
{
  SetItems(items, firstValue);
}

CEnumToText::CEnumToText(CEnumToText const& other)
    : IParamValueToText(), mItems(other.mItems), mFirstValue(other.mFirstValue), mCaseSensitive(other.mCaseSensitive)
{
}

CEnumToText::~CEnumToText() = default;

void CEnumToText::SetItems(char const* items, int firstValue)
{
  mFirstValue = firstValue;
  mItems.SetSize(0, true);
  Core::CCharString source(items);
  Core::CCharStringTokenizer tokenizer(source, ';');
  for (tokenizer.First(); !tokenizer.IsDone(); tokenizer.Next())
  {
    const int index = mItems.GetSize();
    mItems.SetSize(index + 1, false);
    mItems[index] = tokenizer.GetToken();
  }
}

void CEnumToText::ToText(char*& text, double value) const
{
  // Values beyond the 32-bit range cannot name an item.
  char const* result = kOutOfBounds;
  // The range is tested before the cast because converting a double that does not fit is
  // undefined. Not-a-number fails both comparisons and also ends as out of bounds.
  if (value > -2147483648.0 && value < 2147483647.0)
  {
    // With "Off;On" and first value 1, 1.5 rounds to 2, giving index 1 and "On"; -0.5 rounds to
    // -1, giving index -2 and no item. The 64-bit subtraction cannot overflow for a 32-bit first
    // value.
    const int64_t rounded = value >= 0.0 ? static_cast<int64_t>(value + 0.5) : static_cast<int64_t>(value - 0.5);
    const int64_t index = rounded - mFirstValue;
    if (index >= 0 && index < mItems.GetSize())
      result = mItems[static_cast<int>(index)].GetText();
  }
  text = Core::CCharString(result).Duplicate();
}

bool CEnumToText::TextToValue(char const* text, double& value) const
{
  // Null is compared as an empty text, so it can match an empty item.
  char const* candidate = text != nullptr ? text : "";
  for (int i = 0; i < mItems.GetSize(); ++i)
  {
    char const* item = mItems[i].GetText();
    const bool equal = mCaseSensitive ? std::strcmp(candidate, item) == 0 : EqualIgnoringCase(candidate, item);
    if (equal)
    {
      // With "Off;On" and first value 5, "On" gives 5 + 1 = 6. Of duplicate items the earliest
      // wins.
      value = static_cast<double>(mFirstValue) + i;
      return true;
    }
  }
  return Controls::TextToParamValue(text, value, kParamTypeInteger);
}

IParamValueToText* CEnumToText::Clone() const
{
  return new CEnumToText(*this);
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
