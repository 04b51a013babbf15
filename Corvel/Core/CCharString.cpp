/*
 * Holds editable text in the buffer inherited from the vector base. Methods that change the text
 * size the buffer to the new length plus one for the terminating zero and then copy the characters
 * in, while Adopt and Replace swap in another array and set size and capacity themselves. Readers
 * go through GetText, so sizes 0 and 1 look the same to them. Input that may lie in the string's
 * own buffer is copied to a temporary before any resize.
 */
#include "Corvel/Core/CCharString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Corvel/Core/Private/CCLocaleScope.h"

namespace Corvel {
namespace Core {

namespace {

const char kEmptyText[1] = {'\0'};

} // namespace

char const* CCharString::EmptyText() { return kEmptyText; }

CCharString::CCharString() = default;

CCharString::CCharString(char const* text) { SetText(text, true); }

// The base starts out empty instead of being copied, so the new string gets a buffer of its own
// through SetText.
CCharString::CCharString(CCharString const& other) : TDynamicVector() { SetText(other.GetText(), true); }

CCharString::CCharString(char* buffer, bool adopt)
{
  if (adopt)
    Adopt(buffer);
  else
    SetText(buffer, true);
}

CCharString::~CCharString() = default;

CCharString& CCharString::operator=(CCharString const& other)
{
  if (this != &other)
    SetText(other.GetText(), true);
  return *this;
}

CCharString& CCharString::operator=(char const* text)
{
  SetText(text, true);
  return *this;
}

void CCharString::Adopt(char* buffer)
{
  // Adopting the string's own buffer frees nothing and just measures the text again; "abc" gives
  // size and capacity 4.
  if (buffer != mData)
    delete[] mData;
  mData = buffer;
  mSize = mCapacity = buffer != nullptr ? static_cast<int>(std::strlen(buffer)) + 1 : 0;
}

char* CCharString::Detach()
{
  // The fields are reset so that this string no longer refers to the array, which now belongs to
  // the caller.
  char* buffer = mData;
  mData = nullptr;
  mSize = 0;
  mCapacity = 0;
  return buffer;
}

char* CCharString::Duplicate() const
{
  // A string of size 0 may have no buffer to copy, so it yields a one-byte array; the caller can
  // call delete[] in both cases.
  if (mSize < 1)
  {
    char* copy = new char[1];
    copy[0] = '\0';
    return copy;
  }
  char* copy = new char[mSize];
  std::memcpy(copy, mData, static_cast<std::size_t>(mSize));
  return copy;
}

namespace {

// True when text points into the string's own buffer, which a resize may move or free.
bool PointsInto(char const* text, char const* buffer, int capacity)
{
  return text != nullptr && buffer != nullptr && text >= buffer && text < buffer + capacity;
}

} // namespace

void CCharString::SetText(char const* text, bool shrink)
{
  if (text == nullptr)
  {
    mSize = 0;
    if (mCapacity >= 2)
      Free();
    return;
  }
  if (PointsInto(text, mData, mCapacity))
  {
    // The temporary has a separate buffer, so the second call passes the overlap test and does not
    // recurse again.
    const CCharString copy(text);
    SetText(copy.GetText(), shrink);
    return;
  }
  const int length = static_cast<int>(std::strlen(text));
  SetSize(length + 1, shrink);
  std::memcpy(mData, text, static_cast<std::size_t>(length) + 1);
}

void CCharString::Assign(CCharString const& other, bool shrink)
{
  if (this != &other)
    SetText(other.GetText(), shrink);
}

void CCharString::Reserve(int length, bool shrink)
{
  // Example: with a text of 3 characters, Reserve(10) sizes the buffer to 11 and then sets the
  // size back to 4, leaving the additional room as capacity.
  const int oldLength = GetLength();
  // The text stays whole: never reserve below it.
  SetSize((length > oldLength ? length : oldLength) + 1, shrink);
  SetSize(oldLength + 1, false);
  if (oldLength == 0)
    mData[0] = '\0';
}

void CCharString::Clear(bool shrink)
{
  // The old characters stay in a kept buffer, but GetText no longer returns it once the size is
  // below 2.
  mSize = 0;
  if (shrink && mCapacity >= 2)
    Free();
}

void CCharString::Truncate(int length, bool shrink)
{
  if (length < 0)
    length = 0;
  if (length < GetLength())
  {
    // The zero goes in before the resize, while this index still lies within the current size.
    mData[length] = '\0';
    SetSize(length + 1, shrink);
  }
}

void CCharString::AssignLeft(CCharString const& source, int count, bool shrink)
{
  const int sourceLength = source.GetLength();
  // A count beyond the source takes the whole text; zero or a negative count empties the string.
  const int n = count < sourceLength ? count : sourceLength;
  if (n < 1)
  {
    mSize = 0;
    if (mCapacity >= 2)
      Free();
    return;
  }
  // The first n characters survive any resize of the string itself.
  SetSize(n + 1, shrink);
  // The source may be this string, so its buffer pointer is read after the resize and the copy
  // tolerates overlap.
  std::memmove(mData, source.mData, static_cast<std::size_t>(n));
  mData[n] = '\0';
}

void CCharString::AssignSubString(CCharString const& source, int first, int last, bool shrink)
{
  if (&source == this)
  {
    const CCharString copy(source);
    AssignSubString(copy, first, last, shrink);
    return;
  }
  const int length = source.GetLength();
  if (first < 0)
    first = 0;
  // Starting past the end empties the string and frees a buffer of capacity 2 or more whatever
  // shrink says, unlike the reversed range below, which obeys shrink.
  if (first >= length)
  {
    mSize = 0;
    if (mCapacity >= 2)
      Free();
    return;
  }
  // Example: "abcdef" with first 2 and last -1 gives end 5 and n 4, so "cdef". A last below -1 is
  // kept as it is and ends up as a reversed range.
  const int end = (last == -1 || last > length - 1) ? length - 1 : last;
  if (end < first)
  {
    Clear(shrink);
    return;
  }
  const int n = end - first + 1;
  SetSize(n + 1, shrink);
  std::memcpy(mData, source.mData + first, static_cast<std::size_t>(n));
  mData[n] = '\0';
}

void CCharString::GetSubString(int first, int last, CCharString& out) const
{
  out.AssignSubString(*this, first, last, false);
}

void CCharString::Append(char const* text, bool shrink)
{
  if (text == nullptr || text[0] == '\0')
    return;
  if (PointsInto(text, mData, mCapacity))
  {
    const CCharString copy(text);
    Append(copy.GetText(), shrink);
    return;
  }
  // The old length is taken before the resize because it marks where the new characters start;
  // they overwrite the old terminating zero and bring their own.
  const int length = GetLength();
  const int added = static_cast<int>(std::strlen(text));
  SetSize(length + added + 1, shrink);
  std::memcpy(mData + length, text, static_cast<std::size_t>(added) + 1);
}

void CCharString::Append(CCharString const& other, bool shrink)
{
  if (&other == this)
  {
    const CCharString copy(other);
    Append(copy, shrink);
    return;
  }
  const int length = GetLength();
  const int added = other.GetLength();
  SetSize(length + added + 1, shrink);
  std::memcpy(mData + length, other.GetText(), static_cast<std::size_t>(added) + 1);
}

void CCharString::Append(char const* data, int count, bool shrink)
{
  if (count < 0 || (data == nullptr && count > 0))
    return;
  if (PointsInto(data, mData, mCapacity))
  {
    // The temporary is filled by count, not as a C text, so that zero bytes within the data are
    // kept.
    CCharString copy;
    copy.Append(data, count, false);
    Append(copy.GetBuffer(), count, shrink);
    return;
  }
  const int length = GetLength();
  SetSize(length + count + 1, shrink);
  if (count > 0)
    std::memcpy(mData + length, data, static_cast<std::size_t>(count));
  // The data need not end with a zero, so one is added here, also when count is 0.
  mData[length + count] = '\0';
}

void CCharString::Insert(char const* text, int position)
{
  const int length = GetLength();
  if (text == nullptr || position < 0 || position > length)
    return;
  if (PointsInto(text, mData, mCapacity))
  {
    const CCharString copy(text);
    Insert(copy.GetText(), position);
    return;
  }
  // The tail is saved first because the inserted text overwrites it. Example: "XY" inserted into
  // "abcd" at 1 saves "bcd", sizes to 7 and writes at 1 and 3, giving "aXYbcd".
  CCharString tail;
  tail.AssignSubString(*this, position, -1, false);
  const int added = static_cast<int>(std::strlen(text));
  SetSize(length + added + 1, false);
  std::memcpy(mData + position, text, static_cast<std::size_t>(added));
  std::memcpy(mData + position + added, tail.GetText(), static_cast<std::size_t>(tail.GetLength()) + 1);
}

void CCharString::Format(char const* format, ...)
{
  if (format == nullptr)
    return;
  // Formats into a local buffer first: an argument may point into this string.
  char local[256];
  va_list arguments;
  va_start(arguments, format);
  // The first formatting uses up its argument list, so a second pass for long results needs its
  // own copy.
  va_list retry;
  va_copy(retry, arguments);
  int length;
  {
    Private::CCLocaleScope cLocale;
    length = std::vsnprintf(local, sizeof(local), format, arguments);
  }
  va_end(arguments);
  if (length < 0)
  {
    va_end(retry);
    mSize = 0;
    return;
  }
  // vsnprintf returns the length without the zero, so 255 characters still fit the local buffer,
  // while 256 need the array below.
  if (static_cast<std::size_t>(length) < sizeof(local))
  {
    va_end(retry);
    SetSize(length + 1, false);
    std::memcpy(mData, local, static_cast<std::size_t>(length) + 1);
    return;
  }
  char* formatted = new char[static_cast<std::size_t>(length) + 1];
  {
    Private::CCLocaleScope cLocale;
    std::vsnprintf(formatted, static_cast<std::size_t>(length) + 1, format, retry);
  }
  va_end(retry);
  SetSize(length + 1, false);
  std::memcpy(mData, formatted, static_cast<std::size_t>(length) + 1);
  delete[] formatted;
}

void CCharString::MakeLower()
{
  const int length = GetLength();
  for (int i = 0; i < length; ++i)
    mData[i] = ToLowerAscii(mData[i]);
}

char const* CCharString::GetText() const { return mSize < 2 ? kEmptyText : mData; }

char const* CCharString::GetTextAt(int index) const
{
  // Index 0 of an empty string is valid and points to the terminating zero of the static empty
  // text.
  if (index < 0 || index > GetLength())
    return nullptr;
  return GetText() + index;
}

int CCharString::Find(char c, int start) const
{
  const int length = GetLength();
  if (start > length)
    return -1;
  char const* text = GetText();
  // The loop includes index length, so searching for the zero character gives the length when no
  // earlier one exists.
  for (int i = start < 0 ? 0 : start; i <= length; ++i)
    if (text[i] == c)
      return i;
  return -1;
}

int CCharString::Find(char const* needle, int start) const
{
  // A start at or past the end fails before the empty needle is considered, so an empty needle in
  // an empty string gives -1.
  if (needle == nullptr || start >= GetLength())
    return -1;
  if (start < 0)
    start = 0;
  if (needle[0] == '\0')
    return start;
  char const* text = GetText();
  char const* found = std::strstr(text + start, needle);
  return found != nullptr ? static_cast<int>(found - text) : -1;
}

int CCharString::ReverseFind(char c, int start) const
{
  const int length = GetLength();
  // Starting from the length includes the terminating zero in the backward search.
  const int from = (start < 0 || start > length) ? length : start;
  char const* text = GetText();
  for (int i = from; i >= 0; --i)
    if (text[i] == c)
      return i;
  return -1;
}

int CCharString::Count(char const* needle) const
{
  if (needle == nullptr || needle[0] == '\0')
    return 0;
  const std::size_t needleLength = std::strlen(needle);
  int count = 0;
  // Each search resumes behind the previous match: "aa" is found twice in "aaaa" and once in
  // "aaa".
  for (char const* found = std::strstr(GetText(), needle); found != nullptr;
       found = std::strstr(found + needleLength, needle))
    ++count;
  return count;
}

int CCharString::Replace(char const* old, char const* replacement)
{
  if (old == nullptr || old[0] == '\0')
    return 0;
  if (replacement == nullptr)
    replacement = kEmptyText;
  const int count = Count(old);
  if (count == 0)
    return 0;
  const int oldLength = static_cast<int>(std::strlen(old));
  const int replacementLength = static_cast<int>(std::strlen(replacement));
  // Counting first gives the exact result size. Example: replacing "-" with "::" in "a-b-c" gives
  // 5 + (2 - 1) * 2 = 7 characters in an array of 8.
  const int newLength = GetLength() + (replacementLength - oldLength) * count;
  // Nothing is left when the matches made up the whole text and the replacement is empty, as when
  // "ab" is removed from "abab".
  if (newLength <= 0)
  {
    mSize = 0;
    if (mCapacity >= 2)
      Free();
    return count;
  }
  char* result = new char[static_cast<std::size_t>(newLength) + 1];
  char* out = result;
  char const* text = GetText();
  for (char const* found = std::strstr(text, old); found != nullptr; found = std::strstr(text, old))
  {
    std::memcpy(out, text, static_cast<std::size_t>(found - text));
    out += found - text;
    std::memcpy(out, replacement, static_cast<std::size_t>(replacementLength));
    out += replacementLength;
    text = found + oldLength;
  }
  std::strcpy(out, text);
  // The old buffer goes last, since the text, and possibly old or replacement, is read from it
  // until here.
  delete[] mData;
  mData = result;
  mSize = mCapacity = newLength + 1;
  return count;
}

// Characters after the number do not make the conversion fail.
bool CCharString::ToInt(int& out, int base) const { return StrToInt(GetText(), out, base) > 0; }

bool CCharString::ToDouble(double& out) const { return StrToDouble(GetText(), out) > 0; }

// strcmp stops at the first zero byte, so anything behind an embedded zero does not affect
// equality or order.
bool operator==(CCharString const& a, CCharString const& b) { return std::strcmp(a.GetText(), b.GetText()) == 0; }
bool operator!=(CCharString const& a, CCharString const& b) { return !(a == b); }
bool operator<(CCharString const& a, CCharString const& b) { return std::strcmp(a.GetText(), b.GetText()) < 0; }
bool operator==(CCharString const& a, char const* b)
{
  return std::strcmp(a.GetText(), b != nullptr ? b : CCharString::EmptyText()) == 0;
}
bool operator!=(CCharString const& a, char const* b) { return !(a == b); }
bool operator==(char const* a, CCharString const& b) { return b == a; }
bool operator!=(char const* a, CCharString const& b) { return !(b == a); }

} // namespace Core
} // namespace Corvel
