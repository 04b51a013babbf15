/*
 * Binds objects to member functions as command objects and checks what runs, with which argument
 * and what comes back. Base and Derived append a tag to a log, so one string comparison shows both
 * the order of the calls and the override that was chosen. The commands work on the bound object
 * itself, which must therefore outlive them.
 */
#include "Corvel/Core/TCommand.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using namespace Corvel::Core;

class Base
{
public:
  virtual ~Base() {}
  virtual void Run() { mLog += "base;"; }
  virtual void Show() const { mLog += "base-show;"; }
  virtual void Take(int value) { mLog += "base-take" + std::to_string(value) + ";"; }
  void TakeConst(int value) const { mLog += "const-take" + std::to_string(value) + ";"; }
  int Answer() { return 42; }
  int Twice(int value) { return 2 * value; }
  void TakeText(std::string const& text) { mLog += text + ";"; }

  // Mutable because the const members Show and TakeConst log too.
  mutable std::string mLog;
};

class Derived : public Base
{
public:
  void Run() override { mLog += "derived;"; }
  void Show() const override { mLog += "derived-show;"; }
  void Take(int value) override { mLog += "derived-take" + std::to_string(value) + ";"; }
};

TEST(TCommandTest, CommandsCallTheBoundMemberFunction)
{
  Base object;
  TCommand<Base> command(&object, &Base::Run);
  TConstCommand<Base> constCommand(&object, &Base::Show);
  TArgCommand<Base, int> argCommand(&object, &Base::Take);
  TConstArgCommand<Base, int> constArgCommand(&object, &Base::TakeConst);
  command.Execute();
  constCommand.Execute();
  argCommand.Execute(3);
  constArgCommand.Execute(4);
  EXPECT_EQ("base;base-show;base-take3;const-take4;", object.mLog);

  TReturnCommand<Base, int> returnCommand(&object, &Base::Answer);
  TArgReturnCommand<Base, int, int> argReturnCommand(&object, &Base::Twice);
  // The results are read through the interfaces, which know the return and argument types but not
  // the class of the object.
  TIReturnCommand<int>& asReturn = returnCommand;
  TIArgReturnCommand<int, int>& asArgReturn = argReturnCommand;
  EXPECT_EQ(42, asReturn.Execute());
  EXPECT_EQ(14, asArgReturn.Execute(7));
}

TEST(TCommandTest, VirtualMemberFunctionsDispatchOnDynamicType)
{
  Derived object;
  // Bound as Base::Run, yet a pointer to a virtual member is resolved at the call, so Derived::Run
  // runs.
  ICommand* command = new TCommand<Base>(&object, &Base::Run);
  ICommand* constCommand = new TConstCommand<Base>(&object, &Base::Show);
  TIArgCommand<int>* argCommand = new TArgCommand<Base, int>(&object, &Base::Take);
  command->Execute();
  constCommand->Execute();
  argCommand->Execute(5);
  delete command;
  delete constCommand;
  delete argCommand;
  EXPECT_EQ("derived;derived-show;derived-take5;", object.mLog);
}

TEST(TCommandTest, ArgCommandWrapperRunsWithStoredArgument)
{
  Base object;
  TArgCommandWrapper<TArgCommand<Base, int>> wrapper(TArgCommand<Base, int>(&object, &Base::Take), 9);
  // The wrapper turns a command with an argument into one without: the stored 9 is passed on both
  // calls.
  ICommand& asCommand = wrapper;
  asCommand.Execute();
  asCommand.Execute();
  EXPECT_EQ("base-take9;base-take9;", object.mLog);

  TArgCommandWrapper<TConstArgCommand<Base, int>> constWrapper(TConstArgCommand<Base, int>(&object, &Base::TakeConst), 1);
  constWrapper.Execute();
  EXPECT_EQ("base-take9;base-take9;const-take1;", object.mLog);
}

TEST(TCommandTest, ArgCommandWrapperKeepsItsOwnCopyOfReferenceArguments)
{
  Base object;
  ICommand* wrapper = nullptr;
  {
    std::string text = "kept";
    typedef TArgCommand<Base, std::string const&> TextCommand;
    // The argument type is a reference, but the wrapper must store a value. The text is changed
    // and then destroyed before Execute, so a stored reference would dangle.
    wrapper = new TArgCommandWrapper<TextCommand>(TextCommand(&object, &Base::TakeText), text);
    text = "changed";
  }
  wrapper->Execute();
  delete wrapper;
  EXPECT_EQ("kept;", object.mLog);
}

} // namespace
