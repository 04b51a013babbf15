#pragma once

// CFilePath, a CCharString that holds a file path, with the text operations on paths that data
// folders, presets, skins and the platform layer use. Paths use "/" as separator; Normalize turns
// "\\" into "/". Operations that give a new text hand out an array allocated with array new, which
// the caller frees with array delete (or hands to Adopt).
//
// These are text operations only: "." and ".." are not resolved, symbolic links are not followed
// and MakeRelativeTo compares letter case exactly (this platform's file names are case-sensitive). None of them confines a path that comes from
// outside input to a folder; use IsPathInsideFolder (PathConfinement.h) for that.

#include "Corvel/Core/CCharString.h"

namespace Corvel {
namespace System {

class CFilePath : public Core::CCharString
{
public:
  CFilePath(char const* text);
  CFilePath(CFilePath const& other);
  CFilePath& operator=(CFilePath const& other) = default;

  // True when the path has at least one character and begins with "/".
  bool IsAbsolute() const;

  // Everything up to and including the last "/"; empty without "/" ("a/b/c.txt" gives "a/b/").
  char* GetParentFolder() const;
  // Everything from the last "." of the whole path on; empty without "." ("a/b.c/d" gives ".c/d").
  char* GetExtension() const;
  // The text after the last "/"; for a path ending with "/" the component before that slash
  // ("a/b/" gives "b", "/" gives ""); the whole path without "/".
  char* GetFileName() const;
  // GetFileName cut before its last "." ("x/y.tar.gz" gives "y.tar").
  char* GetFileNameWithoutExtension() const;

  // Inserts text just before the last "." of the path; nothing without ".".
  void InsertBeforeExtension(char const* text);
  // Goes one level up, textually: "/a/b/c" gives "/a/b", "/a/b/" gives "/a/", "../" gives "../..",
  // "/x" gives "/x/..", "a/./" gives "a/..". The path is normalised first.
  void MoveToParentFolder();
  // Turns "\\" into "/" and runs of "/" into one ("\\a\\\\b" gives "/a/b", "a//b/" gives "a/b/").
  // "." and ".." stay.
  void Normalize();
  // Adds "/" unless the path is empty or already ends with "/", then the component.
  void Append(char const* component);
  // Adds "/" unless the path is empty or already ends with "/".
  void EnsureTrailingSeparator();
  // Replaces every "\\" with "/"; returns the number of replacements.
  int ToForwardSlashes();
  // A relative path becomes the normalised base folder, "/" (unless the base is empty or ends with
  // "/") and the path as it was; true. An absolute path stays as it is; false.
  bool MakeAbsolute(char const* baseFolder);
  // Normalises the path; when it begins with the base folder followed by "/" (compared byte for byte,
  // letter case included), it becomes the rest behind that prefix and the result is true; otherwise false.
  bool MakeRelativeTo(char const* baseFolder);

private:
  // Adds "/" when needed, then "..".
  void AppendParentStep();
};

} // namespace System
} // namespace Corvel
