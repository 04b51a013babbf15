#pragma once
// Command templates: each binds an object to one of its member functions (optionally taking an argument or
// returning a result) and runs it on Execute. A command never owns its object. Virtual member functions
// dispatch on the object's dynamic type.

#include <type_traits>

#include "Corvel/Core/ICommand.h"

namespace Corvel {
namespace Core {

template <class T>
class TCommand : public ICommand
{
public:
  typedef void (T::*Function)();

  TCommand(T* object, Function function) : mFunction(function), mObject(object) {}
  void Execute() override { (mObject->*mFunction)(); }

private:
  Function mFunction;
  T* mObject;
};

template <class T>
class TConstCommand : public ICommand
{
public:
  typedef void (T::*Function)() const;

  TConstCommand(T const* object, Function function) : mFunction(function), mObject(object) {}
  void Execute() override { (mObject->*mFunction)(); }

private:
  Function mFunction;
  T const* mObject;
};

template <class T, class A>
class TArgCommand : public TIArgCommand<A>
{
public:
  typedef T ObjectType;
  typedef A ArgumentType;
  typedef void (T::*Function)(A);

  TArgCommand(T* object, Function function) : mFunction(function), mObject(object) {}
  void Execute(A argument) override { (mObject->*mFunction)(argument); }

private:
  Function mFunction;
  T* mObject;
};

template <class T, class A>
class TConstArgCommand : public TIArgCommand<A>
{
public:
  typedef T ObjectType;
  typedef A ArgumentType;
  typedef void (T::*Function)(A) const;

  TConstArgCommand(T const* object, Function function) : mFunction(function), mObject(object) {}
  void Execute(A argument) override { (mObject->*mFunction)(argument); }

private:
  Function mFunction;
  T const* mObject;
};

template <class T, class R>
class TReturnCommand : public TIReturnCommand<R>
{
public:
  typedef R (T::*Function)();

  TReturnCommand(T* object, Function function) : mFunction(function), mObject(object) {}
  R Execute() override { return (mObject->*mFunction)(); }

private:
  Function mFunction;
  T* mObject;
};

template <class T, class R, class A>
class TArgReturnCommand : public TIArgReturnCommand<R, A>
{
public:
  typedef R (T::*Function)(A);

  TArgReturnCommand(T* object, Function function) : mFunction(function), mObject(object) {}
  R Execute(A argument) override { return (mObject->*mFunction)(argument); }

private:
  Function mFunction;
  T* mObject;
};

// A TArgCommand or TConstArgCommand held by value together with a stored argument: Execute () runs the
// wrapped command with that argument. An argument passed by reference is stored as a copy.
template <class C>
class TArgCommandWrapper : public ICommand
{
public:
  typedef typename C::ArgumentType ArgumentType;
  typedef typename std::decay<ArgumentType>::type StoredType;

  TArgCommandWrapper(C const& command, ArgumentType argument) : mCommand(command), mArgument(argument) {}
  void Execute() override { mCommand.Execute(mArgument); }

private:
  C mCommand;
  StoredType mArgument;
};

} // namespace Core
} // namespace Corvel
