#pragma once
// CCharString, the framework's one owned text type: a growable buffer of 8-bit characters (UTF-8) that
// always ends with a terminating zero. The size counts the terminating zero (0: no text at all, 1: an
// empty text with a buffer). Every read accessor works on a shared static empty text when the string holds
// no characters, so a string never hands out a null text; GetBuffer alone gives the raw buffer. The buffer
// grows by CExpGrowthStrategy; operations taking a shrink flag may give memory back by that rule.
// Number formatting and parsing (Format, ToInt, ToDouble) and case conversion use the C locale.

#include "Corvel/Core/StringFunctions.h"
#include "Corvel/Core/TDynamicVector.h"

namespace Corvel {
namespace Core {

class CCharString : public TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier>
{
public:
  CCharString();
  // Null gives an empty string without buffer.
  CCharString(char const* text);
  CCharString(CCharString const& other);
  // adopt true: takes ownership of an array-allocated buffer as it is; adopt false: copies the text.
  CCharString(char* buffer, bool adopt);
  ~CCharString() override;

  CCharString& operator=(CCharString const& other);
  CCharString& operator=(char const* text);

  // Frees the current buffer and takes ownership of an array-allocated buffer (size = capacity = strlen + 1).
  void Adopt(char* buffer);
  // Hands the buffer to the caller (who frees it with delete[]); the string is left without buffer.
  char* Detach();
  // Returns a new array (freed by the caller with delete[]) holding a copy of the text with its zero.
  char* Duplicate() const;

  // Null text: size 0 and the buffer released when capacity is 2 or more, whatever shrink says.
  void SetText(char const* text, bool shrink);
  void Assign(CCharString const& other, bool shrink);
  // Makes room for length characters without changing the text; size is at least 1 afterwards.
  void Reserve(int length, bool shrink);
  void Clear(bool shrink);
  void Truncate(int length, bool shrink);
  // Takes the first count characters of source.
  void AssignLeft(CCharString const& source, int count, bool shrink);
  // Takes characters first..last (inclusive) of source; last -1 (or beyond the end) means to the end.
  void AssignSubString(CCharString const& source, int first, int last, bool shrink);
  void GetSubString(int first, int last, CCharString& out) const;

  void Append(char const* text, bool shrink);
  // Always gives the string a buffer, also when other is empty.
  void Append(CCharString const& other, bool shrink);
  // Appends count bytes as they are.
  void Append(char const* data, int count, bool shrink);
  // Inserts text before position (0..length); nothing for null text or a position outside that range.
  void Insert(char const* text, int position);
  // printf-style formatting in the C locale; the buffer is never shrunk. format must not be null.
  void Format(char const* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  // ASCII letters A-Z become a-z (C locale tolower).
  void MakeLower();

  // The characters, or the static empty text when there are none.
  char const* GetText() const;
  operator char const*() const { return GetText(); }
  // The raw buffer, possibly null.
  char* GetBuffer() { return mData; }
  char const* GetBuffer() const { return mData; }
  int GetLength() const { return mSize < 1 ? 0 : mSize - 1; }
  // Pointer to the character at index 0..length (length: the terminating zero); null outside.
  char const* GetTextAt(int index) const;

  // First index >= start holding c, the terminating zero included; -1 when not found. start >= 0.
  int Find(char c, int start = 0) const;
  // Index of the first occurrence of needle at or after start; an empty needle gives start.
  int Find(char const* needle, int start = 0) const;
  // Last index <= start holding c; a negative start or one beyond the length searches from the end.
  int ReverseFind(char c, int start = -1) const;
  // Non-overlapping occurrences of needle from the left; 0 for a null or empty needle.
  int Count(char const* needle) const;
  // Replaces every non-overlapping occurrence of old (from the left); returns the number of replacements.
  // replacement must not be null.
  int Replace(char const* old, char const* replacement);

  // strtol / strtod in the C locale; true when at least one character was consumed.
  bool ToInt(int& out, int base) const;
  bool ToDouble(double& out) const;

  // The shared empty text "".
  static char const* EmptyText();
};

bool operator==(CCharString const& a, CCharString const& b);
bool operator!=(CCharString const& a, CCharString const& b);
bool operator<(CCharString const& a, CCharString const& b);
// A null C text counts as "".
bool operator==(CCharString const& a, char const* b);
bool operator!=(CCharString const& a, char const* b);
bool operator==(char const* a, CCharString const& b);
bool operator!=(char const* a, CCharString const& b);

} // namespace Core
} // namespace Corvel
