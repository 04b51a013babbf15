// Trees of function objects, as the formula builders compile them, saved to XML and memory data objects
// and recreated object by object through the type registry.

#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "Corvel/Math/CBinaryFunctionComposition.h"
#include "Corvel/Math/CConstant.h"
#include "Corvel/Math/CConstantComposition.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/Math/CFunctionProxy.h"
#include "Corvel/Math/CFunctionsComposition.h"
#include "Corvel/Math/CTodBFunction.h"
#include "Corvel/Math/TBinaryFunction.h"
#include "Corvel/Math/TFunction.h"
#include "Corvel/Math/TFunctionsOperation.h"
#include "Corvel/Math/TNFunctionsCombination.h"
#include "Corvel/Serialization/CIniDataObject.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FunctionTestSupport.h"

namespace {

namespace FL = Corvel::Math::FunctionsLibrary;
using namespace Corvel::Math;
using Corvel::Audio::DSP::Functions::CTodBFunction;
using Corvel::Serialization::CIniDataObject;
using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CXmlDataObject;
using Corvel::Serialization::IReadDataStream;
using Corvel::Serialization::IWriteDataStream;
using CorvelTest::CIncrementalView;

// Returns a clone that the caller owns. Trees delete what they hold, so each place that uses F
// needs an object of its own.
template <double (*F)(double)>
IFunction* Fn()
{
  return TFunction<F>::GetInstance().Clone();
}

// The counterpart of Fn for functions of two variables; Product and Difference, for example, are
// used in more than one tree and are cloned for each use.
template <double (*F)(double, double)>
IBinaryFunction* Bin()
{
  return TBinaryFunction<F>::GetInstance().Clone();
}

// round(2 * sin(x)) + sqrt(|x|) - proxy->dB(x) + (x % 3) / (1 + x * x) * [null], and a null entry.
IFunction* MakeCurveTree()
{
  // Makes five entries, of which 0 to 3 are set below. Entry 4 stays null, so that saving, loading
  // and cloning meet a null entry as well.
  auto* sum = new TFunctionsOperation<&FL::Sum>(5, 1);
  // The constant is the first operand, stored as "func1"; the incremental test addresses it by
  // that name.
  auto* twoSin = new CFunctionsCombination(new CConstantFunction(2.0), Fn<&FL::Sin>(), Bin<&FL::Product>(), 1);
  // A composition applies its entries in index order: entry 0 receives x, and entry 1 receives the
  // result of entry 0.
  auto* rounded = new CFunctionsComposition(2, 1);
  rounded->SetFunction(0, twoSin);
  rounded->SetFunction(1, Fn<&FL::Round>());
  sum->SetFunction(0, rounded);

  // Abs comes first, so that grid points below zero reach SquareRoot as positive numbers, -1.25 as
  // 1.25 for example.
  auto* root = new CFunctionsComposition(2, 1);
  root->SetFunction(0, Fn<&FL::Abs>());
  root->SetFunction(1, Fn<&FL::SquareRoot>());
  sum->SetFunction(1, root);

  // Entry 0 is left null here too. The limits differ from the default ones and both show on the
  // grid: x = 0 gives -40, and x = 2 gives 6 in place of 6.02, so a limit lost in loading changes
  // the result.
  auto* difference = new TFunctionsOperation<&FL::Difference>(2, 1);
  difference->SetFunction(1, new CFunctionProxy(new CTodBFunction(-40.0, 6.0), 1));
  sum->SetFunction(2, difference);

  auto* division = new TFunctionsOperation<&FL::Division>(2, 1);
  division->SetFunction(0, new CFunctionsCombination(Fn<&FL::Identity>(), new CConstantFunction(3.0), Bin<&FL::Modulo>(), 1));
  // 1 + x * x is at least 1, so the division has no zero divisor on the grid. At x = 2 the
  // quotient is 2 / 5 = 0.4.
  auto* denominator = new TFunctionsOperation<&FL::Sum>(2, 1);
  denominator->SetFunction(0, new CConstantFunction(1.0));
  denominator->SetFunction(1, Fn<&FL::Square>());
  division->SetFunction(1, denominator);
  sum->SetFunction(3, division);
  return sum;
}

// max(x, y) ^ 2 through a composition, combined with a proxy of Module.
IBinaryFunction* MakeSurfaceTree()
{
  // The result of Max is the argument of Square: (2, 0.5) gives 4, from which the result of Module
  // is then subtracted.
  auto* squaredMax = new CBinaryFunctionComposition(Fn<&FL::Square>(), Bin<&FL::Max>(), 1);
  return new CBinaryFunctionsCombination(squaredMax, new CBinaryFunctionProxy(Bin<&FL::Module>(), 1),
                                         Bin<&FL::Difference>(), 1);
}

// exp(2) * (1 - 3) through a composition and a constants combination.
IConstant* MakeConstantTree()
{
  // About 7.389 * -2 = -14.778. The operands of Difference are not interchangeable, so swapping
  // them in storage would change the sign.
  auto* exp2 = new CConstantComposition(Fn<&FL::Exp>(), new CConstant(2.0), 1);
  auto* negative = new CConstantsCombination(new CConstant(1.0), new CConstant(3.0), Bin<&FL::Difference>(), 1);
  return new CConstantsCombination(exp2, negative, Bin<&FL::Product>(), 1);
}

bool SaveTrees(IWriteDataStream& stream, IFunction const& curve, IBinaryFunction const& surface, IConstant const& constant)
{
  // Each result is kept in a variable before they are combined, so a failed write does not keep
  // the later trees from being written.
  const bool curveSaved = CorvelTest::WriteTyped(stream, "curve", &curve);
  const bool surfaceSaved = CorvelTest::WriteTyped(stream, "surface", &surface);
  const bool constantSaved = CorvelTest::WriteTyped(stream, "constant", &constant);
  return curveSaved && surfaceSaved && constantSaved;
}

void ExpectReloadedTrees(IReadDataStream const& stream, char const* label)
{
  // The expected trees are built anew instead of being passed in, so the comparison does not
  // depend on the state of the saved ones. The item names below must match those in SaveTrees.
  std::unique_ptr<IFunction> curve(MakeCurveTree());
  std::unique_ptr<IBinaryFunction> surface(MakeSurfaceTree());
  std::unique_ptr<IConstant> constant(MakeConstantTree());

  std::unique_ptr<IFunction> loadedCurve(CorvelTest::ReadTyped<IFunction>(stream, "curve"));
  std::unique_ptr<IBinaryFunction> loadedSurface(CorvelTest::ReadTyped<IBinaryFunction>(stream, "surface"));
  std::unique_ptr<IConstant> loadedConstant(CorvelTest::ReadTyped<IConstant>(stream, "constant"));
  // A fatal assertion leaves this function only; the calling test goes on with its next statement.
  ASSERT_NE(nullptr, loadedCurve) << label;
  ASSERT_NE(nullptr, loadedSurface) << label;
  ASSERT_NE(nullptr, loadedConstant) << label;
  EXPECT_STREQ(curve->GetClassID(), loadedCurve->GetClassID()) << label;
  CorvelTest::ExpectSameOnGrid(*curve, *loadedCurve, label);
  CorvelTest::ExpectSameOnGrid(*surface, *loadedSurface, label);
  EXPECT_EQ(constant->GetValue(), loadedConstant->GetValue()) << label;
}

// Holds one tree of each kind. GoogleTest makes a new fixture object for each test, so a test may
// change or replace its trees without affecting the others.
class CFunctionTreePersistenceTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mCurve.reset(MakeCurveTree());
    mSurface.reset(MakeSurfaceTree());
    mConstant.reset(MakeConstantTree());
  }

  std::unique_ptr<IFunction> mCurve;
  std::unique_ptr<IBinaryFunction> mSurface;
  std::unique_ptr<IConstant> mConstant;
};

TEST_F(CFunctionTreePersistenceTest, XmlDataObjectThroughAFile)
{
  CXmlDataObject document("Preset");
  ASSERT_TRUE(SaveTrees(document, *mCurve, *mSurface, *mConstant));
  // Reading back before the file is involved tells a failure of the document itself from one of
  // SaveFile or LoadFile.
  ExpectReloadedTrees(document, "XML in memory");

  // A writable array, because mkstemp replaces the six X characters in place with the name it has
  // chosen.
  char path[] = "/tmp/corvel_math_treesXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_NE(-1, fd);
  // Only the name is needed from here on. The file created by mkstemp stays in place and is
  // written through its path.
  close(fd);
  ASSERT_TRUE(document.SaveFile(path));
  CXmlDataObject reloaded("Empty");
  // The result is kept and checked after the removal, since a failed assertion at this point would
  // leave the file behind.
  const bool loaded = reloaded.LoadFile(path);
  std::remove(path);
  ASSERT_TRUE(loaded);
  ExpectReloadedTrees(reloaded, "XML file");
}

TEST_F(CFunctionTreePersistenceTest, MemoryDataObject)
{
  CMemDataObject memory;
  ASSERT_TRUE(SaveTrees(memory, *mCurve, *mSurface, *mConstant));
  ExpectReloadedTrees(memory, "memory");

  // A copy of the memory data object, and the memory data object stored inside an XML document.
  CMemDataObject copy(memory);
  ExpectReloadedTrees(copy, "memory copy");
  // The memory object is written as an ordinary child named "memory", which puts the trees one
  // level deeper in the document.
  CXmlDataObject document("State");
  ASSERT_TRUE(document.WriteObject("memory", memory));
  CMemDataObject fromXml;
  ASSERT_TRUE(document.ReadObject("memory", fromXml));
  ExpectReloadedTrees(fromXml, "memory through XML");
}

// Trees whose objects store only children (compositions, combinations) round-trip through INI as well,
// also after the document went through its text.
TEST_F(CFunctionTreePersistenceTest, IniDataObjectThroughItsText)
{
  CIniDataObject ini("Preset");
  ASSERT_TRUE(SaveTrees(ini, *mCurve, *mSurface, *mConstant));
  ExpectReloadedTrees(ini, "INI in memory");

  std::string text;
  // Saving to a string and loading from it goes through the INI document beneath the data object,
  // so the written text is tested without a file.
  ASSERT_EQ(SI_OK, ini.GetDocument().Save(text));
  CIniDataObject reloaded("Preset");
  ASSERT_EQ(SI_OK, reloaded.GetDocument().LoadData(text));
  ExpectReloadedTrees(reloaded, "INI text");
}

TEST_F(CFunctionTreePersistenceTest, ClonesEvaluateIdentically)
{
  std::unique_ptr<IFunction> curve(mCurve->Clone());
  std::unique_ptr<IBinaryFunction> surface(mSurface->Clone());
  std::unique_ptr<IConstant> constant(mConstant->Clone());
  // Destroys the tree that was cloned and builds an equal one for the comparison. The clone has to
  // work after its source is gone, which it could not do if they shared any child.
  mCurve.reset(MakeCurveTree());
  CorvelTest::ExpectSameOnGrid(*mCurve, *curve, "clone");
  CorvelTest::ExpectSameOnGrid(*mSurface, *surface, "clone");
  EXPECT_EQ(mConstant->GetValue(), constant->GetValue());
}

// A complete load into an existing tree of the same shape reloads every object in place; a tree of another
// shape is replaced object by object.
TEST_F(CFunctionTreePersistenceTest, FullLoadIntoExistingTrees)
{
  CMemDataObject memory;
  ASSERT_TRUE(SaveTrees(memory, *mCurve, *mSurface, *mConstant));

  std::unique_ptr<IFunction> target(MakeCurveTree());
  auto* sum = dynamic_cast<TFunctionsOperation<&FL::Sum>*>(target.get());
  ASSERT_NE(nullptr, sum);
  // Remembered to show that the children, and not just the root, survive the load as the same
  // objects.
  IFunction const* firstEntry = sum->GetFunction(0);
  // The reader takes the address of a raw pointer and may change it, so it works on a copy while
  // target keeps the ownership.
  IFunction* object = target.get();
  Corvel::Serialization::TRuntimeDeSerializer<IFunction> reader(&object);
  ASSERT_TRUE(memory.ReadObject("curve", reader));
  EXPECT_EQ(target.get(), object);
  EXPECT_EQ(firstEntry, sum->GetFunction(0));
  CorvelTest::ExpectSameOnGrid(*mCurve, *target, "in place");

  // Another shape: a plain constant function becomes the tree.
  std::unique_ptr<IFunction> other(new CConstantFunction(1.0));
  IFunction* otherObject = other.get();
  // The stored class differs from that of the existing object, so the reader makes a new one and
  // puts its address into otherObject.
  Corvel::Serialization::TRuntimeDeSerializer<IFunction> otherReader(&otherObject);
  ASSERT_TRUE(memory.ReadObject("curve", otherReader));
  // The reader does not delete the object it replaces: other still owns the constant function, and
  // created takes over the new tree. Both are alive when their addresses are compared.
  std::unique_ptr<IFunction> created(otherObject);
  EXPECT_NE(other.get(), created.get());
  CorvelTest::ExpectSameOnGrid(*mCurve, *created, "replaced");
}

// An undo step holds only what changed: here the constant 2 of 2 * sin(x) becomes 5 and the dB limits of
// the proxied target change. Everything else of the tree stays as it is, object for object.
TEST_F(CFunctionTreePersistenceTest, IncrementalLoadChangesOnlyWhatTheStepCarries)
{
  auto* sum = dynamic_cast<TFunctionsOperation<&FL::Sum>*>(mCurve.get());
  ASSERT_NE(nullptr, sum);
  // The square root branch, which the step does not mention; its address must be the same after
  // the load.
  IFunction const* rootEntry = sum->GetFunction(1);

  CMemDataObject step;
  using CorvelTest::WriteTypedByHand;
  // Writes a typed pointer without its "type" item. The class identifier then serves only to name
  // the content child, so it must be that of the object already in the tree.
  auto item = [](char const* name, char const* classID, auto content) {
    return [=](IWriteDataStream& list) { return WriteTypedByHand(list, name, classID, false, content); };
  };
  // Wraps an element in the child "functions", the form in which compositions and operations alike
  // store their entries.
  auto list = [](auto element) {
    return [=](IWriteDataStream& content) { return content.WriteObject("functions", CorvelTest::MakeWriter(element)); };
  };
  // sum.item0 (a composition) . item0 (the combination) . func1 (the constant 2)
  auto constant = [](IWriteDataStream& content) { return content.WriteDouble("value", 5.0); };
  auto combination = [=](IWriteDataStream& content) {
    return WriteTypedByHand(content, "func1", CConstantFunction::kClassID, false, constant);
  };
  // sum.item2 (the difference) . item1 (the proxy) . value (the dB function)
  auto limits = [](IWriteDataStream& content) {
    return content.WriteDouble("mindB", -20.0) && content.WriteDouble("maxdB", 0.0);
  };
  auto proxy = [=](IWriteDataStream& content) {
    return WriteTypedByHand(content, "value", CTodBFunction::kClassID, false, limits);
  };
  // The list is written at the top level with no typed pointer around it, because the step is
  // passed directly to DeSerialize of the sum.
  ASSERT_TRUE(step.WriteObject("functions", CorvelTest::MakeWriter([=](IWriteDataStream& sumList) {
    // Both items are written before the results are combined, so a failure of the first does not
    // skip the second.
    const bool first = item("item0", CFunctionsComposition::kClassID,
                            list(item("item0", CFunctionsCombination::kClassID, combination)))(sumList);
    const bool second = item("item2", TFunctionsOperation<&FL::Difference>::kClassID,
                             list(item("item1", CFunctionProxy::kClassID, proxy)))(sumList);
    return first && second;
  })));

  // Marks the step, and through it each child object read from it, as incremental, so that absent
  // items mean "unchanged" at all levels of the tree.
  CIncrementalView view(step);
  ASSERT_TRUE(mCurve->DeSerialize(view));
  EXPECT_EQ(rootEntry, sum->GetFunction(1)) << "untouched entries stay the same objects";
  // The step carries two entries, and the list keeps its five: an incremental list does not shrink
  // to what is stored.
  EXPECT_EQ(5, sum->GetCount());

  // Makes the same two changes by hand on a new tree, as a reference that does not involve
  // loading.
  std::unique_ptr<IFunction> expected(MakeCurveTree());
  auto* expectedSum = dynamic_cast<TFunctionsOperation<&FL::Sum>*>(expected.get());
  auto* rounded = dynamic_cast<CFunctionsComposition const*>(expectedSum->GetFunction(0));
  auto* twoSin = dynamic_cast<CFunctionsCombination const*>(rounded->GetFunction(0));
  // The getters return pointers to const, but the objects were created non-const, so casting const
  // away and changing them is well defined.
  const_cast<CConstantFunction*>(dynamic_cast<CConstantFunction const*>(twoSin->GetFunc1()))->SetValue(5.0);
  auto* difference = dynamic_cast<TFunctionsOperation<&FL::Difference> const*>(expectedSum->GetFunction(2));
  const_cast<CFunctionProxy*>(dynamic_cast<CFunctionProxy const*>(difference->GetFunction(1)))
      ->SetTarget(new CTodBFunction(-20.0, 0.0), 1);
  // Both changes show on the grid. At x = 0.5 the first term becomes round(2.40) = 2, where it was
  // round(0.96) = 1; at x = 0 the dB function gives -20 in place of -40.
  CorvelTest::ExpectSameOnGrid(*expected, *mCurve, "after the undo step");

  // The same step read as a complete stream is not a whole tree: it fails.
  std::unique_ptr<IFunction> complete(MakeCurveTree());
  // Without the view, the items that the step leaves out count as missing.
  EXPECT_FALSE(complete->DeSerialize(step));
}

} // namespace
