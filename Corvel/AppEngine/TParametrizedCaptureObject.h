#pragma once
// TParametrizedCaptureObject<TFunction, TObject, TWrapper>: a read-only model object whose value is a
// compiled formula over other model objects (FORMULA_PARAM, FORMULA_CURVE, FORMULA_SURFACE and the
// condition of ACTION_TRIGGER). Every input name of the formula is bound, by the connect commands of
// "Linking objects...", to the model object of that identifier: a parameter input to a read-only parameter,
// a curve input to a read-only curve, a surface input to a read-only surface. The object follows its inputs:
// a value change is put into the formula and announced as a change of the object's own value (nothing is
// evaluated then), and the edit gestures of the inputs are merged into one gesture of the object, which
// begins with the first input that begins and ends with the last that ends.
//
// TObject is the read-only object built over the formula's root function (which the formula keeps);
// TWrapper adds IDisconnect, through which the model unbinds the inputs before it destroys the object.
// No locks: the object notifies on the thread its inputs notify on.

#include <boost/unordered_map.hpp>

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/CoreUtilities/CCharStringHash.h"
#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CCaptureSurface.h"
#include "Corvel/DataModel/Objects/CConstantToCaptureParamAdapter.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/SkinEngine/Formula/TIParametrizedFunction.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

template <class TFunction, class TObject, class TWrapper>
class TParametrizedCaptureObject : public TObject, public virtual TWrapper
{
public:
  typedef TFunction FunctionType;
  typedef Math::TIParametrizedFunction<TFunction> Formula;

  // One bound input: listens to the input's gesture and value events.
  template <class TInput>
  class THandler
  {
  public:
    // Registers the listeners, then puts the input's current value into the formula (announced when the
    // formula has an input of that name and kind).
    THandler(char const* name, TParametrizedCaptureObject* owner, TInput* input)
        : mOwner(owner),
          mName(name),
          mInput(input),
          mBeginCaptureListener(this, &THandler::OnBeginCapture),
          mEndCaptureListener(this, &THandler::OnEndCapture),
          mValueChangedListener(this, &THandler::OnValueChanged)
    {
      mInput->GetBeginCaptureEvent().AddListener(&mBeginCaptureListener);
      mInput->GetEndCaptureEvent().AddListener(&mEndCaptureListener);
      mInput->GetValueChangedEvent().AddListener(&mValueChangedListener);
      OnValueChanged();
    }
    ~THandler()
    {
      mInput->GetBeginCaptureEvent().RemoveAllListenersOf(&mBeginCaptureListener);
      mInput->GetEndCaptureEvent().RemoveAllListenersOf(&mEndCaptureListener);
      mInput->GetValueChangedEvent().RemoveAllListenersOf(&mValueChangedListener);
    }
    THandler(THandler const&) = delete;
    THandler& operator=(THandler const&) = delete;

    char const* GetName() const { return mName.GetText(); }

    void OnBeginCapture() { mOwner->InputBeganCapture(); }
    void OnEndCapture() { mOwner->InputEndedCapture(); }
    void OnValueChanged()
    {
      if (mOwner->mFormula->SetParameter(mName.GetText(), mInput->GetValue()))
        mOwner->mValueChangedEvent.Notify();
    }

  private:
    TParametrizedCaptureObject* mOwner;
    Core::CCharString mName;
    TInput* mInput;
    Core::TCommand<THandler> mBeginCaptureListener;
    Core::TCommand<THandler> mEndCaptureListener;
    Core::TCommand<THandler> mValueChangedListener;
  };

  // Takes formula (not null), whose root function the object shows.
  explicit TParametrizedCaptureObject(Formula* formula)
      : TObject(formula->GetFunction(), 0), mFormula(formula), mCaptureCount(0)
  {
  }
  // Unbinds every input, then deletes the formula.
  ~TParametrizedCaptureObject() override
  {
    Disconnect();
    delete mFormula;
  }
  TParametrizedCaptureObject(TParametrizedCaptureObject const&) = delete;
  TParametrizedCaptureObject& operator=(TParametrizedCaptureObject const&) = delete;

  // Bind the input of that name to an object, replacing an earlier binding of the name.
  void ConnectParam(char const* name, IConstCaptureParam& input) { Bind(mParamHandlers, name, input); }
  void ConnectCurve(char const* name, IConstCaptureCurve& input) { Bind(mCurveHandlers, name, input); }
  void ConnectSurface(char const* name, IConstCaptureSurface& input) { Bind(mSurfaceHandlers, name, input); }

  // Unbinds every input without any notification; the formula keeps the last values it received.
  void Disconnect() override
  {
    mCaptureCount = 0;
    Clear(mParamHandlers);
    Clear(mCurveHandlers);
    Clear(mSurfaceHandlers);
  }

  // True while at least one bound input is in an edit gesture.
  bool IsCaptured() const override { return mCaptureCount > 0; }

  Formula const& GetFormula() const { return *mFormula; }
  int GetBoundInputsCount() const
  {
    return static_cast<int>(mParamHandlers.size() + mCurveHandlers.size() + mSurfaceHandlers.size());
  }

private:
  template <class TInput>
  using HandlerMap = boost::unordered_map<char const*, THandler<TInput>*, CoreUtilities::CCharHash,
                                          CoreUtilities::CCharEquals>;

  template <class TInput>
  void Bind(HandlerMap<TInput>& handlers, char const* name, TInput& input)
  {
    if (name == nullptr || name[0] == '\0')
      return;
    auto const found = handlers.find(name);
    if (found != handlers.end())
    {
      THandler<TInput>* const previous = found->second;
      handlers.erase(found);
      delete previous;
    }
    THandler<TInput>* const handler = new THandler<TInput>(name, this, &input);
    handlers.emplace(handler->GetName(), handler);
  }

  template <class TInput>
  static void Clear(HandlerMap<TInput>& handlers)
  {
    HandlerMap<TInput> doomed;
    doomed.swap(handlers);
    for (auto& entry : doomed)
      delete entry.second;
  }

  void InputBeganCapture()
  {
    if (mCaptureCount++ == 0)
      this->mBeginCaptureEvent.Notify();
  }
  // An input bound in the middle of its gesture ends a gesture that was never counted.
  void InputEndedCapture()
  {
    if (mCaptureCount == 0)
      return;
    if (--mCaptureCount == 0)
      this->mEndCaptureEvent.Notify();
  }

  Formula* mFormula;
  HandlerMap<IConstCaptureParam> mParamHandlers;
  HandlerMap<IConstCaptureCurve> mCurveHandlers;
  HandlerMap<IConstCaptureSurface> mSurfaceHandlers;
  unsigned mCaptureCount;
};

// The formula objects of the MODEL section.
typedef TParametrizedCaptureObject<Math::IConstant, CConstantToCaptureParamAdapter,
                                   TIConstCaptureObjectWrapper<double, IConstParamInfo>>
    CFormulaParam;
typedef TParametrizedCaptureObject<Math::IFunction, CConstCaptureCurve,
                                   TIConstCaptureObjectWrapper<Math::IFunction const&, IConstCurveInfo>>
    CFormulaCurve;
typedef TParametrizedCaptureObject<Math::IBinaryFunction, CConstCaptureSurface,
                                   TIConstCaptureObjectWrapper<Math::IBinaryFunction const&, IConstSurfaceInfo>>
    CFormulaSurface;

extern template class TParametrizedCaptureObject<Math::IConstant, CConstantToCaptureParamAdapter,
                                                 TIConstCaptureObjectWrapper<double, IConstParamInfo>>;
extern template class TParametrizedCaptureObject<Math::IFunction, CConstCaptureCurve,
                                                 TIConstCaptureObjectWrapper<Math::IFunction const&, IConstCurveInfo>>;
extern template class TParametrizedCaptureObject<
    Math::IBinaryFunction, CConstCaptureSurface,
    TIConstCaptureObjectWrapper<Math::IBinaryFunction const&, IConstSurfaceInfo>>;

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
