/*
 * Edits paths held as plain text and never touches the file system. The getters locate separators
 * with ReverseFind and copy a slice through NewText, whereas the modifying methods change the held
 * string itself. MoveToParentFolder and MakeRelativeTo normalise first, so they meet single
 * forward slashes only.
 */
#include "Corvel/System/CFilePath.h"

#include <cstring>

namespace Corvel {
namespace System {

namespace {

char* NewText(char const* begin, int length)
{
  if (length < 0)
    length = 0;
  char* text = new char[length + 1];
  if (length > 0)
    std::memcpy(text, begin, static_cast<std::size_t>(length));
  text[length] = '\0';
  return text;
}

bool EndsWithSlash(Core::CCharString const& text)
{
  const int length = text.GetLength();
  return length > 0 && text.GetText()[length - 1] == '/';
}

} // namespace

CFilePath::CFilePath(char const* text)
  : Core::CCharString(text)
{
}

CFilePath::CFilePath(CFilePath const& other)
  : Core::CCharString(other)
{
}

bool CFilePath::IsAbsolute() const
{
  return GetLength() > 0 && GetText()[0] == '/';
}

char* CFilePath::GetParentFolder() const
{
  const int slash = ReverseFind('/');
  return NewText(GetText(), slash + 1);
}

char* CFilePath::GetExtension() const
{
  const int dot = ReverseFind('.');
  if (dot < 0)
    return NewText("", 0);
  return NewText(GetText() + dot, GetLength() - dot);
}

char* CFilePath::GetFileName() const
{
  char const* text = GetText();
  const int length = GetLength();
  const int slash = ReverseFind('/');
  if (slash < 0)
    return NewText(text, length);
  if (slash < length - 1)
    return NewText(text + slash + 1, length - slash - 1);
  // Ends with "/": the component before it.
  const int previous = slash > 0 ? ReverseFind('/', slash - 1) : -1;
  // For "a/b/" slash is 3 and previous 1, so one character from index 2 is copied; for "/"
  // previous is -1 and the length 0.
  return NewText(text + previous + 1, slash - previous - 1);
}

char* CFilePath::GetFileNameWithoutExtension() const
{
  char* name = GetFileName();
  char* dot = std::strrchr(name, '.');
  // Cuts inside the new array, which stays the caller's to free; a name such as ".cfg" becomes
  // empty.
  if (dot != nullptr)
    *dot = '\0';
  return name;
}

void CFilePath::InsertBeforeExtension(char const* text)
{
  const int dot = ReverseFind('.');
  if (dot >= 0)
    Insert(text, dot);
}

void CFilePath::AppendParentStep()
{
  if (GetLength() > 0 && !EndsWithSlash(*this))
    Core::CCharString::Append("/", false);
  Core::CCharString::Append("..", false);
}

void CFilePath::MoveToParentFolder()
{
  // Each round drops a trailing "." component, which names the same folder, until a real component
  // is removed or ".." is added. Thus "a/./" is cut at 2 to "a/", and the next round finds no
  // earlier slash and gives "a/..".
  for (;;)
  {
    Normalize();
    char const* text = GetText();
    const int length = GetLength();
    int componentStart;
    int componentEnd;
    int cut; // where the path is cut; -1 when no "/" precedes the last component
    if (EndsWithSlash(*this))
    {
      componentEnd = length - 1;
      const int slash = componentEnd > 0 ? ReverseFind('/', componentEnd - 1) : -1;
      componentStart = slash + 1;
      cut = slash >= 0 ? slash + 1 : -1;
    }
    else
    {
      componentEnd = length;
      const int slash = length > 0 ? ReverseFind('/', length - 1) : -1;
      componentStart = slash + 1;
      cut = slash;
    }
    const int componentLength = componentEnd - componentStart;
    const bool isDot = componentLength == 1 && text[componentStart] == '.';
    const bool isDotDot = componentLength == 2 && std::strncmp(text + componentStart, "..", 2) == 0;

    // Cutting cannot express the parent here: ".." already climbs, a cut at 0 would erase the root
    // slash, and a lone component has nothing before it.
    if (isDotDot || cut == 0 || (cut < 0 && !isDot))
    {
      AppendParentStep();
      return;
    }
    Truncate(cut < 0 ? 0 : cut, true);
    if (!isDot)
      return;
  }
}

void CFilePath::Normalize()
{
  ToForwardSlashes();
  if (Find('/') < 0)
    return;
  char const* text = GetText();
  const int length = GetLength();
  char* result = new char[length + 1];
  int out = 0;
  for (int i = 0; i < length; ++i)
  {
    if (text[i] == '/' && out > 0 && result[out - 1] == '/')
      continue;
    result[out++] = text[i];
  }
  result[out] = '\0';
  if (out != length)
    SetText(result, true);
  delete[] result;
}

void CFilePath::Append(char const* component)
{
  EnsureTrailingSeparator();
  Core::CCharString::Append(component, false);
}

void CFilePath::EnsureTrailingSeparator()
{
  if (GetLength() > 0 && !EndsWithSlash(*this))
    Core::CCharString::Append("/", false);
}

int CFilePath::ToForwardSlashes()
{
  return Replace("\\", "/");
}

bool CFilePath::MakeAbsolute(char const* baseFolder)
{
  if (IsAbsolute())
    return false;
  CFilePath result(baseFolder);
  result.Normalize();
  result.EnsureTrailingSeparator();
  result.Core::CCharString::Append(GetText(), false);
  SetText(result.GetText(), true);
  return true;
}

bool CFilePath::MakeRelativeTo(char const* baseFolder)
{
  Normalize();
  CFilePath prefix(baseFolder);
  // The added separator makes the match end at a folder boundary: base "/a/b" becomes "/a/b/" and
  // does not match "/a/bc". A base already ending in a slash gets two, which Normalize merges.
  prefix.Core::CCharString::Append("\\", false);
  prefix.Normalize();
  const int prefixLength = prefix.GetLength();
  // Also keeps memcmp within the path's text; the base folder itself, written without a trailing
  // slash, is shorter than the prefix and fails here.
  if (prefixLength > GetLength())
    return false;
  // This platform's file names are case-sensitive: "MYVST" and "myvst" are different folders.
  if (std::memcmp(GetText(), prefix.GetText(), static_cast<size_t>(prefixLength)) != 0)
    return false;
  // A copy serves as the source, because this object is overwritten while the rest is taken from
  // it.
  const CFilePath whole(*this);
  AssignSubString(whole, prefixLength, -1, true);
  return true;
}

} // namespace System
} // namespace Corvel
