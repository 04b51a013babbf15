/*
 * Lets scripts read and change model objects through proxies that are built in place in the raw
 * memory of a CASProxyBlock, so that a script handle is the address of a proxy. GetProxyKind sorts
 * an object into a kind, and the kind then picks the script type, the byte size and, in
 * ConstructProxy, the class to build. A proxy reaches its model object through pointers that
 * Detach clears, after which a script call on it raises an exception and leaves the model alone.
 * Handles count on the block, so a detached proxy stays a valid object while a script still holds
 * it. Collections own one further block for each element, and events run script callbacks on the
 * context that is active at the time.
 */
#include "Corvel/AppEngineAngelScript/CASProxies.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "Corvel/AngelScriptEngine/Private/ScriptStringType.h"
#include "Corvel/AngelScriptEngine/ScriptStrings.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/DataModel/Objects/IAction.h"

using namespace AngelScript;

namespace Corvel {
namespace AppEngineAngelScript {

namespace {

char const kDeadObject[] = "Dead object access";

// Sets the default namespace to "Cv" and restores the previous one on exit.
class CNamespaceScope
{
public:
  explicit CNamespaceScope(asIScriptEngine* engine) : mEngine(engine)
  {
    char const* const previous = engine->GetDefaultNamespace();
    // Kept as a copy, since the pointer belongs to the engine while the destructor needs the text
    // later.
    mPrevious = previous != nullptr ? previous : "";
    engine->SetDefaultNamespace("Cv");
  }
  ~CNamespaceScope() { mEngine->SetDefaultNamespace(mPrevious.c_str()); }

private:
  asIScriptEngine* mEngine;
  std::string mPrevious;
};

// A null name asks for the basic type under its own name, any other name for a generated type of
// the same kind. Callers derive the flag derived from the same test, so "Param" is registered with
// derived false and a generated type with derived true.
std::string TypeName(char const* name, char const* own)
{
  return name != nullptr ? std::string(name) : std::string(own);
}

// Serves methods whose arguments and results are numbers, bools, proxies or function handles,
// which the native calling convention carries as they are. Methods that take or return script
// strings are registered with asCALL_GENERIC instead.
void Method(asIScriptEngine* engine, std::string const& type, std::string const& declaration,
            asSFuncPtr const& function)
{
  engine->RegisterObjectMethod(type.c_str(), declaration.c_str(), function, asCALL_THISCALL);
}

} // namespace

// CASProxyBlock

CASProxyBlock::CASProxyBlock(std::size_t size)
    : mReferences(1), mMemory(size > 0 ? new unsigned char[size] : nullptr), mSize(size), mBound(false)
{
}

// Detaches all proxies before the first is destroyed, so none is still tied to the model while its
// neighbours go. The destructors are called by hand because the proxies were built by placement
// new, and delete[] on plain bytes would run none of them.
CASProxyBlock::~CASProxyBlock()
{
  DetachAll();
  for (CASProxyBase* const proxy : mProxies)
    proxy->~CASProxyBase();
  mProxies.clear();
  delete[] mMemory;
}

// Null for an offset at or past the end and for a block of size 0, which has no memory: with 48
// bytes, 47 is the last valid offset.
void* CASProxyBlock::GetAddress(std::size_t offset) const
{
  if (mMemory == nullptr || offset >= mSize)
    return nullptr;
  return mMemory + offset;
}

// The constructor starts the count at 1, so whoever creates a block holds a reference and must
// release it. The block may be gone on return.
void CASProxyBlock::Release()
{
  if (--mReferences == 0)
    delete this;
}

// Cuts the proxies off from the model but keeps them constructed and in place, so script handles
// into the block stay valid and their calls raise an exception.
void CASProxyBlock::DetachAll()
{
  // Detaching a collection releases element blocks only, never this one, so the list stays put.
  for (CASProxyBase* const proxy : mProxies)
    proxy->Detach();
}

CASProxyBase* CASProxyBlock::FindProxy(std::size_t offset) const
{
  // Proxies are constructed at increasing offsets, so the list is ordered by address.
  unsigned char* const address = static_cast<unsigned char*>(GetAddress(offset));
  if (address == nullptr)
    return nullptr;
  // Finds the first proxy at or above the address. This takes the base class pointer for the start
  // of the proxy, so CASProxyBase has to stay at the beginning of each proxy class.
  auto const found = std::lower_bound(mProxies.begin(), mProxies.end(), address,
                                      [](CASProxyBase* proxy, unsigned char* at) {
                                        return reinterpret_cast<unsigned char*>(proxy) < at;
                                      });
  // An offset between two proxy starts finds the later proxy and must be refused: with proxies at
  // 0 and 32, offset 8 finds the one at 32.
  if (found == mProxies.end() || reinterpret_cast<unsigned char*>(*found) != address)
    return nullptr;
  return *found;
}

// CASProxyBase

CASProxyBase::CASProxyBase(CASProxyBlock* block) : mKind(kProxyObject), mBlock(block)
{
  // Entering the list is what lets the block detach and destroy the proxy later. The list takes
  // the order of construction, so building proxies at falling offsets would break the binary
  // search of FindProxy.
  block->mProxies.push_back(this);
}

// The one method behind all the opImplCast registrations: a cast changes only the script type,
// never the address. The returned handle owns a reference, which the script engine gives back, so
// one is added here.
CASProxyBase* CASProxyBase::CastToSelf()
{
  mBlock->AddRef();
  return this;
}

// SetException only marks the running context; the C++ code goes on. Callers therefore still have
// to return a harmless value such as 0.0, an empty string or *this. Without an active context
// nothing happens.
void CASProxyBase::Raise(char const* text)
{
  if (asIScriptContext* const context = asGetActiveContext())
    context->SetException(text);
}

void CASProxyBase::RaiseDead()
{
  Raise(kDeadObject);
}

// The pattern of all kinds: set the namespace, choose the name, and let RegisterAs declare the
// members. The scope must cover RegisterAs, because the type names inside the declarations are
// looked up in that namespace.
bool CASProxyBase::RegisterScriptType(asIScriptEngine* engine, char const* name)
{
  if (engine == nullptr)
    return false;
  CNamespaceScope const scope(engine);
  return RegisterAs(engine, TypeName(name, "Object"), name != nullptr);
}

// Registers what all kinds share. The declaration of the cast names Object, so that type must
// exist before any derived one is registered.
bool CASProxyBase::RegisterAs(asIScriptEngine* engine, std::string const& name, bool derived)
{
  // Size 0 goes with a reference type that scripts only hold by handle. No factory is registered,
  // so a script cannot create a proxy by itself.
  engine->RegisterObjectType(name.c_str(), 0, asOBJ_REF);
  engine->RegisterObjectBehaviour(name.c_str(), asBEHAVE_ADDREF, "void f()", asMETHOD(CASProxyBase, AddRef),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour(name.c_str(), asBEHAVE_RELEASE, "void f()", asMETHOD(CASProxyBase, Release),
                                  asCALL_THISCALL);
  if (derived)
    Method(engine, name, "Object@ opImplCast()", asMETHOD(CASProxyBase, CastToSelf));
  return true;
}

// Parameters

CASConstCaptureParamProxy::CASConstCaptureParamProxy(CASProxyBlock* block, Core::TIConstValue<double> const* value)
    : CASProxyBase(block), mValue(value)
{
  mKind = kProxyConstParam;
}

void CASConstCaptureParamProxy::Detach()
{
  mValue = nullptr;
}

// Stands behind the implicit conversion to double, so a script can use the parameter wherever a
// number is expected. The 0.0 of a detached proxy only fills the return value, as the exception
// stops the script.
double CASConstCaptureParamProxy::Value() const
{
  if (mValue == nullptr)
  {
    RaiseDead();
    return 0.0;
  }
  return mValue->GetValue();
}

bool CASConstCaptureParamProxy::RegisterScriptType(asIScriptEngine* engine, char const* name)
{
  if (engine == nullptr)
    return false;
  CNamespaceScope const scope(engine);
  return RegisterAs(engine, TypeName(name, "ConstParam"), name != nullptr);
}

// Passes true to the base, since even ConstParam itself needs its cast to Object. The flag derived
// decides only about the cast to ConstParam, which would be a cast to itself for that type. The
// other kinds with a RegisterAs of their own follow the same rule.
bool CASConstCaptureParamProxy::RegisterAs(asIScriptEngine* engine, std::string const& name, bool derived)
{
  CASProxyBase::RegisterAs(engine, name, true);
  Method(engine, name, "double opImplConv() const", asMETHOD(CASConstCaptureParamProxy, Value));
  Method(engine, name, "double opAdd(double) const", asMETHOD(CASConstCaptureParamProxy, Add));
  Method(engine, name, "double opSub(double) const", asMETHOD(CASConstCaptureParamProxy, Sub));
  Method(engine, name, "double opMul(double) const", asMETHOD(CASConstCaptureParamProxy, Mul));
  Method(engine, name, "double opDiv(double) const", asMETHOD(CASConstCaptureParamProxy, Div));
  if (derived)
    Method(engine, name, "ConstParam@ opImplCast()", asMETHOD(CASProxyBase, CastToSelf));
  return true;
}

CASCaptureParamProxy::CASCaptureParamProxy(CASProxyBlock* block, Core::TIValue<double>* value)
    : CASConstCaptureParamProxy(block, value), mWritable(value)
{
  // Replaces the kind the base constructor has just set; the body of the most derived class runs
  // last, so its kind stays. The other writable kinds rely on this too.
  mKind = kProxyParam;
}

// Both pointers lead to the same value, one for reading and one for writing, so both must be
// cleared. Clearing only one would leave a way into an object that may be gone.
void CASCaptureParamProxy::Detach()
{
  CASConstCaptureParamProxy::Detach();
  mWritable = nullptr;
}

// The common path of all assignments: read the current value, let f compute the new one and write
// it back, so the model sees one SetValue per script operation. A detached proxy raises and writes
// nothing. Returning *this lets scripts chain assignments.
template <class F>
CASCaptureParamProxy& CASCaptureParamProxy::Change(F f)
{
  if (mWritable == nullptr)
    RaiseDead();
  else
    mWritable->SetValue(f(mWritable->GetValue()));
  return *this;
}

CASCaptureParamProxy& CASCaptureParamProxy::Assign(double x)
{
  return Change([x](double) { return x; });
}
// Stores true as 1.0 and false as 0.0. It has its own script overload because AngelScript does not
// convert bool to a number implicitly.
CASCaptureParamProxy& CASCaptureParamProxy::AssignBool(bool x)
{
  return Change([x](double) { return x ? 1.0 : 0.0; });
}
// Gives back the proxy and not the old number, so an expression that reads the result sees the new
// value: from 2.0 it reads 3.0. PostDec works the same way.
CASCaptureParamProxy& CASCaptureParamProxy::PostInc()
{
  return Change([](double v) { return v + 1.0; });
}
CASCaptureParamProxy& CASCaptureParamProxy::PostDec()
{
  return Change([](double v) { return v - 1.0; });
}
CASCaptureParamProxy& CASCaptureParamProxy::AddAssign(double x)
{
  return Change([x](double v) { return v + x; });
}
CASCaptureParamProxy& CASCaptureParamProxy::SubAssign(double x)
{
  return Change([x](double v) { return v - x; });
}
CASCaptureParamProxy& CASCaptureParamProxy::MulAssign(double x)
{
  return Change([x](double v) { return v * x; });
}
CASCaptureParamProxy& CASCaptureParamProxy::DivAssign(double x)
{
  return Change([x](double v) { return v / x; });
}

bool CASCaptureParamProxy::RegisterScriptType(asIScriptEngine* engine, char const* name)
{
  if (engine == nullptr)
    return false;
  CNamespaceScope const scope(engine);
  return RegisterAs(engine, TypeName(name, "Param"), name != nullptr);
}

// The casts add up along the C++ inheritance. Param gets casts to Object and ConstParam, and a
// generated type gets a third one to Param. Those types must therefore be registered first.
bool CASCaptureParamProxy::RegisterAs(asIScriptEngine* engine, std::string const& name, bool derived)
{
  CASConstCaptureParamProxy::RegisterAs(engine, name, true);
  // The result is declared as the registered type itself, so a chained assignment on a generated
  // type keeps that type and its further members.
  std::string const self = name + " &";
  Method(engine, name, self + "opAssign(double)", asMETHOD(CASCaptureParamProxy, Assign));
  Method(engine, name, self + "opAssign(bool)", asMETHOD(CASCaptureParamProxy, AssignBool));
  Method(engine, name, self + "opPostInc()", asMETHOD(CASCaptureParamProxy, PostInc));
  Method(engine, name, self + "opPostDec()", asMETHOD(CASCaptureParamProxy, PostDec));
  Method(engine, name, self + "opAddAssign(double)", asMETHOD(CASCaptureParamProxy, AddAssign));
  Method(engine, name, self + "opSubAssign(double)", asMETHOD(CASCaptureParamProxy, SubAssign));
  Method(engine, name, self + "opMulAssign(double)", asMETHOD(CASCaptureParamProxy, MulAssign));
  Method(engine, name, self + "opDivAssign(double)", asMETHOD(CASCaptureParamProxy, DivAssign));
  if (derived)
    Method(engine, name, "Param@ opImplCast()", asMETHOD(CASProxyBase, CastToSelf));
  return true;
}

// Strings

CASConstCaptureStringProxy::CASConstCaptureStringProxy(CASProxyBlock* block,
                                                       Core::TIConstValue<char const*> const* value)
    : CASProxyBase(block), mValue(value)
{
  mKind = kProxyConstString;
}

void CASConstCaptureStringProxy::Detach()
{
  mValue = nullptr;
}

// The result tells whether the proxy is alive, not whether there is text: a live value that gives
// a null pointer reads as empty text with true. Callers raise the exception themselves, so that
// two operands can be read before one decision.
bool CASConstCaptureStringProxy::Read(std::string& text) const
{
  text.clear();
  if (mValue == nullptr)
    return false;
  char const* const value = mValue->GetValue();
  if (value != nullptr)
    text = value;
  return true;
}

namespace {

// Whether the memory budget of the running script admits a text of length characters made from model texts:
// the text made here and the copy it is kept as (by the model, or returned to the script).
bool AdmitsModelText(std::size_t length)
{
  // Doubling counts both copies, so 1000 characters ask for 2000 bytes. The bound keeps the
  // doubling from overflowing a 32-bit size: the largest doubled length is INT_MAX - 1, giving
  // 4294967292. A longer text asks with its plain length. When the answer is false, callers return
  // empty text or leave the model unchanged.
  return AngelScriptEngine::Private::AdmitStringBytes(length < std::size_t(INT_MAX) ? 2 * length : length);
}

} // namespace

std::string CASConstCaptureStringProxy::Text() const
{
  std::string text;
  if (!Read(text))
    RaiseDead();
  return text;
}

// A null other counts as dead, like a detached one. The budget is asked before the joined text is
// made: operands of 3 and 4 characters ask for 14 bytes. A dead operand or a refusal gives empty
// text.
std::string CASConstCaptureStringProxy::AddProxy(CASConstCaptureStringProxy const* other) const
{
  std::string own;
  std::string second;
  const bool alive = Read(own);
  const bool otherAlive = other != nullptr && other->Read(second);
  if (!alive || !otherAlive)
    RaiseDead();
  else if (AdmitsModelText(own.size() + second.size()))
    return own + second;
  return std::string();
}

std::string CASConstCaptureStringProxy::AddText(std::string const& text) const
{
  std::string own;
  if (!Read(own))
    RaiseDead();
  else if (AdmitsModelText(own.size() + text.size()))
    return own + text;
  return std::string();
}

namespace {

// Script strings are objects of the engine's own string type, so these wrappers translate between
// them and std::string with ReadScriptString and SetReturnString. The object pointer can be cast
// straight to the proxy class because the script object is the proxy.
void StringTextGeneric(asIScriptGeneric* generic)
{
  std::string text = static_cast<CASConstCaptureStringProxy*>(generic->GetObject())->Text();
  AngelScriptEngine::SetReturnString(generic, text);
}

void StringAddProxyGeneric(asIScriptGeneric* generic)
{
  std::string text = static_cast<CASConstCaptureStringProxy*>(generic->GetObject())
                         ->AddProxy(static_cast<CASConstCaptureStringProxy const*>(generic->GetArgObject(0)));
  AngelScriptEngine::SetReturnString(generic, text);
}

void StringAddTextGeneric(asIScriptGeneric* generic)
{
  std::string text = static_cast<CASConstCaptureStringProxy*>(generic->GetObject())
                         ->AddText(AngelScriptEngine::ReadScriptString(generic->GetArgObject(0)));
  AngelScriptEngine::SetReturnString(generic, text);
}

// Returns the address of the proxy as the script reference, which matches the "&" in the
// declaration and adds no reference count.
void StringAssignTextGeneric(asIScriptGeneric* generic)
{
  CASCaptureStringProxy* const self = static_cast<CASCaptureStringProxy*>(generic->GetObject());
  generic->SetReturnAddress(&self->AssignText(AngelScriptEngine::ReadScriptString(generic->GetArgObject(0))));
}

void StringAddAssignTextGeneric(asIScriptGeneric* generic)
{
  CASCaptureStringProxy* const self = static_cast<CASCaptureStringProxy*>(generic->GetObject());
  generic->SetReturnAddress(&self->AddAssignText(AngelScriptEngine::ReadScriptString(generic->GetArgObject(0))));
}

} // namespace

bool CASConstCaptureStringProxy::RegisterScriptType(asIScriptEngine* engine, char const* name)
{
  if (engine == nullptr)
    return false;
  CNamespaceScope const scope(engine);
  return RegisterAs(engine, TypeName(name, "ConstString"), name != nullptr);
}

bool CASConstCaptureStringProxy::RegisterAs(asIScriptEngine* engine, std::string const& name, bool derived)
{
  CASProxyBase::RegisterAs(engine, name, true);
  engine->RegisterObjectMethod(name.c_str(), "string @opImplConv() const", asFUNCTION(StringTextGeneric),
                               asCALL_GENERIC);
  // Writable and generated string types reach this overload through their cast to ConstString, so
  // one declaration serves all pairs of proxies.
  engine->RegisterObjectMethod(name.c_str(), "string @opAdd(const ConstString &in) const",
                               asFUNCTION(StringAddProxyGeneric), asCALL_GENERIC);
  engine->RegisterObjectMethod(name.c_str(), "string @opAdd(const string &in) const",
                               asFUNCTION(StringAddTextGeneric), asCALL_GENERIC);
  if (derived)
    Method(engine, name, "ConstString@ opImplCast()", asMETHOD(CASProxyBase, CastToSelf));
  return true;
}

CASCaptureStringProxy::CASCaptureStringProxy(CASProxyBlock* block, Core::TIValue<char const*>* value)
    : CASConstCaptureStringProxy(block, value), mWritable(value)
{
  mKind = kProxyString;
}

void CASCaptureStringProxy::Detach()
{
  CASConstCaptureStringProxy::Detach();
  mWritable = nullptr;
}

// Asks the budget before the model is touched, so a refused text leaves the old value whole.
CASCaptureStringProxy& CASCaptureStringProxy::AssignText(std::string const& text)
{
  if (mWritable == nullptr)
    RaiseDead();
  else if (AdmitsModelText(text.size()))
    mWritable->SetValue(text.c_str());
  return *this;
}

// The source is copied into a local string before SetValue runs. Assigning a proxy to itself, or
// to another proxy of the same value, therefore never hands the model a pointer into the text it
// is replacing.
CASCaptureStringProxy& CASCaptureStringProxy::AssignProxy(CASConstCaptureStringProxy const* other)
{
  std::string text;
  if (mWritable == nullptr || other == nullptr || !other->Read(text))
    RaiseDead();
  else if (AdmitsModelText(text.size()))
    mWritable->SetValue(text.c_str());
  return *this;
}

// Appending a proxy to itself is a case of its own: the text is read once, second stays empty and
// own is counted twice. With "ab" the length is 2 * 2 + 0 = 4 and the result is "abab". In the
// other case both texts are read before anything is written.
CASCaptureStringProxy& CASCaptureStringProxy::AddAssignProxy(CASConstCaptureStringProxy const* other)
{
  std::string own;
  std::string second;
  if (mWritable == nullptr || other == nullptr || !Read(own) || (other != this && !other->Read(second)))
    RaiseDead();
  else if (AdmitsModelText(own.size() * (other == this ? 2 : 1) + second.size()))
    mWritable->SetValue((other == this ? own.append(own) : own.append(second)).c_str());
  return *this;
}

CASCaptureStringProxy& CASCaptureStringProxy::AddAssignText(std::string const& text)
{
  std::string own;
  if (mWritable == nullptr || !Read(own))
    RaiseDead();
  else if (AdmitsModelText(own.size() + text.size()))
    mWritable->SetValue(own.append(text).c_str());
  return *this;
}

bool CASCaptureStringProxy::RegisterScriptType(asIScriptEngine* engine, char const* name)
{
  if (engine == nullptr)
    return false;
  CNamespaceScope const scope(engine);
  return RegisterAs(engine, TypeName(name, "String"), name != nullptr);
}

// Both operators exist for script strings and for proxies. The proxy forms can be native methods,
// while the text forms go through the generic wrappers.
bool CASCaptureStringProxy::RegisterAs(asIScriptEngine* engine, std::string const& name, bool derived)
{
  CASConstCaptureStringProxy::RegisterAs(engine, name, true);
  std::string const self = name + " &";
  engine->RegisterObjectMethod(name.c_str(), (self + "opAssign(const string&in)").c_str(),
                               asFUNCTION(StringAssignTextGeneric), asCALL_GENERIC);
  Method(engine, name, self + "opAssign(const ConstString&in)", asMETHOD(CASCaptureStringProxy, AssignProxy));
  Method(engine, name, self + "opAddAssign(const ConstString&in)",
         asMETHOD(CASCaptureStringProxy, AddAssignProxy));
  engine->RegisterObjectMethod(name.c_str(), (self + "opAddAssign(const string&in)").c_str(),
                               asFUNCTION(StringAddAssignTextGeneric), asCALL_GENERIC);
  if (derived)
    Method(engine, name, "String@ opImplCast()", asMETHOD(CASProxyBase, CastToSelf));
  return true;
}

// Curves

CASConstCaptureCurveProxy::CASConstCaptureCurveProxy(CASProxyBlock* block,
                                                     Core::TIConstValue<Math::IFunction const&> const* value)
    : CASProxyBase(block), mValue(value)
{
  mKind = kProxyConstCurve;
}

void CASConstCaptureCurveProxy::Detach()
{
  mValue = nullptr;
}

// Fetches the function from the model at each call, so a script sees a curve that was replaced in
// the meantime.
double CASConstCaptureCurveProxy::Call(double x) const
{
  if (mValue == nullptr)
  {
    RaiseDead();
    return 0.0;
  }
  return mValue->GetValue().Evaluate(x);
}

bool CASConstCaptureCurveProxy::RegisterScriptType(asIScriptEngine* engine, char const* name)
{
  if (engine == nullptr)
    return false;
  CNamespaceScope const scope(engine);
  return RegisterAs(engine, TypeName(name, "ConstCurve"), name != nullptr);
}

bool CASConstCaptureCurveProxy::RegisterAs(asIScriptEngine* engine, std::string const& name, bool derived)
{
  CASProxyBase::RegisterAs(engine, name, true);
  Method(engine, name, "double opCall(double)const", asMETHOD(CASConstCaptureCurveProxy, Call));
  if (derived)
    Method(engine, name, "ConstCurve@ opImplCast()", asMETHOD(CASProxyBase, CastToSelf));
  return true;
}

CASCaptureCurveProxy::CASCaptureCurveProxy(CASProxyBlock* block, Core::TIValue<Math::IFunction const&>* value)
    : CASConstCaptureCurveProxy(block, value), mWritable(value)
{
  mKind = kProxyCurve;
}

void CASCaptureCurveProxy::Detach()
{
  CASConstCaptureCurveProxy::Detach();
  mWritable = nullptr;
}

// Reads the source through the read-only view that const and writable curves share. A null view
// means that the source is detached, which raises just as a detached target does.
CASCaptureCurveProxy& CASCaptureCurveProxy::Assign(CASConstCaptureCurveProxy const* other)
{
  if (mWritable == nullptr || other == nullptr || other->GetValueView() == nullptr)
    RaiseDead();
  else
    mWritable->SetValue(other->GetValueView()->GetValue());
  return *this;
}

bool CASCaptureCurveProxy::RegisterScriptType(asIScriptEngine* engine, char const* name)
{
  if (engine == nullptr)
    return false;
  CNamespaceScope const scope(engine);
  return RegisterAs(engine, TypeName(name, "Curve"), name != nullptr);
}

bool CASCaptureCurveProxy::RegisterAs(asIScriptEngine* engine, std::string const& name, bool derived)
{
  CASConstCaptureCurveProxy::RegisterAs(engine, name, true);
  // Both overloads lead to the same C++ method, which takes the read-only base class. That works
  // without a conversion because base and derived proxy start at the same address. Curve must
  // already be known when a generated type is registered.
  Method(engine, name, name + " &opAssign(const Curve & )", asMETHOD(CASCaptureCurveProxy, Assign));
  Method(engine, name, name + " &opAssign(const ConstCurve & )", asMETHOD(CASCaptureCurveProxy, Assign));
  if (derived)
    Method(engine, name, "Curve@ opImplCast()", asMETHOD(CASProxyBase, CastToSelf));
  return true;
}

// Surfaces

CASConstCaptureSurfaceProxy::CASConstCaptureSurfaceProxy(
    CASProxyBlock* block, Core::TIConstValue<Math::IBinaryFunction const&> const* value)
    : CASProxyBase(block), mValue(value)
{
  mKind = kProxyConstSurface;
}

void CASConstCaptureSurfaceProxy::Detach()
{
  mValue = nullptr;
}

// The two-argument counterpart of the curve call, with the same rule for a detached proxy.
double CASConstCaptureSurfaceProxy::Call(double x, double y) const
{
  if (mValue == nullptr)
  {
    RaiseDead();
    return 0.0;
  }
  return mValue->GetValue().Evaluate(x, y);
}

bool CASConstCaptureSurfaceProxy::RegisterScriptType(asIScriptEngine* engine, char const* name)
{
  if (engine == nullptr)
    return false;
  CNamespaceScope const scope(engine);
  return RegisterAs(engine, TypeName(name, "ConstSurface"), name != nullptr);
}

bool CASConstCaptureSurfaceProxy::RegisterAs(asIScriptEngine* engine, std::string const& name, bool derived)
{
  CASProxyBase::RegisterAs(engine, name, true);
  Method(engine, name, "double opCall(double,double)const", asMETHOD(CASConstCaptureSurfaceProxy, Call));
  if (derived)
    Method(engine, name, "ConstSurface@ opImplCast()", asMETHOD(CASProxyBase, CastToSelf));
  return true;
}

CASCaptureSurfaceProxy::CASCaptureSurfaceProxy(CASProxyBlock* block,
                                               Core::TIValue<Math::IBinaryFunction const&>* value)
    : CASConstCaptureSurfaceProxy(block, value), mWritable(value)
{
  mKind = kProxySurface;
}

void CASCaptureSurfaceProxy::Detach()
{
  CASConstCaptureSurfaceProxy::Detach();
  mWritable = nullptr;
}

// Accepts any surface proxy as source, read-only or writable, since only the view of the base
// class is used.
CASCaptureSurfaceProxy& CASCaptureSurfaceProxy::Assign(CASConstCaptureSurfaceProxy const* other)
{
  if (mWritable == nullptr || other == nullptr || other->GetValueView() == nullptr)
    RaiseDead();
  else
    mWritable->SetValue(other->GetValueView()->GetValue());
  return *this;
}

bool CASCaptureSurfaceProxy::RegisterScriptType(asIScriptEngine* engine, char const* name)
{
  if (engine == nullptr)
    return false;
  CNamespaceScope const scope(engine);
  return RegisterAs(engine, TypeName(name, "Surface"), name != nullptr);
}

// As for curves, two script overloads share one C++ method, and casts lead to Object, ConstSurface
// and, for a generated type, Surface.
bool CASCaptureSurfaceProxy::RegisterAs(asIScriptEngine* engine, std::string const& name, bool derived)
{
  CASConstCaptureSurfaceProxy::RegisterAs(engine, name, true);
  Method(engine, name, name + " &opAssign(const Surface & )", asMETHOD(CASCaptureSurfaceProxy, Assign));
  Method(engine, name, name + " &opAssign(const ConstSurface & )", asMETHOD(CASCaptureSurfaceProxy, Assign));
  if (derived)
    Method(engine, name, "Surface@ opImplCast()", asMETHOD(CASProxyBase, CastToSelf));
  return true;
}

// Actions

CASConstActionProxy::CASConstActionProxy(CASProxyBlock* block, DataModel::Objects::IConstAction* action)
    : CASProxyBase(block), mAction(action)
{
  mKind = kProxyAction;
}

void CASConstActionProxy::Detach()
{
  mAction = nullptr;
}

// Gives scripts the call syntax for an action. Execute is the last step, so nothing of the proxy
// is read after the action has run.
void CASConstActionProxy::Call()
{
  if (mAction == nullptr)
    RaiseDead();
  else
    mAction->Execute();
}

bool CASConstActionProxy::RegisterScriptType(asIScriptEngine* engine, char const* name)
{
  if (engine == nullptr)
    return false;
  CNamespaceScope const scope(engine);
  return RegisterAs(engine, TypeName(name, "Action"), name != nullptr);
}

bool CASConstActionProxy::RegisterAs(asIScriptEngine* engine, std::string const& name, bool derived)
{
  CASProxyBase::RegisterAs(engine, name, true);
  Method(engine, name, "void opCall()", asMETHOD(CASConstActionProxy, Call));
  if (derived)
    Method(engine, name, "Action@ opImplCast()", asMETHOD(CASProxyBase, CastToSelf));
  return true;
}

// Collections

CASCollectionProxy::CASCollectionProxy(CASProxyBlock* block, DataModel::IConstCollection* collection,
                                       std::size_t elementSize, Core::ICommand* beginUpdate,
                                       Core::ICommand* endUpdate)
    : CASProxyBase(block), mCollection(collection), mElementSize(elementSize), mBeginUpdate(beginUpdate),
      mEndUpdate(endUpdate), mCountChanging(this, &CASCollectionProxy::OnCountChanging),
      mCountChanged(this, &CASCollectionProxy::OnCountChanged)
{
  // Only the listeners are set up here. The proxy starts without elements, however many the
  // collection holds; element blocks come from SetCount.
  mKind = kProxyCollection;
  if (mCollection != nullptr)
  {
    mCollection->GetCountChangingEvent().AddListener(&mCountChanging);
    mCollection->GetItemsChangedEvent().AddListener(&mCountChanged);
  }
}

// Does the work of Detach again for a proxy that was never detached. After a Detach both steps
// find nothing to do.
CASCollectionProxy::~CASCollectionProxy()
{
  Unsubscribe();
  SetCount(0);
}

// A set mCollection also means that the listeners are registered, so clearing it makes a second
// call harmless. The listeners are members of this proxy and must leave the events before it is
// destroyed, or the events would call into freed memory.
void CASCollectionProxy::Unsubscribe()
{
  if (mCollection == nullptr)
    return;
  mCollection->GetCountChangingEvent().RemoveAllListenersOf(&mCountChanging);
  mCollection->GetItemsChangedEvent().RemoveAllListenersOf(&mCountChanged);
  mCollection = nullptr;
}

void CASCollectionProxy::Detach()
{
  Unsubscribe();
  SetCount(0);
}

// Shrinks and grows at the end only, so elements that stay keep their block and address: going
// from 5 to 3 drops index 4, then index 3. A negative count is taken as 0.
void CASCollectionProxy::SetCount(int count)
{
  const std::size_t size = static_cast<std::size_t>(std::max(count, 0));
  // Taken out of the vector first: releasing a block may reach this proxy again.
  while (mElements.size() > size)
  {
    CASProxyBlock* const element = mElements.back();
    mElements.pop_back();
    // Detached before the release, because a script handle may keep the block alive. Its proxies
    // must then raise instead of reaching an element that has left the collection.
    element->DetachAll();
    element->Release();
  }
  while (mElements.size() < size)
    mElements.push_back(new CASProxyBlock(mElementSize));
}

// Gives the start of the element's block, where its first proxy lies, as the script reference. The
// element type is known only to the declaration, hence void*. Null is returned only together with
// an exception.
void* CASCollectionProxy::Index(unsigned index)
{
  // The index is unsigned, so a script's -1 arrives as a very large number and fails this one
  // test.
  if (index >= mElements.size())
  {
    Raise("Index out of bounds");
    return nullptr;
  }
  CASProxyBlock* const element = mElements[index];
  // Covers both a block that has not been bound since the collection grew and one of size 0, which
  // has no address to hand out.
  if (!element->IsBound() || element->GetAddress(0) == nullptr)
  {
    Raise("Uninitialized element at Index");
    return nullptr;
  }
  return element->GetAddress(0);
}

// Drops surplus elements at once, so their proxies are detached before the change goes on. Growth
// is not handled here: going from 3 to 5 leaves the 3 blocks as they are.
void CASCollectionProxy::OnCountChanging(int newCount)
{
  if (mBeginUpdate != nullptr)
    mBeginUpdate->Execute();
  if (newCount < GetCount())
    SetCount(newCount);
}

// Ends the update that OnCountChanging began. The two commands must run in pairs, so both handlers
// have to stay subscribed together.
void CASCollectionProxy::OnCountChanged()
{
  if (mEndUpdate != nullptr)
    mEndUpdate->Execute();
}

// Adds the index operator only when an element type is given, and that type must already be
// registered because the declaration names it. For an element type "Item" the script sees "Item&
// opIndex(uint)" and its const form. Only a named collection type gets a cast, and that leads to
// Object.
bool CASCollectionProxy::RegisterScriptType(asIScriptEngine* engine, char const* name, char const* elementType)
{
  if (engine == nullptr)
    return false;
  CNamespaceScope const scope(engine);
  std::string const type = TypeName(name, "Collection");
  CASProxyBase::RegisterAs(engine, type, name != nullptr);
  if (elementType != nullptr && elementType[0] != '\0')
  {
    std::string const element = elementType;
    Method(engine, type, element + "& opIndex(uint)", asMETHOD(CASCollectionProxy, Index));
    Method(engine, type, "const " + element + "& opIndex(uint)const", asMETHOD(CASCollectionProxy, Index));
  }
  return true;
}

// Events

CASEventProviderProxy::CASEventProviderProxy(CASProxyBlock* block, Core::IEventProvider* provider)
    : CASProxyBase(block), mProvider(provider), mOnEvent(this, &CASEventProviderProxy::OnEvent)
{
  // Does not subscribe yet: the provider gets the listener with the first callback.
  mKind = kProxyEvent;
}

CASEventProviderProxy::~CASEventProviderProxy()
{
  Detach();
}

// The listener is registered only while there are callbacks, so an empty list needs no removal.
// Each stored callback holds a reference that must be given back here. An OnEvent loop that is
// under way ends, as it checks the size of the list again at each step.
void CASEventProviderProxy::Detach()
{
  if (!mCallbacks.empty())
  {
    if (mProvider != nullptr)
      mProvider->RemoveAllListenersOf(&mOnEvent);
    for (asIScriptFunction*& callback : mCallbacks)
    {
      if (callback != nullptr)
        callback->Release();
      callback = nullptr;
    }
    mCallbacks.clear();
  }
  mProvider = nullptr;
}

namespace {

// Callbacks are compared by declaration, since a script makes a new delegate object each time and
// pointers would differ for the same method. A delegate is reduced to the method it wraps; the
// object it is bound to plays no part in the comparison.
std::string CallbackText(asIScriptFunction* function)
{
  if (function == nullptr)
    return std::string();
  if (function->GetFuncType() == asFUNC_DELEGATE && function->GetDelegateFunction() != nullptr)
    function = function->GetDelegateFunction();
  char const* const text = function->GetDeclaration(true, true, true);
  return text != nullptr ? text : "";
}

} // namespace

// The handle parameter brings one reference that belongs to this method, so it is released at the
// end on every path, the dead one included. The list takes a reference of its own.
CASEventProviderProxy& CASEventProviderProxy::AddCallback(asIScriptFunction* callback)
{
  if (mProvider == nullptr)
    RaiseDead();
  else if (callback != nullptr)
  {
    callback->AddRef();
    // Read before the push, as only the first callback subscribes. The provider thus holds one
    // listener however many callbacks there are, and three callbacks still mean one OnEvent per
    // event.
    const bool subscribe = mCallbacks.empty();
    mCallbacks.push_back(callback);
    if (subscribe)
      mProvider->AddListener(&mOnEvent);
  }
  if (callback != nullptr)
    callback->Release();
  return *this;
}

CASEventProviderProxy& CASEventProviderProxy::RemoveCallback(asIScriptFunction* callback)
{
  if (mProvider == nullptr)
    RaiseDead();
  else if (callback != nullptr)
  {
    std::string const text = CallbackText(callback);
    // Searches from the back and stops at the first match, so the callback added last goes first.
    // If the same function was added twice, one removal leaves one of them.
    for (auto it = mCallbacks.rbegin(); it != mCallbacks.rend(); ++it)
    {
      if (CallbackText(*it) == text)
      {
        asIScriptFunction* const found = *it;
        // base() of a reverse iterator points one element behind the one it refers to, so the
        // iterator is moved one step further first. With three callbacks and a match on the last,
        // it.base() is the end and next(it).base() is index 2.
        mCallbacks.erase(std::next(it).base());
        found->Release();
        break;
      }
    }
    if (mCallbacks.empty())
      mProvider->RemoveAllListenersOf(&mOnEvent);
  }
  // Gives back the reference that came with the argument; the one held by the list was released
  // above.
  if (callback != nullptr)
    callback->Release();
  return *this;
}

// Runs the callbacks in the order they were added. The size is read again at each step, so a
// callback added during the event is still reached in the same pass.
void CASEventProviderProxy::OnEvent()
{
  // By index: a callback may add or remove callbacks.
  for (std::size_t index = 0; index < mCallbacks.size(); ++index)
  {
    asIScriptFunction* const callback = mCallbacks[index];
    // Callbacks borrow the context of the script that is running. An event that arrives while no
    // script runs calls none of them.
    asIScriptContext* const context = asGetActiveContext();
    if (callback == nullptr || context == nullptr)
      continue;
    // Saves the call in progress so that the callback can run on the same context. When this fails
    // there is nothing to restore, so PopState must not run.
    if (context->PushState() < 0)
      continue;
    if (context->Prepare(callback) >= 0)
      context->Execute();
    // Reached even when Prepare failed, because each successful PushState needs its PopState
    // before the interrupted script can go on.
    context->PopState();
  }
}

bool CASEventProviderProxy::RegisterScriptType(asIScriptEngine* engine, char const* name)
{
  if (engine == nullptr)
    return false;
  CNamespaceScope const scope(engine);
  return RegisterAs(engine, TypeName(name, "Event"), name != nullptr);
}

bool CASEventProviderProxy::RegisterAs(asIScriptEngine* engine, std::string const& name, bool derived)
{
  CASProxyBase::RegisterAs(engine, name, true);
  // Registered once, with the first event type: a second registration of the same funcdef fails an
  // assertion inside the library.
  bool registered = false;
  // The namespace set by RegisterScriptType. It is compared along with the name, so a CallbackFunc
  // in another namespace does not count as registered.
  char const* const scope = engine->GetDefaultNamespace();
  for (asUINT i = 0; i < engine->GetFuncdefCount() && !registered; ++i)
  {
    asITypeInfo const* const funcdef = engine->GetFuncdefByIndex(i);
    registered = funcdef != nullptr && std::strcmp(funcdef->GetName(), "CallbackFunc") == 0 &&
                 std::strcmp(funcdef->GetNamespace(), scope != nullptr ? scope : "") == 0;
  }
  // Must come before the two methods below, whose declarations use this type.
  if (!registered)
    engine->RegisterFuncdef("void CallbackFunc()");
  Method(engine, name, name + "& opAddAssign(CallbackFunc@ cb)", asMETHOD(CASEventProviderProxy, AddCallback));
  Method(engine, name, name + "& opSubAssign(CallbackFunc@ cb)", asMETHOD(CASEventProviderProxy, RemoveCallback));
  if (derived)
    Method(engine, name, "Event@ opImplCast()", asMETHOD(CASProxyBase, CastToSelf));
  return true;
}

// Kinds

int GetProxyKind(Runtime::IDynamicObject* object)
{
  using namespace DataModel::Objects;
  using AppEngine::QueryConstInterface;
  using AppEngine::QueryInterface;
  if (object == nullptr)
    return kProxyObject;
  Runtime::IDynamicObject const& readOnly = *object;
  // The first match wins, so the order matters: the writable interface is asked before the
  // read-only one, as an object that offers both would otherwise lose its assignments. An object
  // that is both a parameter and an event provider counts as a parameter.
  if (QueryInterface<ICaptureParam>(*object) != nullptr)
    return kProxyParam;
  if (QueryConstInterface<IConstCaptureParam>(readOnly) != nullptr)
    return kProxyConstParam;
  if (QueryInterface<ICaptureString>(*object) != nullptr)
    return kProxyString;
  if (QueryConstInterface<IConstCaptureString>(readOnly) != nullptr)
    return kProxyConstString;
  if (QueryInterface<ICaptureCurve>(*object) != nullptr)
    return kProxyCurve;
  if (QueryConstInterface<IConstCaptureCurve>(readOnly) != nullptr)
    return kProxyConstCurve;
  if (QueryInterface<ICaptureSurface>(*object) != nullptr)
    return kProxySurface;
  if (QueryConstInterface<IConstCaptureSurface>(readOnly) != nullptr)
    return kProxyConstSurface;
  if (QueryInterface<IConstAction>(*object) != nullptr)
    return kProxyAction;
  if (QueryInterface<DataModel::IConstCollection>(*object) != nullptr)
    return kProxyCollection;
  if (QueryInterface<Core::IEventProvider>(*object) != nullptr)
    return kProxyEvent;
  // An object without any of these interfaces still gets a proxy, one that only carries the
  // reference count.
  return kProxyObject;
}

char const* GetProxyTypeName(int kind)
{
  // The kind is used as the index, so the names must stand in the order of the kind values. They
  // are also the names under which the basic types are registered.
  static char const* const kNames[] = {"Object",       "Param",   "ConstParam", "String",
                                       "ConstString",  "Curve",   "ConstCurve", "Surface",
                                       "ConstSurface", "Action",  "Collection", "Event"};
  if (kind < 0 || kind > kProxyEvent)
    return kNames[0];
  return kNames[kind];
}

// The space a layout has to reserve for one proxy. Each kind must name the same class that
// ConstructProxy builds for it, or a proxy would run over its neighbour.
std::size_t GetProxySize(int kind)
{
  switch (kind)
  {
  case kProxyParam: return sizeof(CASCaptureParamProxy);
  case kProxyConstParam: return sizeof(CASConstCaptureParamProxy);
  case kProxyString: return sizeof(CASCaptureStringProxy);
  case kProxyConstString: return sizeof(CASConstCaptureStringProxy);
  case kProxyCurve: return sizeof(CASCaptureCurveProxy);
  case kProxyConstCurve: return sizeof(CASConstCaptureCurveProxy);
  case kProxySurface: return sizeof(CASCaptureSurfaceProxy);
  case kProxyConstSurface: return sizeof(CASConstCaptureSurfaceProxy);
  case kProxyAction: return sizeof(CASConstActionProxy);
  case kProxyCollection: return sizeof(CASCollectionProxy);
  case kProxyEvent: return sizeof(CASEventProviderProxy);
  default: return sizeof(CASProxyBase);
  }
}

// A null derivedName registers the basic type. Basic types have to be registered base first,
// Object before ConstParam and ConstParam before Param, as the casts name them.
bool RegisterProxyScriptType(int kind, asIScriptEngine* engine, char const* derivedName)
{
  switch (kind)
  {
  case kProxyParam: return CASCaptureParamProxy::RegisterScriptType(engine, derivedName);
  case kProxyConstParam: return CASConstCaptureParamProxy::RegisterScriptType(engine, derivedName);
  case kProxyString: return CASCaptureStringProxy::RegisterScriptType(engine, derivedName);
  case kProxyConstString: return CASConstCaptureStringProxy::RegisterScriptType(engine, derivedName);
  case kProxyCurve: return CASCaptureCurveProxy::RegisterScriptType(engine, derivedName);
  case kProxyConstCurve: return CASConstCaptureCurveProxy::RegisterScriptType(engine, derivedName);
  case kProxySurface: return CASCaptureSurfaceProxy::RegisterScriptType(engine, derivedName);
  case kProxyConstSurface: return CASConstCaptureSurfaceProxy::RegisterScriptType(engine, derivedName);
  case kProxyAction: return CASConstActionProxy::RegisterScriptType(engine, derivedName);
  // Without an element type the collection gets no index operator. A collection that scripts can
  // index is registered through CASCollectionProxy directly.
  case kProxyCollection: return CASCollectionProxy::RegisterScriptType(engine, derivedName, nullptr);
  case kProxyEvent: return CASEventProviderProxy::RegisterScriptType(engine, derivedName);
  default: return CASProxyBase::RegisterScriptType(engine, derivedName);
  }
}

// The address must lie in the block, suitably aligned, with GetProxySize(kind) bytes free. The
// kind comes from the caller and is not checked against the object: an object that lacks the
// interface, or a null object, gives a detached proxy. Kind kProxyParam with an object that offers
// only the read-only parameter therefore raises on reading too. The last three arguments matter
// for collections alone.
CASProxyBase* ConstructProxy(int kind, void* address, CASProxyBlock* block, Runtime::IDynamicObject* object,
                             std::size_t elementSize, Core::ICommand* beginUpdate, Core::ICommand* endUpdate)
{
  using namespace DataModel::Objects;
  using AppEngine::QueryConstInterface;
  using AppEngine::QueryInterface;
  Runtime::IDynamicObject const* const readOnly = object;
  switch (kind)
  {
  case kProxyParam:
    return new (address) CASCaptureParamProxy(block, object ? QueryInterface<ICaptureParam>(*object) : nullptr);
  case kProxyConstParam:
    return new (address)
        CASConstCaptureParamProxy(block, readOnly ? QueryConstInterface<IConstCaptureParam>(*readOnly) : nullptr);
  case kProxyString:
    return new (address) CASCaptureStringProxy(block, object ? QueryInterface<ICaptureString>(*object) : nullptr);
  case kProxyConstString:
    return new (address) CASConstCaptureStringProxy(
        block, readOnly ? QueryConstInterface<IConstCaptureString>(*readOnly) : nullptr);
  case kProxyCurve:
    return new (address) CASCaptureCurveProxy(block, object ? QueryInterface<ICaptureCurve>(*object) : nullptr);
  case kProxyConstCurve:
    return new (address)
        CASConstCaptureCurveProxy(block, readOnly ? QueryConstInterface<IConstCaptureCurve>(*readOnly) : nullptr);
  case kProxySurface:
    return new (address)
        CASCaptureSurfaceProxy(block, object ? QueryInterface<ICaptureSurface>(*object) : nullptr);
  case kProxyConstSurface:
    return new (address) CASConstCaptureSurfaceProxy(
        block, readOnly ? QueryConstInterface<IConstCaptureSurface>(*readOnly) : nullptr);
  case kProxyAction:
    return new (address) CASConstActionProxy(block, object ? QueryInterface<IConstAction>(*object) : nullptr);
  case kProxyCollection:
    return new (address)
        CASCollectionProxy(block, object ? QueryInterface<DataModel::IConstCollection>(*object) : nullptr,
                           elementSize, beginUpdate, endUpdate);
  case kProxyEvent:
    return new (address)
        CASEventProviderProxy(block, object ? QueryInterface<Core::IEventProvider>(*object) : nullptr);
  default: return new (address) CASProxyBase(block);
  }
}

} // namespace AppEngineAngelScript
} // namespace Corvel
