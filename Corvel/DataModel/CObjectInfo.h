#pragma once
// CObjectInfo: the plain name-and-comment description, base of the string and custom-property infos and of
// the I/O, bus and action descriptions of other modules. Its getters never return null (an empty text when
// unset); the setters notify the change event also when the text is unchanged.

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/IObjectInfo.h"

namespace Corvel {
namespace DataModel {

class CObjectInfo : public virtual IObjectInfo
{
public:
  CObjectInfo(char const* name = nullptr, char const* comment = nullptr);
  // Copies name and comment; the copy has its own, empty change event.
  CObjectInfo(CObjectInfo const& other);
  // CopyFrom: copies and notifies once.
  CObjectInfo& operator=(CObjectInfo const& other);
  ~CObjectInfo() override;

  char const* GetName() const override { return mName.GetText(); }
  char const* GetComment() const override { return mComment.GetText(); }
  Core::IEventProvider& GetChangedEvent() const override { return mChangedEvent; }
  void SetName(char const* name) override;
  void SetComment(char const* comment) override;

  // Copies the other's name and comment and notifies once.
  virtual void CopyFrom(IConstObjectInfo const& other);
  virtual CObjectInfo& operator=(IConstObjectInfo const& other);
  // True when the names are equal and the comments are equal.
  virtual bool operator==(IConstObjectInfo const& other) const;

  // Copies name and comment without notifying.
  void InitFrom(IConstObjectInfo const& other);

protected:
  void NotifyChanged() const { mChangedEvent.Notify(); }

private:
  mutable Core::CEventProvider mChangedEvent;
  Core::CCharString mName;
  Core::CCharString mComment;
};

} // namespace DataModel
} // namespace Corvel
