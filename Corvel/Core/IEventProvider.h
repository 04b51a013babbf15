#pragma once
// Event-provider interfaces: ordered lists of listener commands that are executed when the event fires.
// Providers never own their listeners; a listener is removed (or its owner disconnected) before it dies.

#include "Corvel/Core/ICommand.h"

namespace Corvel {
namespace Core {

class IEventProvider
{
public:
  // Appends listener; the same listener may be added several times and runs once per entry.
  virtual void AddListener(ICommand* listener) = 0;
  // Adds through AddListener of the object's own table, so an override of it applies.
  virtual void AddListenerForward(ICommand* listener) = 0;
  // Removes an entry of listener; with destroy, deletes listener and nulls the caller's pointer
  // (also when it was not registered). A null listener does nothing.
  virtual void RemoveListener(ICommand*& listener, bool destroy) = 0;
  // Removes every entry of listener without destroying it.
  virtual void RemoveAllListenersOf(ICommand* listener) = 0;
  virtual ~IEventProvider() {}
};

template <class A>
class TIArgEventProvider
{
public:
  virtual void AddListener(TIArgCommand<A>* listener) = 0;
  virtual void AddListenerForward(TIArgCommand<A>* listener) = 0;
  virtual void RemoveListener(TIArgCommand<A>*& listener, bool destroy) = 0;
  virtual void RemoveAllListenersOf(TIArgCommand<A>* listener) = 0;
  virtual ~TIArgEventProvider() {}
};

// An object whose value can change, with the event that tells its listeners so.
class IValueChangedEventProvider
{
public:
  virtual IEventProvider& GetValueChangedEvent() = 0;
  virtual ~IValueChangedEventProvider() {}
};

} // namespace Core
} // namespace Corvel
