#pragma once
// Notification interfaces: objects that can be told that something happened, with or without an argument.
// An event provider is one; binding a TConstCommand<INotify> to an object's Notify makes it a listener.

namespace Corvel {
namespace Core {

class INotify
{
public:
  virtual void Notify() const = 0;
  virtual ~INotify() {}
};

template <class A>
class TIArgNotify
{
public:
  virtual void Notify(A argument) const = 0;
  virtual ~TIArgNotify() {}
};

} // namespace Core
} // namespace Corvel
