// The formula elements of a MODEL section: FORMULA_PARAM, FORMULA_CURVE and FORMULA_SURFACE, and the
// recording of a formula's input names for the pre-parse pass.

#include <memory>
#include <string>

#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/TConnectCommand.h"
#include "Corvel/AppEngine/TParametrizedCaptureObject.h"
#include "Corvel/Containers/IConstValueIterator.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"
#include "Corvel/SkinEngine/Formula/ParseFormula.h"

namespace Corvel
{
namespace AppEngine
{

namespace Objects = DataModel::Objects;

namespace
{

// The fallback applies only when the attribute is missing. One given as "" is returned as it is.
char const* FormulaAttribute(Containers::IConstNamedAttributes const& attributes, char const* name,
                             char const* fallback)
{
  char const* const value = attributes.GetValue(name);
  return value != nullptr ? value : fallback;
}

// Every name of a names iterator (deleted here), in its order.
template <class TVisit>
void ForEachInputName(Containers::IConstValueIterator<char const*>* names, TVisit visit)
{
  // A null iterator is taken as a formula without inputs of that kind.
  if (names == nullptr)
    return;
  for (names->First(); !names->IsDone(); names->Next())
  {
    char const* const name = names->GetValue();
    if (name != nullptr && name[0] != '\0')
      visit(name);
  }
  // The iterator is released only after the last visit, since the names passed to visit come from
  // it.
  delete names;
}

// The compilations of the three formula elements.
Math::TIParametrizedFunction<Math::IConstant>* CompileFormula(Containers::IConstNamedAttributes const& attributes,
                                                             Math::IConstant const*)
{
  // The unnamed second parameter is a tag. Its type picks the overload, and callers pass a typed
  // null pointer that is not read.
  return Math::ParseParametrizedConstantFormula(attributes.GetValue("formula"));
}

// A curve formula has one free variable, called x unless the variable attribute renames it. With
// variable="t" the formula is written in terms of t.
Math::TIParametrizedFunction<Math::IFunction>* CompileFormula(Containers::IConstNamedAttributes const& attributes,
                                                             Math::IFunction const*)
{
  return Math::ParseParametrizedFunctionFormula(attributes.GetValue("formula"),
                                                FormulaAttribute(attributes, "variable", "x"));
}

// A surface formula has two free variables, x and y by default, and each can be renamed without
// the other.
Math::TIParametrizedFunction<Math::IBinaryFunction>* CompileFormula(
    Containers::IConstNamedAttributes const& attributes, Math::IBinaryFunction const*)
{
  return Math::ParseParametrizedBinaryFunctionFormula(attributes.GetValue("formula"),
                                                      FormulaAttribute(attributes, "x_variable", "x"),
                                                      FormulaAttribute(attributes, "y_variable", "y"));
}

// The description of each formula object, read from the element.
bool ParseFormulaInfo(CSkinModelFactory& factory, Objects::CFormulaParam& object,
                      Containers::IConstNamedAttributes const& attributes)
{
  return ParseParamInfo(factory, object.GetParamInfo(), attributes, nullptr);
}

// A curve describes two axes in one element, told apart by attribute prefixes: "x_" for the
// argument and "y_" for the value.
bool ParseFormulaInfo(CSkinModelFactory& factory, Objects::CFormulaCurve& object,
                      Containers::IConstNamedAttributes const& attributes)
{
  Objects::CCurveInfo& info = object.GetCurveInfo();
  bool result = ParseParamInfo(factory, info.GetXParamInfo(), attributes, "x_");
  // The parse call comes before && result so that the y axis is read even if the x axis failed;
  // one bad axis does not hide problems in the other.
  result = ParseParamInfo(factory, info.GetYParamInfo(), attributes, "y_") && result;
  return result;
}

// Works as for curves, with a third axis under the prefix "z_" for the value. All three axes are
// parsed whatever the earlier results were.
bool ParseFormulaInfo(CSkinModelFactory& factory, Objects::CFormulaSurface& object,
                      Containers::IConstNamedAttributes const& attributes)
{
  Objects::CSurfaceInfo& info = object.GetSurfaceInfo();
  bool result = ParseParamInfo(factory, info.GetXParamInfo(), attributes, "x_");
  result = ParseParamInfo(factory, info.GetYParamInfo(), attributes, "y_") && result;
  result = ParseParamInfo(factory, info.GetZParamInfo(), attributes, "z_") && result;
  return result;
}

// These three overloads let BuildFormulaObject register an object without knowing its kind; the
// object's type selects the matching method of the model.
bool RegisterFormulaObject(ISkinModel& model, char const* id, Objects::CFormulaParam* object,
                           ISkinModelExposure* filter)
{
  return model.AddConstParamWrapper(id, object, filter, 1);
}

bool RegisterFormulaObject(ISkinModel& model, char const* id, Objects::CFormulaCurve* object,
                           ISkinModelExposure* filter)
{
  return model.AddConstCurveWrapper(id, object, filter, 1);
}

bool RegisterFormulaObject(ISkinModel& model, char const* id, Objects::CFormulaSurface* object,
                           ISkinModelExposure* filter)
{
  return model.AddConstSurfaceWrapper(id, object, filter, 1);
}

// One connect command per input name and kind, binding it to the object of the same identifier.
template <class TObject, class TInput>
void QueueInputs(CSkinModelFactory& factory, TObject* object, Containers::IConstValueIterator<char const*>* names,
                 void (TObject::*connect)(char const*, TInput&))
{
  // The connect member's signature fixes TInput, so each call queues lookups for one kind of
  // input. The commands keep the object's address and resolve the names when they are run.
  ForEachInputName(names, [&](char const* name) {
    factory.AddLinkCommand(new TConnectByRefWithIdCommand<TObject, TInput>(factory.GetObjectsDictionary(), object,
                                                                            connect, name, nullptr));
  });
}

// The steps every formula element follows; TObject is the formula object of the element.
template <class TObject>
bool BuildFormulaObject(CSkinModelFactory& factory, Containers::IConstNamedAttributes const& attributes,
                        char const* kind)
{
  // Order of the work: check the id, compile, ask the filter, create and describe, register, mark,
  // and last queue the inputs. A failure before registration leaves nothing behind in the model.
  typedef typename TObject::Formula Formula;
  char const* const id = attributes.GetValue("id");
  if (id == nullptr || id[0] == '\0')
  {
    factory.AddMessage(0, (std::string("Cannot create ") + kind + ", id field is empty.").c_str());
    return false;
  }
  // Compiled before the filter is asked: an invalid formula is reported even when nothing refers to it.
  std::unique_ptr<Formula> formula(
      CompileFormula(attributes, static_cast<typename TObject::FunctionType const*>(nullptr)));
  if (!formula)
  {
    factory.AddMessage(0, (std::string("Cannot create ") + kind + ", invalid formula.").c_str());
    return false;
  }
  ISkinModelExposure* const referenced = factory.GetReferencedNames();
  ISkinModel* const model = factory.GetDefaultModel();
  // A valid formula that nothing refers to is dropped here with success, and the smart pointer
  // frees it.
  if (referenced == nullptr || model == nullptr || !referenced->HasName(id))
    return true;

  // The object takes over the compiled formula, so the local pointer is empty from here on.
  TObject* const object = new TObject(formula.release());
  // A faulty description does not stop the build. The outcome is kept and returned at the end,
  // after the object has been registered and linked.
  const bool parsed = ParseFormulaInfo(factory, *object, attributes);
  // Leaving here when registration fails keeps the id out of the persistent and exposed names and
  // queues no link command for the object.
  if (!RegisterFormulaObject(*model, id, object, referenced))
    return false;
  if (Containers::AttributeEquals(attributes, "persistent", "true"))
    factory.AddPersistentName(id);
  if (Containers::AttributeEquals(attributes, "exposed", "true") && factory.GetExposedNames() != nullptr)
    factory.GetExposedNames()->AddName(id);
  // Read back from the object, because the local formula pointer was emptied by release().
  Formula const& compiled = object->GetFormula();
  QueueInputs(factory, object, compiled.GetConstantParameterNames(), &TObject::ConnectParam);
  QueueInputs(factory, object, compiled.GetFunctionParameterNames(), &TObject::ConnectCurve);
  QueueInputs(factory, object, compiled.GetBinaryFunctionParameterNames(), &TObject::ConnectSurface);
  return parsed;
}

} // namespace

// The three start handlers differ only in the object type, which settles the compiler, description
// and registration used, and in the word that appears in error messages.
bool CSkinModelFactory::OnFormulaParamStart(Containers::IConstNamedAttributes const& attributes)
{
  return BuildFormulaObject<Objects::CFormulaParam>(*this, attributes, "param");
}

bool CSkinModelFactory::OnFormulaCurveStart(Containers::IConstNamedAttributes const& attributes)
{
  return BuildFormulaObject<Objects::CFormulaCurve>(*this, attributes, "curve");
}

bool CSkinModelFactory::OnFormulaSurfaceStart(Containers::IConstNamedAttributes const& attributes)
{
  return BuildFormulaObject<Objects::CFormulaSurface>(*this, attributes, "surface");
}

// Adds a formula's input names to the referenced names. BuildFormulaObject and the other start
// handlers later ask that list whether an object is needed, so an input missing from it could be
// skipped when its own element is read.
template <class TFunction>
bool CSkinModelFactory::RecordFormulaInputs(char const* id, Math::TIParametrizedFunction<TFunction> const* formula)
{
  // A null formula means that compilation failed. It is reported here under the element's id and
  // fails the step.
  if (formula == nullptr)
  {
    AddMessage(0, (std::string(id != nullptr ? id : "") + ": cannot create object (invalid formula)").c_str());
    return false;
  }
  // Without a list of referenced names there is nowhere to record, which is not an error.
  if (mReferencedNames == nullptr)
    return true;
  auto const record = [this](char const* name) { mReferencedNames->AddName(name); };
  ForEachInputName(formula->GetConstantParameterNames(), record);
  ForEachInputName(formula->GetFunctionParameterNames(), record);
  ForEachInputName(formula->GetBinaryFunctionParameterNames(), record);
  return true;
}

// The template's body is defined in a source file, so these explicit instantiations provide the
// three versions to callers in other source files. A new kind of formula needs its own line here.
template bool CSkinModelFactory::RecordFormulaInputs<Math::IConstant>(
    char const*, Math::TIParametrizedFunction<Math::IConstant> const*);
template bool CSkinModelFactory::RecordFormulaInputs<Math::IFunction>(
    char const*, Math::TIParametrizedFunction<Math::IFunction> const*);
template bool CSkinModelFactory::RecordFormulaInputs<Math::IBinaryFunction>(
    char const*, Math::TIParametrizedFunction<Math::IBinaryFunction> const*);

// ---- pre-parse pass ----------------------------------------------------------------------------------

namespace
{

// The pre-parse steps of a formula element: records the inputs (an invalid formula fails the pass).
template <class TFunction>
bool PreParseFormula(CSkinModelFactory& factory, Containers::IConstNamedAttributes const& attributes)
{
  // A missing id is passed over without a message in this pass; BuildFormulaObject reports it when
  // the element is read in full.
  char const* const id = attributes.GetValue("id");
  if (id == nullptr || id[0] == '\0')
    return true;
  // This compilation serves only to learn the input names. The result is freed on return, and
  // BuildFormulaObject compiles the formula again.
  std::unique_ptr<Math::TIParametrizedFunction<TFunction>> formula(
      CompileFormula(attributes, static_cast<TFunction const*>(nullptr)));
  // Passes a null pointer on when compilation failed, leaving the message to RecordFormulaInputs.
  return factory.RecordFormulaInputs(id, formula.get());
}

} // namespace

// The inputs are recorded even if nothing refers to the formula itself, as the referenced names
// are not consulted in this pass.
bool CSkinModelFactory::OnFormulaParamPreParse(Containers::IConstNamedAttributes const& attributes)
{
  const bool result = PreParseFormula<Math::IConstant>(*this, attributes);
  // Runs whatever the formula's result was, so an invalid formula does not keep the element from
  // this step; the result is returned afterwards.
  RecordMarkedId(attributes);
  return result;
}

// Same steps as for a param, but compiled as a function, so the curve's own variable is told to
// the parser by name.
bool CSkinModelFactory::OnFormulaCurvePreParse(Containers::IConstNamedAttributes const& attributes)
{
  const bool result = PreParseFormula<Math::IFunction>(*this, attributes);
  RecordMarkedId(attributes);
  return result;
}

// Compiled with both variable names, so the x_variable and y_variable attributes have the same
// effect here as in the later build.
bool CSkinModelFactory::OnFormulaSurfacePreParse(Containers::IConstNamedAttributes const& attributes)
{
  const bool result = PreParseFormula<Math::IBinaryFunction>(*this, attributes);
  RecordMarkedId(attributes);
  return result;
}

} // namespace AppEngine
} // namespace Corvel
