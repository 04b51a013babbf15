#pragma once
// Command interfaces: every callback of the framework is an object that is executed, optionally with an
// argument or a result. Event providers, timers and thread invokers hold commands through these
// interfaces; destroying one through the interface deletes the whole command.

namespace Corvel {
namespace Core {

class ICommand
{
public:
  virtual void Execute() = 0;
  virtual ~ICommand() {}
};

template <class A>
class TIArgCommand
{
public:
  virtual void Execute(A argument) = 0;
  virtual ~TIArgCommand() {}
};

template <class R>
class TIReturnCommand
{
public:
  virtual R Execute() = 0;
  virtual ~TIReturnCommand() {}
};

template <class R, class A>
class TIArgReturnCommand
{
public:
  virtual R Execute(A argument) = 0;
  virtual ~TIArgReturnCommand() {}
};

} // namespace Core
} // namespace Corvel
