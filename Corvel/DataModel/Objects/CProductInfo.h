#pragma once
// CProductInfo: the description of a product as the about box shows it. Texts other than the identifier
// and the full name may be null; the full name falls back to the name while it is empty.

#include <memory>

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/Objects/IProductInfo.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CProductInfo : public virtual IConstProductInfo
{
public:
  CProductInfo(char const* identifier, char const* name, char const* version, char const* copyright,
               char const* comment);
  CProductInfo(CProductInfo const& other);
  explicit CProductInfo(IConstProductInfo const& other);
  CProductInfo& operator=(CProductInfo const& other);
  ~CProductInfo() override;

  char const* GetName() const override { return mName.get(); }
  char const* GetComment() const override { return mComment.get(); }
  Core::IEventProvider& GetChangedEvent() const override { return mChangedEvent; }
  char const* GetIdentifier() const override { return mIdentifier.GetText(); }
  char const* GetFullName() const override;
  char const* GetVersion() const override { return mVersion.get(); }
  char const* GetCopyright() const override { return mCopyright.get(); }

  // Copies comment, copyright, name, full name, version and identifier, notifying after each (after the
  // full name and the identifier only when they differ), then once more.
  void CopyFrom(IConstProductInfo const& other);

private:
  Core::CCharString mIdentifier;
  std::unique_ptr<char[]> mName;
  std::unique_ptr<char[]> mVersion;
  std::unique_ptr<char[]> mCopyright;
  std::unique_ptr<char[]> mComment;
  Core::CCharString mFullName;
  mutable Core::CEventProvider mChangedEvent;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
