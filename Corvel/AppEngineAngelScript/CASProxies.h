#pragma once
// Script proxies of model objects. A proxy holds pointers to one interface of a model object and implements
// the operators of its script type (a reference type in the script namespace "Cv") by calling it. Proxies
// are constructed in place inside a CASProxyBlock; a script handle to any proxy counts as a reference to the
// whole block. Detaching a proxy makes it forget its model object: any later use raises the script
// exception "Dead object access" and changes nothing.
//
// Single-threaded: proxies, blocks and their counts are used on the thread that runs the skin's scripts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <angelscript.h>

#include "Corvel/AppEngine/ICollection.h"
#include "Corvel/Core/IEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/Math/IBinaryFunction.h"
#include "Corvel/Math/IFunction.h"
#include "Corvel/Runtime/IDynamicObject.h"

namespace Corvel {
namespace DataModel {
namespace Objects {
class IConstAction;
}
} // namespace DataModel

namespace AppEngineAngelScript {

enum EProxyKind
{
  kProxyObject = 0,
  kProxyParam = 1,
  kProxyConstParam = 2,
  kProxyString = 3,
  kProxyConstString = 4,
  kProxyCurve = 5,
  kProxyConstCurve = 6,
  kProxySurface = 7,
  kProxyConstSurface = 8,
  kProxyAction = 9,
  kProxyCollection = 10,
  kProxyEvent = 11
};

class CASProxyBase;

// The shared holder of proxies: raw memory laid out by the script model, the proxies constructed in it and
// one reference count for all of them.
class CASProxyBlock
{
public:
  // A block of size bytes (no memory when 0) with one reference, the creator's.
  explicit CASProxyBlock(std::size_t size);

  // The address at offset, or null when there is no memory or offset lies outside it.
  void* GetAddress(std::size_t offset) const;
  std::size_t GetSize() const { return mSize; }
  void MarkBound() { mBound = true; }
  bool IsBound() const { return mBound; }
  void AddRef() { ++mReferences; }
  // At 0 the proxies are detached and destroyed in place and the block is deleted.
  void Release();
  void DetachAll();
  // The proxy constructed at offset, or null.
  CASProxyBase* FindProxy(std::size_t offset) const;
  std::vector<CASProxyBase*> const& GetProxies() const { return mProxies; }
  int32_t GetReferenceCount() const { return mReferences; }

private:
  friend class CASProxyBase;
  ~CASProxyBlock();
  CASProxyBlock(CASProxyBlock const&) = delete;
  CASProxyBlock& operator=(CASProxyBlock const&) = delete;

  std::vector<CASProxyBase*> mProxies;
  int32_t mReferences;
  unsigned char* mMemory;
  std::size_t mSize;
  bool mBound;
};

// Script type "Object": reference counting only; the common target of the implicit casts.
class CASProxyBase
{
public:
  explicit CASProxyBase(CASProxyBlock* block);
  virtual void Detach() {}
  virtual ~CASProxyBase() {}

  int32_t GetKind() const { return mKind; }
  CASProxyBlock* GetBlock() const { return mBlock; }

  // Script behaviours.
  void AddRef() { mBlock->AddRef(); }
  void Release() { mBlock->Release(); }
  // The same object, one more reference.
  CASProxyBase* CastToSelf();

  // Registers the type under name (its own name when null) in "Cv"; derived adds the casts to the
  // ancestors. False without an engine.
  static bool RegisterScriptType(AngelScript::asIScriptEngine* engine, char const* name = nullptr);
  static bool RegisterAs(AngelScript::asIScriptEngine* engine, std::string const& name, bool derived);

protected:
  // Raises "Dead object access" on the active script context.
  static void RaiseDead();
  static void Raise(char const* text);

  int32_t mKind;
  CASProxyBlock* mBlock;
};

class CASConstCaptureParamProxy : public CASProxyBase
{
public:
  CASConstCaptureParamProxy(CASProxyBlock* block, Core::TIConstValue<double> const* value);
  void Detach() override;
  static bool RegisterScriptType(AngelScript::asIScriptEngine* engine, char const* name = nullptr);
  static bool RegisterAs(AngelScript::asIScriptEngine* engine, std::string const& name, bool derived);

  double Value() const;
  double Add(double x) const { return Value() + x; }
  double Sub(double x) const { return Value() - x; }
  double Mul(double x) const { return Value() * x; }
  double Div(double x) const { return Value() / x; }

protected:
  Core::TIConstValue<double> const* mValue;
};

class CASCaptureParamProxy : public CASConstCaptureParamProxy
{
public:
  CASCaptureParamProxy(CASProxyBlock* block, Core::TIValue<double>* value);
  void Detach() override;
  static bool RegisterScriptType(AngelScript::asIScriptEngine* engine, char const* name = nullptr);
  static bool RegisterAs(AngelScript::asIScriptEngine* engine, std::string const& name, bool derived);

  CASCaptureParamProxy& Assign(double x);
  CASCaptureParamProxy& AssignBool(bool x);
  CASCaptureParamProxy& PostInc();
  CASCaptureParamProxy& PostDec();
  CASCaptureParamProxy& AddAssign(double x);
  CASCaptureParamProxy& SubAssign(double x);
  CASCaptureParamProxy& MulAssign(double x);
  CASCaptureParamProxy& DivAssign(double x);

private:
  // Sets the value computed from the current one.
  template <class F>
  CASCaptureParamProxy& Change(F f);
  Core::TIValue<double>* mWritable;
};

class CASConstCaptureStringProxy : public CASProxyBase
{
public:
  CASConstCaptureStringProxy(CASProxyBlock* block, Core::TIConstValue<char const*> const* value);
  void Detach() override;
  static bool RegisterScriptType(AngelScript::asIScriptEngine* engine, char const* name = nullptr);
  static bool RegisterAs(AngelScript::asIScriptEngine* engine, std::string const& name, bool derived);

  std::string Text() const;
  std::string AddProxy(CASConstCaptureStringProxy const* other) const;
  std::string AddText(std::string const& text) const;
  // Whether the proxy is attached; the text is empty when it is not.
  bool Read(std::string& text) const;

protected:
  Core::TIConstValue<char const*> const* mValue;
};

class CASCaptureStringProxy : public CASConstCaptureStringProxy
{
public:
  CASCaptureStringProxy(CASProxyBlock* block, Core::TIValue<char const*>* value);
  void Detach() override;
  static bool RegisterScriptType(AngelScript::asIScriptEngine* engine, char const* name = nullptr);
  static bool RegisterAs(AngelScript::asIScriptEngine* engine, std::string const& name, bool derived);

  CASCaptureStringProxy& AssignText(std::string const& text);
  CASCaptureStringProxy& AssignProxy(CASConstCaptureStringProxy const* other);
  CASCaptureStringProxy& AddAssignProxy(CASConstCaptureStringProxy const* other);
  CASCaptureStringProxy& AddAssignText(std::string const& text);

private:
  Core::TIValue<char const*>* mWritable;
};

class CASConstCaptureCurveProxy : public CASProxyBase
{
public:
  CASConstCaptureCurveProxy(CASProxyBlock* block, Core::TIConstValue<Math::IFunction const&> const* value);
  void Detach() override;
  static bool RegisterScriptType(AngelScript::asIScriptEngine* engine, char const* name = nullptr);
  static bool RegisterAs(AngelScript::asIScriptEngine* engine, std::string const& name, bool derived);

  double Call(double x) const;
  Core::TIConstValue<Math::IFunction const&> const* GetValueView() const { return mValue; }

protected:
  Core::TIConstValue<Math::IFunction const&> const* mValue;
};

class CASCaptureCurveProxy : public CASConstCaptureCurveProxy
{
public:
  CASCaptureCurveProxy(CASProxyBlock* block, Core::TIValue<Math::IFunction const&>* value);
  void Detach() override;
  static bool RegisterScriptType(AngelScript::asIScriptEngine* engine, char const* name = nullptr);
  static bool RegisterAs(AngelScript::asIScriptEngine* engine, std::string const& name, bool derived);

  CASCaptureCurveProxy& Assign(CASConstCaptureCurveProxy const* other);

private:
  Core::TIValue<Math::IFunction const&>* mWritable;
};

class CASConstCaptureSurfaceProxy : public CASProxyBase
{
public:
  CASConstCaptureSurfaceProxy(CASProxyBlock* block,
                              Core::TIConstValue<Math::IBinaryFunction const&> const* value);
  void Detach() override;
  static bool RegisterScriptType(AngelScript::asIScriptEngine* engine, char const* name = nullptr);
  static bool RegisterAs(AngelScript::asIScriptEngine* engine, std::string const& name, bool derived);

  double Call(double x, double y) const;
  Core::TIConstValue<Math::IBinaryFunction const&> const* GetValueView() const { return mValue; }

protected:
  Core::TIConstValue<Math::IBinaryFunction const&> const* mValue;
};

class CASCaptureSurfaceProxy : public CASConstCaptureSurfaceProxy
{
public:
  CASCaptureSurfaceProxy(CASProxyBlock* block, Core::TIValue<Math::IBinaryFunction const&>* value);
  void Detach() override;
  static bool RegisterScriptType(AngelScript::asIScriptEngine* engine, char const* name = nullptr);
  static bool RegisterAs(AngelScript::asIScriptEngine* engine, std::string const& name, bool derived);

  CASCaptureSurfaceProxy& Assign(CASConstCaptureSurfaceProxy const* other);

private:
  Core::TIValue<Math::IBinaryFunction const&>* mWritable;
};

class CASConstActionProxy : public CASProxyBase
{
public:
  CASConstActionProxy(CASProxyBlock* block, DataModel::Objects::IConstAction* action);
  void Detach() override;
  static bool RegisterScriptType(AngelScript::asIScriptEngine* engine, char const* name = nullptr);
  static bool RegisterAs(AngelScript::asIScriptEngine* engine, std::string const& name, bool derived);

  // Runs the action whether or not it is enabled.
  void Call();

private:
  DataModel::Objects::IConstAction* mAction;
};

class CASCollectionProxy : public CASProxyBase
{
public:
  // Subscribes to the collection's count-changing and items-changed events (when collection is not null).
  CASCollectionProxy(CASProxyBlock* block, DataModel::IConstCollection* collection, std::size_t elementSize,
                     Core::ICommand* beginUpdate, Core::ICommand* endUpdate);
  void Detach() override;
  ~CASCollectionProxy() override;
  // Registers name with the indexing operators for elementType (none when null or empty).
  static bool RegisterScriptType(AngelScript::asIScriptEngine* engine, char const* name, char const* elementType);

  DataModel::IConstCollection* GetCollection() const { return mCollection; }
  std::size_t GetElementSize() const { return mElementSize; }
  int GetCount() const { return static_cast<int>(mElements.size()); }
  // Element blocks from count on are detached and released; new slots get fresh unbound blocks.
  void SetCount(int count);
  CASProxyBlock* GetElement(int index) const { return mElements[static_cast<std::size_t>(index)]; }

  void* Index(unsigned index);
  void OnCountChanging(int newCount);
  void OnCountChanged();

private:
  void Unsubscribe();

  DataModel::IConstCollection* mCollection;
  std::size_t mElementSize;
  std::vector<CASProxyBlock*> mElements;
  Core::ICommand* mBeginUpdate;
  Core::ICommand* mEndUpdate;
  Core::TArgCommand<CASCollectionProxy, int> mCountChanging;
  Core::TCommand<CASCollectionProxy> mCountChanged;
};

class CASEventProviderProxy : public CASProxyBase
{
public:
  CASEventProviderProxy(CASProxyBlock* block, Core::IEventProvider* provider);
  void Detach() override;
  ~CASEventProviderProxy() override;
  static bool RegisterScriptType(AngelScript::asIScriptEngine* engine, char const* name = nullptr);
  static bool RegisterAs(AngelScript::asIScriptEngine* engine, std::string const& name, bool derived);

  CASEventProviderProxy& AddCallback(AngelScript::asIScriptFunction* callback);
  CASEventProviderProxy& RemoveCallback(AngelScript::asIScriptFunction* callback);
  void OnEvent();
  std::size_t GetCallbackCount() const { return mCallbacks.size(); }

private:
  Core::IEventProvider* mProvider;
  Core::TCommand<CASEventProviderProxy> mOnEvent;
  std::vector<AngelScript::asIScriptFunction*> mCallbacks;
};

// The proxy kind of a model object (0 when null or of no proxied kind).
int GetProxyKind(Runtime::IDynamicObject* object);
// The script type of a kind: "Object" for 0 and for unknown numbers.
char const* GetProxyTypeName(int kind);
// The size of a kind's proxy class: that of CASProxyBase for 0 and for unknown numbers.
std::size_t GetProxySize(int kind);
// Registers the script type of kind under derivedName (its own name when null); not for collections.
bool RegisterProxyScriptType(int kind, AngelScript::asIScriptEngine* engine, char const* derivedName);
// Constructs the proxy of kind at address inside block, bound to object's interface of that kind (bound to
// nothing when object is null or lacks it). Collections take elementSize and the update commands.
CASProxyBase* ConstructProxy(int kind, void* address, CASProxyBlock* block, Runtime::IDynamicObject* object,
                             std::size_t elementSize, Core::ICommand* beginUpdate, Core::ICommand* endUpdate);

} // namespace AppEngineAngelScript
} // namespace Corvel
