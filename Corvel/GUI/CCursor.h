#pragma once
// CCursor: the reference-counted cursor object. Construction from a native cursor takes over that reference;
// clones share the holder, and the last one releases the native cursor.

#include "Corvel/GUI/ICursor.h"

namespace Corvel {
namespace GUI {

class CCursor : public virtual ICursor
{
public:
  explicit CCursor(void* nativeCursor = nullptr);
  ~CCursor() override;
  CCursor(CCursor const&) = delete;
  CCursor& operator=(CCursor const&) = delete;

  void* GetNativeCursor() override;
  void const* GetNativeCursor() const override;
  ICursor* Clone() override;
  ICursor const* Clone() const override;
  void SetNativeCursor(void* nativeCursor) override;

  // Cursor objects sharing this one's native cursor (0 without holder).
  int GetShareCount() const;

  struct SHolder;

private:
  explicit CCursor(SHolder* holder);
  void Drop();

  SHolder* mHolder;
};

} // namespace GUI
} // namespace Corvel
