/*
 * Checks TFunction and TBinaryFunction, the templates that wrap a library function pointer in an
 * object with a class identifier. Two tables tie each identifier to the bare function and to the
 * accessor of its shared instance. The first two tests walk these tables, create each class
 * through the object factory and compare its results with direct calls. The others cover exact
 * identifier matching, sharing and cloning, access from several threads, and storing and loading.
 * Shared instances belong to their class, while created, cloned and loaded objects belong to the
 * caller and are deleted here.
 */
#include "Corvel/Math/TFunction.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Math/TBinaryFunction.h"
#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FunctionTestSupport.h"

namespace {

namespace FL = Corvel::Math::FunctionsLibrary;
using Corvel::Math::IBinaryFunction;
using Corvel::Math::IConstant;
using Corvel::Math::IFunction;
using Corvel::Math::TBinaryFunction;
using Corvel::Math::TFunction;
using Corvel::Runtime::CreateObject;
using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CXmlDataObject;

// Ties one class to its bare function. The primitive is the reference that the factory-made object
// is measured against, so the table needs no expected numbers.
struct UnaryClass
{
  char const* classID;
  char const* name;
  double (*primitive)(double);
  IFunction const& (*instance)();
};

// The mixed letter case of the identifiers must be kept as it is: they are compared character by
// character, and the factory does not find a class when the case differs.
const UnaryClass kUnaryClasses[] = {
    {"{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}", "Identity", &FL::Identity, &TFunction<&FL::Identity>::GetInstance},
    {"{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}", "Negate", &FL::Negate, &TFunction<&FL::Negate>::GetInstance},
    {"{F31A0DDB-1670-420a-AA0B-4AED41271DBC}", "Square", &FL::Square, &TFunction<&FL::Square>::GetInstance},
    {"{9BA5267D-D300-4315-8C25-BDF46423F139}", "SquareRoot", &FL::SquareRoot, &TFunction<&FL::SquareRoot>::GetInstance},
    {"{40211AEA-B310-4254-BE94-B7E5B99CE707}", "Exp", &FL::Exp, &TFunction<&FL::Exp>::GetInstance},
    {"{7367BBAB-A156-48b9-A512-4F1912C56839}", "Log", &FL::Log, &TFunction<&FL::Log>::GetInstance},
    {"{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}", "NormExp", &FL::NormExp, &TFunction<&FL::NormExp>::GetInstance},
    {"{94E073D9-BACD-49be-B08C-A70980F5E84E}", "NormLog", &FL::NormLog, &TFunction<&FL::NormLog>::GetInstance},
    {"{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}", "NormExp1", &FL::NormExp1, &TFunction<&FL::NormExp1>::GetInstance},
    {"{10DF14BD-357A-4458-905B-369AD2FD8B21}", "NormLog1", &FL::NormLog1, &TFunction<&FL::NormLog1>::GetInstance},
    {"{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}", "NormExp2", &FL::NormExp2, &TFunction<&FL::NormExp2>::GetInstance},
    {"{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}", "NormLog2", &FL::NormLog2, &TFunction<&FL::NormLog2>::GetInstance},
    {"{F9CA1474-22AE-400b-AFC8-D9A077738A81}", "NormExp3", &FL::NormExp3, &TFunction<&FL::NormExp3>::GetInstance},
    {"{7F4CF089-3DF2-40e4-83F3-736603B40160}", "NormLog3", &FL::NormLog3, &TFunction<&FL::NormLog3>::GetInstance},
    {"{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}", "TodB", &FL::TodB, &TFunction<&FL::TodB>::GetInstance},
    {"{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}", "FromdB", &FL::FromdB, &TFunction<&FL::FromdB>::GetInstance},
    {"{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}", "Not", &FL::Not, &TFunction<&FL::Not>::GetInstance},
    {"{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}", "Cos", &FL::Cos, &TFunction<&FL::Cos>::GetInstance},
    {"{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}", "Sin", &FL::Sin, &TFunction<&FL::Sin>::GetInstance},
    {"{4E0F4888-B561-4e5a-9563-315B667D1E18}", "Tan", &FL::Tan, &TFunction<&FL::Tan>::GetInstance},
    {"{83C7C189-D7BB-4b92-899F-892D82545E44}", "Cosh", &FL::Cosh, &TFunction<&FL::Cosh>::GetInstance},
    {"{07429AE8-D018-4df8-B2F3-C9534773818F}", "Sinh", &FL::Sinh, &TFunction<&FL::Sinh>::GetInstance},
    {"{37350F24-0D6A-43ac-BAF2-EC78838DA237}", "Tanh", &FL::Tanh, &TFunction<&FL::Tanh>::GetInstance},
    {"{D40F8690-718C-4618-8C0F-0557C0DE4093}", "Floor", &FL::Floor, &TFunction<&FL::Floor>::GetInstance},
    {"{BC7532AE-67AC-4498-9173-B49FBADBBCD8}", "Ceil", &FL::Ceil, &TFunction<&FL::Ceil>::GetInstance},
    {"{D5FB4F0A-614D-422e-877F-87FB9894ADCB}", "Round", &FL::Round, &TFunction<&FL::Round>::GetInstance},
    {"{7D162F87-5903-4052-9DE6-1A40211A5812}", "Abs", &FL::Abs, &TFunction<&FL::Abs>::GetInstance},
};

// The two-argument counterpart of UnaryClass, with IBinaryFunction as the interface.
struct BinaryClass
{
  char const* classID;
  char const* name;
  double (*primitive)(double, double);
  IBinaryFunction const& (*instance)();
};

// The same rule holds as for the unary table: identifier text, bare function and GetInstance in a
// row must all name the same primitive, or the comparison of values fails.
const BinaryClass kBinaryClasses[] = {
    {"{9038848C-7E52-4f6e-AE4A-ED90434DA85A}", "Average", &FL::Average, &TBinaryFunction<&FL::Average>::GetInstance},
    {"{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}", "Max", &FL::Max, &TBinaryFunction<&FL::Max>::GetInstance},
    {"{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}", "Min", &FL::Min, &TBinaryFunction<&FL::Min>::GetInstance},
    {"{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}", "Sum", &FL::Sum, &TBinaryFunction<&FL::Sum>::GetInstance},
    {"{B32E9916-D75D-4a9f-B240-C07B49A87E16}", "Difference", &FL::Difference, &TBinaryFunction<&FL::Difference>::GetInstance},
    {"{6CD1764A-CCA1-4872-B522-E5D286388A08}", "Product", &FL::Product, &TBinaryFunction<&FL::Product>::GetInstance},
    {"{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}", "Power", &FL::Power, &TBinaryFunction<&FL::Power>::GetInstance},
    {"{B5669294-5F80-4c67-B405-5D4B61363532}", "Division", &FL::Division, &TBinaryFunction<&FL::Division>::GetInstance},
    {"{5300A115-1DD0-4694-B21A-6D6E1232AF8A}", "Module", &FL::Module, &TBinaryFunction<&FL::Module>::GetInstance},
    {"{9704DD1D-629D-45ea-AB62-D54657D47EC9}", "Distance", &FL::Distance, &TBinaryFunction<&FL::Distance>::GetInstance},
    {"{63B8D979-D152-438a-87B6-B48231AA2B6E}", "Equality", &FL::Equality, &TBinaryFunction<&FL::Equality>::GetInstance},
    {"{BA4B3571-18B4-41af-90BE-C43889CFB186}", "NotEqual", &FL::NotEqual, &TBinaryFunction<&FL::NotEqual>::GetInstance},
    {"{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}", "LowerThan", &FL::LowerThan, &TBinaryFunction<&FL::LowerThan>::GetInstance},
    {"{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}", "LowerThanEqual", &FL::LowerThanEqual, &TBinaryFunction<&FL::LowerThanEqual>::GetInstance},
    {"{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}", "GreaterThan", &FL::GreaterThan, &TBinaryFunction<&FL::GreaterThan>::GetInstance},
    {"{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}", "GreaterThanEqual", &FL::GreaterThanEqual, &TBinaryFunction<&FL::GreaterThanEqual>::GetInstance},
    {"{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}", "And", &FL::And, &TBinaryFunction<&FL::And>::GetInstance},
    {"{31547569-62DE-4f2d-817B-E272ACD7E188}", "Or", &FL::Or, &TBinaryFunction<&FL::Or>::GetInstance},
    {"{531FD5C1-F795-41af-8E20-BB3B4C1DAEA4}", "Modulo", &FL::Modulo, &TBinaryFunction<&FL::Modulo>::GetInstance},
    {"{665E9CCB-3130-40d1-A010-CF45501EF826}", "X", &FL::X, &TBinaryFunction<&FL::X>::GetInstance},
    {"{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}", "Y", &FL::Y, &TBinaryFunction<&FL::Y>::GetInstance},
};

// Negative, zero, fractional and whole arguments are mixed on purpose of coverage: they reach NaN
// and infinite results too, such as Log(-1), Log(0) and Division(0, 0).
const double kArguments[] = {-2.5, -1.0, 0.0, 0.3, 1.0, 2.5};

// Treats two NaNs as equal, which == alone would not. Otherwise the comparison is exact, since
// both sides run the same primitive on the same arguments and no rounding difference is expected.
// Infinities of the same sign match, and so do +0 and -0.
bool SameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(TFunctionTest, EveryPrimitiveIsRegisteredUnderItsClassIdentifierForIFunctionOnly)
{
  // Guards the table against a lost row. Adding a primitive means adding its row and raising this
  // number.
  ASSERT_EQ(27u, sizeof(kUnaryClasses) / sizeof(kUnaryClasses[0]));
  for (auto const& c : kUnaryClasses)
  {
    IFunction const& shared = c.instance();
    EXPECT_STREQ(c.classID, shared.GetClassID()) << c.name;
    // The cast is right only because the identifier of the same interface was passed. The created
    // object belongs to the caller, so it goes straight into a unique_ptr.
    std::unique_ptr<IFunction> created(static_cast<IFunction*>(CreateObject(c.classID, IFunction::kInterfaceID)));
    ASSERT_NE(nullptr, created) << c.name;
    // The factory must hand out a new object: if it returned the shared instance, the unique_ptr
    // would delete an object it does not own.
    EXPECT_NE(&shared, created.get()) << c.name;
    // EXPECT_EQ on character pointers compares addresses, not letters, so both objects must return
    // the very same string. EXPECT_STREQ above has already checked its text.
    EXPECT_EQ(shared.GetClassID(), created->GetClassID()) << c.name << ": one identifier text per class";
    for (double x : kArguments)
      EXPECT_TRUE(SameValue(c.primitive(x), created->Evaluate(x))) << c.name << " at " << x;
    // A known class requested under an interface it is not registered for gives null, so a caller
    // never gets a pointer to cast to the wrong type. The last of these checks shows that a class
    // identifier does not serve as an interface identifier either.
    EXPECT_EQ(nullptr, CreateObject(c.classID, IBinaryFunction::kInterfaceID)) << c.name;
    EXPECT_EQ(nullptr, CreateObject(c.classID, IConstant::kInterfaceID)) << c.name;
    EXPECT_EQ(nullptr, CreateObject(c.classID, c.classID)) << c.name;
  }
}

TEST(TFunctionTest, EveryBinaryPrimitiveIsRegisteredUnderItsClassIdentifierForIBinaryFunctionOnly)
{
  ASSERT_EQ(21u, sizeof(kBinaryClasses) / sizeof(kBinaryClasses[0]));
  for (auto const& c : kBinaryClasses)
  {
    IBinaryFunction const& shared = c.instance();
    EXPECT_STREQ(c.classID, shared.GetClassID()) << c.name;
    std::unique_ptr<IBinaryFunction> created(
        static_cast<IBinaryFunction*>(CreateObject(c.classID, IBinaryFunction::kInterfaceID)));
    ASSERT_NE(nullptr, created) << c.name;
    // An address comparison again: the shared and the created object return one and the same
    // identifier string.
    EXPECT_EQ(shared.GetClassID(), created->GetClassID()) << c.name;
    // All 36 ordered pairs are tried, so swapped operands would show: Difference(1, 0.3) is 0.7
    // but Difference(0.3, 1) is -0.7.
    for (double x : kArguments)
      for (double y : kArguments)
        EXPECT_TRUE(SameValue(c.primitive(x, y), created->Evaluate(x, y))) << c.name << " at " << x << ", " << y;
    EXPECT_EQ(nullptr, CreateObject(c.classID, IFunction::kInterfaceID)) << c.name;
  }
}

TEST(TFunctionTest, AverageIsCreatedOnlyForTheExactIdentifiers)
{
  // Both identifiers are spelled out instead of taken from the constants, so this also fails if
  // the registered text and the constant change together.
  std::unique_ptr<IBinaryFunction> average(static_cast<IBinaryFunction*>(
      CreateObject("{9038848C-7E52-4f6e-AE4A-ED90434DA85A}", "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}")));
  ASSERT_NE(nullptr, average);
  EXPECT_EQ(1.5, average->Evaluate(1.0, 2.0));
  // Average takes two arguments, so asking for it under the identifier of IFunction gives null.
  EXPECT_EQ(nullptr, CreateObject("{9038848C-7E52-4f6e-AE4A-ED90434DA85A}", "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}"));
  // Letter case is part of an identifier.
  EXPECT_EQ(nullptr, CreateObject("{9038848C-7E52-4F6E-AE4A-ED90434DA85A}", "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}"));
  EXPECT_EQ(nullptr, CreateObject("{9038848C-7E52-4f6e-AE4A-ED90434DA85A}", "{C3FE0CFA-7AAC-413B-B803-A9B885B86EE1}"));
}

TEST(TFunctionTest, InterfaceIdentifiers)
{
  // Pins the text of the interface identifiers. The factory matches them exactly, so a change of
  // even one letter's case would break callers that spell them out.
  EXPECT_STREQ("{EC7456EE-AA8C-421c-B49E-3E5CA6519665}", IFunction::kInterfaceID);
  EXPECT_STREQ("{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}", IBinaryFunction::kInterfaceID);
  EXPECT_STREQ("{EAD44198-7EE3-4880-BC12-476597EF40AA}", IConstant::kInterfaceID);
}

TEST(TFunctionTest, SharedInstanceIsOneObjectAndClonesAreNew)
{
  IFunction const& first = TFunction<&FL::Sin>::GetInstance();
  IFunction const& second = TFunction<&FL::Sin>::GetInstance();
  EXPECT_EQ(&first, &second);
  // Each template argument makes a class of its own, with its own shared instance, so Sin and Cos
  // must not have the same address.
  EXPECT_NE(static_cast<void const*>(&first),
            static_cast<void const*>(&TFunction<&FL::Cos>::GetInstance()));

  // Clone returns a raw pointer that the caller owns. It is deleted below through the interface
  // type, which relies on IFunction having a virtual destructor.
  IFunction* copy = first.Clone();
  ASSERT_NE(nullptr, copy);
  EXPECT_NE(&first, copy);
  EXPECT_EQ(first.GetClassID(), copy->GetClassID());
  // The dynamic type is checked as well, because the identifier alone would not prove that the
  // copy is of the same class.
  EXPECT_NE(nullptr, dynamic_cast<TFunction<&FL::Sin>*>(copy));
  delete copy;
  // Evaluated after the copy is gone, to show that deleting a clone leaves the shared instance
  // usable.
  EXPECT_DOUBLE_EQ(std::sin(0.5), first.Evaluate(0.5));

  IBinaryFunction const& average = TBinaryFunction<&FL::Average>::GetInstance();
  std::unique_ptr<IBinaryFunction> averageCopy(average.Clone());
  EXPECT_NE(&average, averageCopy.get());
  EXPECT_EQ(average.GetClassID(), averageCopy->GetClassID());
  EXPECT_EQ(&average, &TBinaryFunction<&FL::Average>::GetInstance());
}

TEST(TFunctionTest, SharedInstanceFromSeveralThreadsAtOnce)
{
  constexpr int kThreads = 8;
  // Sized before any thread starts. Each thread then writes just its own element and the vector
  // never reallocates, so no lock is needed.
  std::vector<IBinaryFunction const*> seen(kThreads, nullptr);
  std::atomic<bool> go(false);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
  {
    // The index is captured by value, because the loop variable changes while the threads are
    // already running.
    threads.emplace_back([&, i] {
      // Threads wait here until all of them have been started, so that their calls to GetInstance
      // fall as close together as possible.
      while (!go.load())
        std::this_thread::yield();
      seen[i] = &TBinaryFunction<&FL::Module>::GetInstance();
    });
  }
  go.store(true);
  // Joining comes before any read of the results; it makes the writes of each thread visible to
  // this one.
  for (auto& t : threads)
    t.join();
  for (int i = 1; i < kThreads; ++i)
    EXPECT_EQ(seen[0], seen[i]);
  // The shared object must also work, not just be unique: sqrt(9 + 16) = 5.
  EXPECT_EQ(5.0, seen[0]->Evaluate(3.0, 4.0));
}

// A stored primitive is only its typed-pointer envelope: the content child holds no item.
TEST(TFunctionTest, PrimitiveContentIsEmptyAndLoadsFromAnything)
{
  IFunction const& tanh = TFunction<&FL::Tanh>::GetInstance();
  CMemDataObject content;
  EXPECT_TRUE(tanh.Serialize(content));
  // A primitive has no state besides its class, so it writes no item and still reports success.
  EXPECT_EQ(0, content.GetItemsCount());

  CXmlDataObject document("Root");
  ASSERT_TRUE(CorvelTest::WriteTyped(document, "f", &tanh));
  // As the content is empty, what tells the reader to build a Tanh again can only come from the
  // envelope that WriteTyped put around it.
  std::unique_ptr<IFunction> loaded(CorvelTest::ReadTyped<IFunction>(document, "f"));
  ASSERT_NE(nullptr, loaded);
  EXPECT_EQ(tanh.GetClassID(), loaded->GetClassID());
  EXPECT_DOUBLE_EQ(std::tanh(0.7), loaded->Evaluate(0.7));

  CMemDataObject empty;
  // Loading needs an object that is not const, and GetInstance gives only a const reference, hence
  // the clone.
  std::unique_ptr<IFunction> object(tanh.Clone());
  EXPECT_TRUE(object->DeSerialize(empty));
  // Loading must succeed through this view of the empty object as well, since there is nothing a
  // primitive has to find.
  CorvelTest::CIncrementalView incremental(empty);
  EXPECT_TRUE(object->DeSerialize(incremental));
  std::unique_ptr<IBinaryFunction> modulo(TBinaryFunction<&FL::Modulo>::GetInstance().Clone());
  EXPECT_TRUE(modulo->DeSerialize(empty));
  EXPECT_TRUE(modulo->DeSerialize(incremental));
  EXPECT_TRUE(modulo->Serialize(content));
}

} // namespace
