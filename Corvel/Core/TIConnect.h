#pragma once
// Implemented by objects attached to one other object at a time (controls, viewers, animations): Connect
// attaches the object given after detaching from the previous one; a null pointer only detaches.

namespace Corvel {
namespace Core {

template <class T>
class TIConnect
{
public:
  virtual void Connect(T* object) = 0;
  virtual ~TIConnect() {}
};

} // namespace Core
} // namespace Corvel
