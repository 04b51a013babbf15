#pragma once
// The description that every model object carries: a name, a comment and the event that tells listeners
// about any change of the description. IConstObjectInfo is the read-only face that consumers get;
// IObjectInfo adds the setters. Texts handed out belong to the info and stay valid until that text changes
// or the info is destroyed.

#include "Corvel/Core/IEventProvider.h"

namespace Corvel {
namespace DataModel {

class IConstObjectInfo
{
public:
  virtual char const* GetName() const = 0;
  virtual char const* GetComment() const = 0;
  // Notified on any change of the info. Listeners may register through a read-only reference.
  virtual Core::IEventProvider& GetChangedEvent() const = 0;
  virtual ~IConstObjectInfo() {}
};

class IObjectInfo : public virtual IConstObjectInfo
{
public:
  virtual void SetName(char const* name) = 0;
  virtual void SetComment(char const* comment) = 0;
};

} // namespace DataModel
} // namespace Corvel
