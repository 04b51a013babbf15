#pragma once
// ICursor: a shared native cursor. Clones share one native cursor, released when the last clone goes.

namespace Corvel {
namespace GUI {

class ICursor
{
public:
  virtual void* GetNativeCursor() = 0;
  virtual void const* GetNativeCursor() const = 0;
  // A new cursor object on the same native cursor (the caller deletes it).
  virtual ICursor* Clone() = 0;
  virtual ICursor const* Clone() const = 0;
  virtual ~ICursor() {}
  // Drops the current native cursor and holds the given one (owning that reference).
  virtual void SetNativeCursor(void* nativeCursor) = 0;
};

} // namespace GUI
} // namespace Corvel
