/*
 * Implements the script string and binds it to the engine, keeping the memory account in step with
 * its buffers. Text that grows goes through Grow, which asks the account for the length, has a
 * CStringWriter write the content in slices, and moves the charge from the old buffer to the new
 * one. Functions returning a new string build it with Made and pass it through Hand into a
 * reference-counted block. Charges follow a buffer's address, so a charged buffer must be credited
 * before it is given up and may move between strings only by swap or move.
 */
#include "Corvel/AngelScriptEngine/Private/ScriptStringType.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <new>
#include <sstream>
#include <string>
#include <utility>

#include <angelscript/scriptarray.h>

#include "Corvel/AngelScriptEngine/Private/ScriptMemory.h"

namespace Corvel {
namespace AngelScriptEngine {
namespace Private {

using namespace AngelScript;

namespace {

// Only marks the active context; the C++ function goes on running, so callers still have to return
// a usable value. Without an active context nothing is reported.
void RaiseException(char const* text)
{
  if (asIScriptContext* const context = asGetActiveContext())
    context->SetException(text);
}

} // namespace

bool AdmitStringBytes(std::size_t length)
{
  // Beyond an int's range nothing is admitted, and a running script's account is marked as exceeded.
  const bool representable = length < std::size_t(INT_MAX);
  // The extra byte is the terminator: a length of 10 asks for 11. MayCharge stands first so that
  // it is also called for a length that is refused anyway.
  if (MayCharge(representable ? length + 1 : std::numeric_limits<std::size_t>::max()) && representable)
    return true;
  RaiseException("Out of memory");
  return false;
}

void ChargeString(std::string const& text)
{
  // A short text lies inside the object: no buffer of its own.
  char const* const object = reinterpret_cast<char const*>(&text);
  if (text.data() < object || text.data() >= object + sizeof text)
    ChargeBlock(text.data(), text.capacity() + 1);
}

// Must run while text still holds the buffer that was charged, because the address is all that
// identifies the charge. After a swap or the destructor it is too late.
void CreditString(std::string const& text)
{
  char const* const object = reinterpret_cast<char const*>(&text);
  if (text.data() < object || text.data() >= object + sizeof text)
    CreditBlock(text.data());
}

namespace {

// Long texts are written in slices with a look at the run's clock after each: writing them (mostly the
// first touch of fresh pages) can take longer than a run's budget.
constexpr std::size_t kSliceBytes = std::size_t(256) << 10;

// The new content of a string: its first characters kept, then pieces appended. It is written into the
// string when that needs no new buffer, else into a new one that replaces it at the end; a run past its
// deadline stops the writing and leaves the string as it was.
class CStringWriter
{
public:
  // Writing in place requires that the whole old text is kept and the capacity suffices. With keep
  // 0 on a non-empty target a new buffer is built even if the old one is large enough, so the old
  // text stays readable as a source and intact if the run is late. An empty target with enough
  // room is written directly.
  CStringWriter(std::string& target, std::size_t keep, std::size_t length, bool amortized)
      : mTarget(target), mKeep(keep), mInPlace(keep == target.size() && length <= target.capacity()),
        mOut(mInPlace ? target : mMade), mUnchecked(0), mLate(false)
  {
    if (mInPlace)
      return;
    // Doubling makes repeated small appends cheap: with capacity 100 and length 101, room for 200
    // is reserved, so the next appends go in place.
    mMade.reserve(amortized ? std::max(length, 2 * target.capacity()) : length);
    // The kept text goes through Append too, so copying a long old text also counts towards the
    // clock checks.
    Append(target.data(), keep);
  }
  // mOut may refer to this object's own mMade, so a copy would write into the wrong writer's
  // buffer.
  CStringWriter(CStringWriter const&) = delete;
  CStringWriter& operator=(CStringWriter const&) = delete;

  void Append(char const* data, std::size_t count)
  {
    Write(count, [&](std::size_t at, std::size_t slice) { mOut.append(data + at, slice); });
  }
  void Fill(char c, std::size_t count)
  {
    Write(count, [&](std::size_t, std::size_t slice) { mOut.append(slice, c); });
  }
  // Puts the content in place; false, the string unchanged, when the run passed its deadline.
  bool Finish()
  {
    if (mLate)
    {
      // In place, the new characters already follow the old ones, so they are cut off again.
      // Otherwise the target was never touched and mMade is simply dropped.
      if (mInPlace)
        mTarget.resize(mKeep);
      return false;
    }
    // The old buffer moves into mMade and is freed with the writer, which is why Grow credits it
    // before calling Finish.
    if (!mInPlace)
      mTarget.swap(mMade);
    return true;
  }

private:
  // Once mLate is set the loop does no more work, so a callback may make several Append and Fill
  // calls without testing for the deadline in between.
  template <typename FSlice>
  void Write(std::size_t count, FSlice slice)
  {
    for (std::size_t at = 0; at < count && !mLate;)
    {
      // The slice limit runs across calls: after an append of 200 KiB, one of 100 KiB writes 56
      // KiB, looks at the clock, then writes the other 44 KiB. Many short pieces therefore cannot
      // avoid the check.
      const std::size_t size = std::min(count - at, kSliceBytes - mUnchecked);
      slice(at, size);
      at += size;
      mUnchecked += size;
      if (mUnchecked == kSliceBytes)
      {
        mUnchecked = 0;
        mLate = PastRunDeadline();
      }
    }
  }

  std::string& mTarget;
  const std::size_t mKeep;
  // Declared before mOut, whose initialiser reads it to choose between the target and mMade;
  // members are initialised in declaration order.
  const bool mInPlace;
  std::string mMade;
  std::string& mOut;
  // Bytes written since the last look at the clock. It is reset on reaching kSliceBytes, so the
  // next slice is never empty while there is something to write.
  std::size_t mUnchecked;
  bool mLate;
};

// Makes text newLength long, its first keep characters kept and the rest written by write, once the account
// admits the length; false when refused or late. An amortized growth leaves room to grow further.
template <typename FWrite>
bool Grow(std::string& text, std::size_t keep, std::size_t newLength, bool amortized, FWrite write)
{
  // A result no longer than the present text needs no admission: replacing 50 characters by 5
  // always proceeds to the writer.
  if (newLength > text.size() && !AdmitStringBytes(newLength))
    return false;
  CStringWriter writer(text, keep, newLength, amortized);
  write(writer);
  // The order matters: credit the buffer the string has now, let Finish perhaps swap it, then
  // charge the one it ends up with. This also balances when Finish fails, since the same buffer is
  // then charged again.
  CreditString(text);
  const bool written = writer.Finish();
  ChargeString(text);
  return written;
}

// A new string written by write, length long (empty when refused or late).
template <typename FWrite>
std::string Made(std::size_t length, FWrite write)
{
  std::string made;
  // The result can be ignored because a refused or late Grow leaves made empty. A heap buffer
  // returned from here is already charged and keeps its address when the string is moved.
  Grow(made, 0, length, false, write);
  return made;
}

// The change of text to a copy of other.
bool Copy(std::string const& other, std::string& text)
{
  // Assigning a string to itself succeeds at once, without asking the account or building a second
  // buffer.
  return &other == &text ||
         Grow(text, 0, other.size(), false, [&](CStringWriter& out) { out.Append(other.data(), other.size()); });
}

} // namespace

bool AppendString(std::string& text, char const* data, std::size_t count)
{
  // Source data inside text stays valid: in place the capacity suffices, so nothing is
  // reallocated, and otherwise text keeps its old buffer until Finish.
  return Grow(text, text.size(), text.size() + count, true, [&](CStringWriter& out) { out.Append(data, count); });
}

namespace {

// A script string: a std::string with its count of references after it, in a block of the engine's memory
// functions, so that it counts against the account like the engine's own objects.
int& References(std::string* self)
{
  return *reinterpret_cast<int*>(reinterpret_cast<char*>(self) + sizeof(std::string));
}

std::string* NewString()
{
  char* const block = static_cast<char*>(asAllocMem(sizeof(std::string) + sizeof(int)));
  // The count starts at 1, a reference that belongs to the caller. The size of std::string is a
  // multiple of its alignment, which keeps the int behind it aligned.
  new (block + sizeof(std::string)) int(1);
  return new (block) std::string();
}

void AddRefString(std::string* self)
{
  ++References(self);
}

void ReleaseString(std::string* self)
{
  if (--References(self) > 0)
    return;
  // The credit needs the buffer's address and so comes before the destructor. The block itself
  // came from asAllocMem and goes back through asFreeMem, not delete.
  CreditString(*self);
  self->~basic_string();
  asFreeMem(self);
}

// A made string handed to the engine as a new script string; its buffer stays charged.
std::string* Hand(std::string&& text)
{
  std::string* const handed = NewString();
  // Swapping keeps a heap buffer at its address, so the charge made for text now stands for the
  // handed string. A copy would allocate a second, uncharged buffer. Short text moves between the
  // objects and has no charge.
  handed->swap(text);
  return handed;
}

std::string& Assign(std::string const& other, std::string& self)
{
  // If the copy is refused or late, self keeps its old text and is still returned, as the script
  // operator needs a reference in either case.
  Copy(other, self);
  return self;
}

std::string& AddAssign(std::string const& other, std::string& self)
{
  AppendString(self, other.data(), other.size());
  return self;
}

std::string* Add(std::string const& self, std::string const& other)
{
  // The full length is admitted once, before anything is written, so a refused sum yields an empty
  // string rather than only the left operand.
  return Hand(Made(self.size() + other.size(), [&](CStringWriter& out) {
    out.Append(self.data(), self.size());
    out.Append(other.data(), other.size());
  }));
}

bool Equals(std::string const& self, std::string const& other)
{
  return self == other;
}

int Compare(std::string const& self, std::string const& other)
{
  // std::string::compare promises only the sign of its result; opCmp is given exactly -1, 0 or 1.
  const int order = self.compare(other);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// The texts of values, as the SDK add-on writes them.
std::string ValueText(double value)
{
  // A default stream writes six significant digits: 3.14159265 becomes "3.14159" and 1000000.0
  // becomes "1e+06".
  std::ostringstream stream;
  stream << value;
  return stream.str();
}
std::string ValueText(float value)
{
  std::ostringstream stream;
  stream << value;
  return stream.str();
}
std::string ValueText(asINT64 value)
{
  return std::to_string(value);
}
std::string ValueText(asQWORD value)
{
  return std::to_string(value);
}
std::string ValueText(bool value)
{
  return value ? "true" : "false";
}

template <typename T>
std::string& AssignValue(T value, std::string& self)
{
  // The value's text is a short temporary outside the account; only the string that keeps it is
  // admitted and charged.
  Copy(ValueText(value), self);
  return self;
}

template <typename T>
std::string& AddAssignValue(T value, std::string& self)
{
  const std::string text = ValueText(value);
  AppendString(self, text.data(), text.size());
  return self;
}

template <typename T>
std::string* AddValue(std::string const& self, T value)
{
  const std::string text = ValueText(value);
  return Hand(Made(self.size() + text.size(), [&](CStringWriter& out) {
    out.Append(self.data(), self.size());
    out.Append(text.data(), text.size());
  }));
}

// Serves the operator with the value on the left, so the value's text is written first: 5 + "a"
// gives "5a".
template <typename T>
std::string* AddValueReversed(T value, std::string const& self)
{
  const std::string text = ValueText(value);
  return Hand(Made(self.size() + text.size(), [&](CStringWriter& out) {
    out.Append(text.data(), text.size());
    out.Append(self.data(), self.size());
  }));
}

asUINT Length(std::string const& self)
{
  return static_cast<asUINT>(self.size());
}

bool IsEmpty(std::string const& self)
{
  return self.empty();
}

void Resize(asUINT length, std::string& self)
{
  const std::size_t size = self.size();
  if (length > size)
    Grow(self, size, length, true, [&](CStringWriter& out) { out.Fill('\0', length - size); });
  else
    self.resize(length);
}

// The pointer leads into the string's buffer and holds only until the string changes its buffer.
// An index equal to the size is refused too, which keeps scripts away from the terminator.
char* CharAt(asUINT index, std::string& self)
{
  if (index >= self.size())
  {
    RaiseException("Out of range");
    return nullptr;
  }
  return &self[index];
}

std::string* SubString(asUINT start, int count, std::string const& self)
{
  // A start at or past the end gives an empty string instead of an exception, unlike CharAt,
  // Insert and Erase.
  if (start >= self.size() || count == 0)
    return NewString();
  // A negative count means up to the end; testing it first keeps it out of the unsigned
  // conversion. For "hello" with start 1 and count 10 the length is min(10, 4) = 4, giving "ello".
  const std::size_t length = count < 0 ? self.size() - start : std::min<std::size_t>(count, self.size() - start);
  return Hand(Made(length, [&](CStringWriter& out) { out.Append(self.data() + start, length); }));
}

int AsIndex(std::size_t position)
{
  // Scripts see -1 for "not found". Text admitted by AdmitStringBytes is shorter than INT_MAX, so
  // its positions fit an int.
  return position == std::string::npos ? -1 : static_cast<int>(position);
}

int FindFirst(std::string const& sub, asUINT start, std::string const& self)
{
  return AsIndex(self.find(sub, start));
}
int FindFirstOf(std::string const& sub, asUINT start, std::string const& self)
{
  return AsIndex(self.find_first_of(sub, start));
}
int FindFirstNotOf(std::string const& sub, asUINT start, std::string const& self)
{
  return AsIndex(self.find_first_not_of(sub, start));
}
int FindLast(std::string const& sub, int start, std::string const& self)
{
  // The script default -1 converts to the largest size_t, which is npos, so the search begins at
  // the end of the string. The two functions below rely on the same conversion.
  return AsIndex(self.rfind(sub, static_cast<std::size_t>(start)));
}
int FindLastOf(std::string const& sub, int start, std::string const& self)
{
  return AsIndex(self.find_last_of(sub, static_cast<std::size_t>(start)));
}
int FindLastNotOf(std::string const& sub, int start, std::string const& self)
{
  return AsIndex(self.find_last_not_of(sub, static_cast<std::size_t>(start)));
}

void Insert(asUINT position, std::string const& other, std::string& self)
{
  // A position equal to the size is allowed and appends.
  if (position > self.size())
  {
    RaiseException("Out of range");
    return;
  }
  const std::size_t size = self.size();
  const std::size_t added = other.size();
  // With keep 0 the text is rebuilt in a new buffer, so self can be read in two parts, and other
  // may even be self. Inserting "bc" at 1 into "ad" writes "a", "bc" and "d".
  Grow(self, 0, size + added, true, [&](CStringWriter& out) {
    out.Append(self.data(), position);
    out.Append(other.data(), added);
    out.Append(self.data() + position, size - position);
  });
}

void Erase(asUINT position, int count, std::string& self)
{
  if (position > self.size())
  {
    RaiseException("Out of range");
    return;
  }
  // A negative count removes everything from position on. Erasing never needs a larger buffer, so
  // the account is not involved.
  self.erase(position, count < 0 ? std::string::npos : static_cast<std::size_t>(count));
}

// The printf flags of the options letters + and space; l (left) and 0 (zeros) act in Widened.
std::string SignFlags(std::string const& options)
{
  std::string flags = "%";
  if (options.find('+') != std::string::npos)
    flags += '+';
  if (options.find(' ') != std::string::npos)
    flags += ' ';
  return flags;
}

// What snprintf writes for format; short.
template <typename... TArgs>
std::string Printed(std::string const& format, TArgs... args)
{
  // The longest fixed notation of a double has a sign, 309 digits, a point and kExactDigits
  // decimals, 1411 characters in all, so it fits.
  char buffer[2048];
  const int written = std::snprintf(buffer, sizeof buffer, format.c_str(), args...);
  // snprintf returns the length it wanted, which may exceed the buffer, so it is capped at 2047; a
  // negative result, an error, gives an empty text.
  return std::string(buffer, written > 0 ? std::min<std::size_t>(written, sizeof buffer - 1) : 0);
}

// A printed number widened as printf's width does, written in slices: zeros inserted at zerosAt, then spaces
// before it, spaces after it (options l) or zeros after its sign (options 0, when zeroPad).
std::string Widened(std::string const& printed, std::size_t zerosAt, std::size_t zeros, std::size_t width,
                    std::string const& options, bool zeroPad)
{
  const std::size_t length = printed.size() + zeros;
  const std::size_t pad = width > length ? width - length : 0;
  const bool left = options.find('l') != std::string::npos;
  // Left alignment wins over zero padding, as in printf: zeros after the number would change its
  // value.
  zeroPad = zeroPad && !left && options.find('0') != std::string::npos;
  // The test for an empty text is needed because strchr also finds the terminator, which would
  // count as a sign that is not there.
  const std::size_t sign = !printed.empty() && std::strchr("+- ", printed[0]) != nullptr ? 1 : 0;
  return Made(length + pad, [&](CStringWriter& out) {
    if (!left && !zeroPad)
      out.Fill(' ', pad);
    out.Append(printed.data(), sign);
    if (zeroPad)
      out.Fill('0', pad);
    out.Append(printed.data() + sign, zerosAt - sign);
    out.Fill('0', zeros);
    out.Append(printed.data() + zerosAt, printed.size() - zerosAt);
    if (left)
      out.Fill(' ', pad);
  });
}

template <typename T>
std::string FormatInteger(std::string const& options, asUINT width, char const* decimal, T value)
{
  // The "ll" must match the argument type, which is why FormatInt and FormatUInt cast to long long
  // and unsigned long long first.
  std::string format = SignFlags(options) + "ll";
  // Hexadecimal replaces the caller's decimal letter, and h wins over H. A negative value shows
  // its 64-bit pattern: -1 gives sixteen f digits.
  if (options.find('h') != std::string::npos)
    format += "x";
  else if (options.find('H') != std::string::npos)
    format += "X";
  else
    format += decimal;
  const std::string printed = Printed(format, value);
  // No zeros are inserted into an integer, so the insertion point is simply its end.
  return Widened(printed, printed.size(), 0, width, options, true);
}

std::string* FormatInt(asINT64 value, std::string const& options, asUINT width)
{
  return Hand(FormatInteger(options, width, "d", static_cast<long long>(value)));
}

std::string* FormatUInt(asQWORD value, std::string const& options, asUINT width)
{
  return Hand(FormatInteger(options, width, "u", static_cast<unsigned long long>(value)));
}

// A double's exact decimal expansion ends within this many digits after the point; later digits are zeros.
constexpr asUINT kExactDigits = 1100;

std::string* FormatFloat(double value, std::string const& options, asUINT width, asUINT precision)
{
  std::string format = SignFlags(options) + ".*";
  if (options.find('e') != std::string::npos)
    format += "e";
  else if (options.find('E') != std::string::npos)
    format += "E";
  else
    format += "f";
  const bool finite = std::isfinite(value);
  // Only the digits that can differ from zero are printed. A precision of 5000 prints 1100 and
  // leaves 3900 zeros to Widened, which keeps Printed within its buffer and writes the rest under
  // the account and the clock.
  const asUINT printedDigits = std::min(precision, kExactDigits);
  const std::string printed = Printed(format, static_cast<int>(printedDigits), value);
  // In exponent notation the extra zeros belong before the letter, as part of the mantissa. With
  // no exponent the search gives npos, and the minimum turns that into the end of the text.
  const std::size_t zerosAt = std::min(printed.find_first_of("eE"), printed.size());
  // Infinity and NaN have no digits to extend, so they get neither extra decimals nor zero
  // padding, only spaces.
  return Hand(Widened(printed, zerosAt, finite ? precision - printedDigits : 0, width, options, finite));
}

// Digits in base 10 or 16 after an optional sign; any other base reads nothing.
asQWORD ParseDigits(std::string const& text, asUINT base, bool& negative, asUINT* byteCount)
{
  negative = false;
  asQWORD value = 0;
  std::size_t at = 0;
  if (base == 10 || base == 16)
  {
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
      negative = text[at++] == '-';
    for (; at < text.size(); ++at)
    {
      const char c = text[at];
      int digit = -1;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (base == 16 && c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (base == 16 && c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      if (digit < 0)
        break;
      // Too many digits wrap around modulo 2^64, which is well defined for an unsigned type; no
      // overflow is reported.
      value = value * base + static_cast<asQWORD>(digit);
    }
  }
  if (byteCount != nullptr)
    *byteCount = static_cast<asUINT>(at);
  return value;
}

asINT64 ParseInt(std::string const& text, asUINT base, asUINT* byteCount)
{
  bool negative = false;
  const asQWORD value = ParseDigits(text, base, negative, byteCount);
  // Negating while unsigned avoids signed overflow for the smallest value: the digits of 2^63
  // negate to the same bits, which are that value as int64.
  return static_cast<asINT64>(negative ? asQWORD(0) - value : value);
}

asQWORD ParseUInt(std::string const& text, asUINT base, asUINT* byteCount)
{
  bool negative = false;
  const asQWORD value = ParseDigits(text, base, negative, byteCount);
  return negative ? asQWORD(0) - value : value;
}

double ParseFloat(std::string const& text, asUINT* byteCount)
{
  // The fixed "C" locale makes '.' the decimal point whatever locale the process has set. It is
  // created on the first call and kept for later ones.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  char* end = nullptr;
  const double value = strtod_l(text.c_str(), &end, cLocale);
  // When no number is found, end stays at the start of the text and the count is 0, which lets a
  // script tell that from a parsed zero.
  if (byteCount != nullptr)
    *byteCount = static_cast<asUINT>(end - text.c_str());
  return value;
}

CScriptArray* Split(std::string const& delimiter, std::string const& self)
{
  asIScriptContext* const context = asGetActiveContext();
  if (context == nullptr)
    return nullptr;
  asITypeInfo* const type = context->GetEngine()->GetTypeInfoByDecl("array<string>");
  std::size_t pieces = 1;
  // The first pass only counts, because the array is created at its final size. "a,b,,c" has three
  // commas and so four pieces, one of them empty; an empty delimiter leaves the whole text as one
  // piece.
  if (!delimiter.empty())
    for (std::size_t at = self.find(delimiter); at != std::string::npos; at = self.find(delimiter, at + delimiter.size()))
      ++pieces;
  // The text is admitted as a whole before the array is created; Grow then admits and charges the
  // pieces one by one.
  if (pieces > UINT_MAX || !AdmitStringBytes(self.size()))
    return nullptr;
  CScriptArray* const array = CScriptArray::Create(type, static_cast<asUINT>(pieces));
  if (array == nullptr)
    return nullptr;
  std::size_t from = 0;
  for (asUINT i = 0; i < pieces; ++i)
  {
    // This pass must find the same delimiters as the count did. The last piece has none after it
    // and takes the rest.
    const std::size_t to = i + 1 < pieces ? self.find(delimiter, from) : self.size();
    std::string& piece = *static_cast<std::string*>(array->At(i));
    // On refusal or a passed deadline the remaining pieces stay empty, and the array is still
    // returned with its full size.
    if (!Grow(piece, 0, to - from, false, [&](CStringWriter& out) { out.Append(self.data() + from, to - from); }))
      break;
    from = to + delimiter.size();
  }
  return array;
}

std::string* Join(CScriptArray const& array, std::string const& delimiter)
{
  // The length has to equal what the callback below writes, delimiters included: "a", "b" and "c"
  // joined by ", " need 3 + 2 * 2 = 7 characters.
  std::size_t length = 0;
  for (asUINT i = 0; i < array.GetSize(); ++i)
    length += static_cast<std::string const*>(array.At(i))->size() + (i > 0 ? delimiter.size() : 0);
  return Hand(Made(length, [&](CStringWriter& out) {
    for (asUINT i = 0; i < array.GetSize(); ++i)
    {
      std::string const& item = *static_cast<std::string const*>(array.At(i));
      if (i > 0)
        out.Append(delimiter.data(), delimiter.size());
      out.Append(item.data(), item.size());
    }
  }));
}

// String constants live as long as the scripts that use them; they are made while compiling, outside any run,
// as strings of the type.
class CStringFactory : public asIStringFactory
{
public:
  void const* GetStringConstant(char const* data, asUINT length) override
  {
    // Equal constants are not shared: a call makes its own string with one reference, which
    // ReleaseStringConstant gives back.
    std::string* const text = NewString();
    // Assigned directly rather than through Grow, so neither the account nor the run's clock is
    // consulted.
    text->assign(data, length);
    return text;
  }
  int ReleaseStringConstant(void const* text) override
  {
    ReleaseString(const_cast<std::string*>(static_cast<std::string const*>(text)));
    return asSUCCESS;
  }
  int GetRawStringData(void const* text, char* data, asUINT* length) const override
  {
    std::string const* const value = static_cast<std::string const*>(text);
    if (length != nullptr)
      *length = static_cast<asUINT>(value->size());
    // The two outputs are independent, so the engine can ask for the length first and for the
    // characters once it has room. No terminator is written.
    if (data != nullptr)
      value->copy(data, value->size());
    return asSUCCESS;
  }
};

// T must be the C++ type behind the script type named by type, since the engine passes the
// argument according to that name.
template <typename T>
void RegisterValueOperators(asIScriptEngine* engine, std::string const& type)
{
  engine->RegisterObjectMethod("string", ("string &opAssign(" + type + ")").c_str(), asFUNCTION(AssignValue<T>),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", ("string &opAddAssign(" + type + ")").c_str(),
                               asFUNCTION(AddAssignValue<T>), asCALL_CDECL_OBJLAST);
  // AddValue takes the string first and AddValueReversed takes it last; the calling convention has
  // to follow, or string and value would be swapped.
  engine->RegisterObjectMethod("string", ("string @opAdd(" + type + ") const").c_str(), asFUNCTION(AddValue<T>),
                               asCALL_CDECL_OBJFIRST);
  engine->RegisterObjectMethod("string", ("string @opAdd_r(" + type + ") const").c_str(),
                               asFUNCTION(AddValueReversed<T>), asCALL_CDECL_OBJLAST);
}

} // namespace

void SetReturnString(asIScriptGeneric* generic, std::string const& text)
{
  // The copy is made through the account before it is handed over; if refused, it stays empty and
  // the caller's script receives an empty string.
  std::string copy;
  Copy(text, copy);
  std::string* const handed = Hand(std::move(copy));
  // The engine holds a reference of its own.
  generic->SetReturnObject(handed);
  ReleaseString(handed);
}

void RegisterScriptString(asIScriptEngine* engine)
{
  // Static because the engine keeps the pointer beyond this call and uses it whenever scripts are
  // compiled or discarded.
  static CStringFactory factory;
  // A reference type that scripts use as a value: every std::string lives in a block of its own, aligned for
  // its type (the engine's stack and its return storage are not). Functions that make a string return a
  // handle to it. The engine shares the handles of temporaries (list and global initialisers), so the
  // strings count their references.
  engine->RegisterObjectType("string", 0, asOBJ_REF);
  engine->RegisterStringFactory("string", &factory);
  // The factory behaviour must return an object that already holds one reference, as NewString
  // does.
  engine->RegisterObjectBehaviour("string", asBEHAVE_FACTORY, "string @f()", asFUNCTION(NewString), asCALL_CDECL);
  engine->RegisterObjectBehaviour("string", asBEHAVE_ADDREF, "void f()", asFUNCTION(AddRefString),
                                  asCALL_CDECL_OBJLAST);
  engine->RegisterObjectBehaviour("string", asBEHAVE_RELEASE, "void f()", asFUNCTION(ReleaseString),
                                  asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "string &opAssign(const string &in)", asFUNCTION(Assign),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "string &opAddAssign(const string &in)", asFUNCTION(AddAssign),
                               asCALL_CDECL_OBJLAST);
  // OBJFIRST passes the string as the first C++ argument, OBJLAST as the last. Equals, Compare and
  // Add take self first, while the other functions registered here for strings take it last or as
  // their only argument.
  engine->RegisterObjectMethod("string", "bool opEquals(const string &in) const", asFUNCTION(Equals),
                               asCALL_CDECL_OBJFIRST);
  engine->RegisterObjectMethod("string", "int opCmp(const string &in) const", asFUNCTION(Compare),
                               asCALL_CDECL_OBJFIRST);
  engine->RegisterObjectMethod("string", "string @opAdd(const string &in) const", asFUNCTION(Add),
                               asCALL_CDECL_OBJFIRST);
  engine->RegisterObjectMethod("string", "uint length() const", asFUNCTION(Length), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "void resize(uint)", asFUNCTION(Resize), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "bool isEmpty() const", asFUNCTION(IsEmpty), asCALL_CDECL_OBJLAST);
  // One C++ function serves both the writable and the const operator; the constness exists only in
  // the script declarations.
  engine->RegisterObjectMethod("string", "uint8 &opIndex(uint)", asFUNCTION(CharAt), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "const uint8 &opIndex(uint) const", asFUNCTION(CharAt),
                               asCALL_CDECL_OBJLAST);
  // Narrower integer types have no operators of their own and depend on the engine's implicit
  // conversions to these types.
  RegisterValueOperators<double>(engine, "double");
  RegisterValueOperators<float>(engine, "float");
  RegisterValueOperators<asINT64>(engine, "int64");
  RegisterValueOperators<asQWORD>(engine, "uint64");
  RegisterValueOperators<bool>(engine, "bool");
  // The default count of -1 selects SubString's branch for the rest of the text.
  engine->RegisterObjectMethod("string", "string @substr(uint start = 0, int count = -1) const",
                               asFUNCTION(SubString), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "int findFirst(const string &in, uint start = 0) const",
                               asFUNCTION(FindFirst), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "int findFirstOf(const string &in, uint start = 0) const",
                               asFUNCTION(FindFirstOf), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "int findFirstNotOf(const string &in, uint start = 0) const",
                               asFUNCTION(FindFirstNotOf), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "int findLast(const string &in, int start = -1) const",
                               asFUNCTION(FindLast), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "int findLastOf(const string &in, int start = -1) const",
                               asFUNCTION(FindLastOf), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "int findLastNotOf(const string &in, int start = -1) const",
                               asFUNCTION(FindLastNotOf), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "void insert(uint pos, const string &in other)", asFUNCTION(Insert),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "void erase(uint pos, int count = -1)", asFUNCTION(Erase),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterGlobalFunction("string @formatInt(int64 val, const string &in options = \"\", uint width = 0)",
                                 asFUNCTION(FormatInt), asCALL_CDECL);
  engine->RegisterGlobalFunction("string @formatUInt(uint64 val, const string &in options = \"\", uint width = 0)",
                                 asFUNCTION(FormatUInt), asCALL_CDECL);
  engine->RegisterGlobalFunction(
      "string @formatFloat(double val, const string &in options = \"\", uint width = 0, uint precision = 0)",
      asFUNCTION(FormatFloat), asCALL_CDECL);
  engine->RegisterGlobalFunction("int64 parseInt(const string &in, uint base = 10, uint &out byteCount = 0)",
                                 asFUNCTION(ParseInt), asCALL_CDECL);
  engine->RegisterGlobalFunction("uint64 parseUInt(const string &in, uint base = 10, uint &out byteCount = 0)",
                                 asFUNCTION(ParseUInt), asCALL_CDECL);
  engine->RegisterGlobalFunction("double parseFloat(const string &in, uint &out byteCount = 0)",
                                 asFUNCTION(ParseFloat), asCALL_CDECL);
}

// Kept apart from RegisterScriptString because these declarations name both string and
// array<string>, so the string type has to be registered before this runs as well.
void RegisterScriptStringUtils(asIScriptEngine* engine)
{
  engine->RegisterObjectMethod("string", "array<string>@ split(const string &in) const", asFUNCTION(Split),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterGlobalFunction("string @join(const array<string> &in, const string &in)", asFUNCTION(Join),
                                 asCALL_CDECL);
}

} // namespace Private
} // namespace AngelScriptEngine
} // namespace Corvel
