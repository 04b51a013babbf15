// The 3-D elements: VIEW_3D creates an OpenGL viewer over a new scene, and the 3-D objects nested in it
// (curves, colour surface, grid, script-drawn object) join the scene of the innermost open viewer or object.
// The viewer's ratios and view, and some object values, are published under "<id>.<property>".

#include <string>

#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/SkinUI/C3DGLScriptObject.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"
#include "Corvel/CoreUtilities/TDestroyAdapter.h"
#include "Corvel/DataModel/Bindings/Elements/ObjectStateBindings.h"
#include "Corvel/DataModel/Bindings/Elements/ViewElementBindings.h"
#include "Corvel/GUI/OpenGL/C3DCompositeObject.h"
#include "Corvel/GUI/OpenGL/C3DGrid.h"
#include "Corvel/GUI/OpenGL/C3DXYZCurves.h"
#include "Corvel/GUI/OpenGL/CGUI3DObjectViewer.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"

namespace Corvel {
namespace AppEngine {

namespace CSkinUIElementsHandler3DElementsUnit {
namespace {

using Containers::IConstNamedAttributes;
using DataModel::GUIWidgets::C3DXYZCurves;

// The most positions a 3-D curve is drawn with; larger counts are refused.
int const kMaxPositionsCount = 1048576;

// 3-D curves whose positions count, from the element or from a link, is bounded: a count above the limit
// is reported to the log as a warning and the previous count stays.
class CBounded3DCurves : public C3DXYZCurves
{
public:
  // The one capture curve is passed for both axes, so X and Y start on the same source until they
  // are connected separately. A null id becomes an empty string, because std::string must not be
  // built from a null pointer.
  CBounded3DCurves(DataModel::Objects::IConstCaptureCurve* curve, Core::IMessageLog* log, char const* id)
      : C3DXYZCurves(curve, curve), mLog(log), mId(id != nullptr ? id : "")
  {
  }
  // Both the element's attribute and the published parameter set the count through here. The base
  // SetPositionsCount stays callable, but a direct call skips this check.
  void SetBoundedPositionsCount(int count)
  {
    // The limit itself is accepted: 1048576 passes, 1048577 is refused. Counts below the limit,
    // including zero and negative ones, go on to the base setter unchanged.
    if (count > kMaxPositionsCount)
    {
      // Without a log the refusal is silent, but the count is still left as it was.
      if (mLog != nullptr)
      {
        // With id "wave", a request for 2000000 and a current count of 1024, the text reads "wave:
        // positions_count 2000000 refused, at most 1048576 positions; keeping 1024". An element
        // without an id is reported by its tag.
        std::string const text = (mId.empty() ? std::string("XY_CURVES_3D") : mId) + ": positions_count " +
                                 std::to_string(count) + " refused, at most " + std::to_string(kMaxPositionsCount) +
                                 " positions; keeping " + std::to_string(GetPositionsCount());
        mLog->AddMessage(Core::IMessageLog::kWarning, text.c_str(), 0);
      }
      return;
    }
    SetPositionsCount(count);
  }

private:
  // May be null, and is not deleted here.
  Core::IMessageLog* mLog;
  // A copy of the id, so later warnings do not depend on how long the element's attributes live.
  std::string mId;
};

// The wrapped class is CBounded3DCurves rather than its base, so that the setter given to the
// wrapper can be the bounded one.
typedef DataModel::TCaptureValueWrapper<CBounded3DCurves, DataModel::Objects::IConstParamInfo,
                                                  DataModel::Objects::CParamInfo, int, int>
    CBoundedCountWrapper;

// "<id>.positions_count": integer 0..2147483647 over the bounded setter.
bool PublishBoundedPositionsCount(ISkinModel& model, char const* id, CBounded3DCurves& curves)
{
  using namespace DataModel::Bindings;
  // The declared range is wider than the drawing limit. A count of 5000000 is valid for the
  // parameter, and it is the setter that refuses it with a warning.
  return PublishParamProperty<CBoundedCountWrapper>(
      model, MakeExposedName(id, nullptr, "positions_count"), nullptr,
      SParamInfoSpec{DataModel::Objects::kParamTypeInteger, 0, 2147483647.0, nullptr}, false, [&] {
        return new CBoundedCountWrapper(&curves, &C3DXYZCurves::GetPositionsCount,
                                        &CBounded3DCurves::SetBoundedPositionsCount, nullptr, nullptr, nullptr);
      });
}

// Takes the first colour component from the lowest byte: 0x336699 gives 153, 102, 51. Bits above
// the lowest 24 are ignored.
Graphics::CColor ToColor(int rgb)
{
  return Graphics::CColor(static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                          static_cast<uint8_t>((rgb >> 16) & 0xFF));
}

// Treats a missing id and an empty one alike, so callers need a single null test before
// publishing. The result points into the attribute's value and is not a copy.
char const* NonEmptyId(IConstNamedAttributes const& attributes)
{
  char const* const id = attributes.GetValue("id");
  return id != nullptr && id[0] != '\0' ? id : nullptr;
}

// Containers are handled as untyped pointers, so whatever is pushed must first be cast to
// I3DObject*. Pushing a pointer of the derived type could give a wrong address here if I3DObject
// is not its first base.
GUI::OpenGL::I3DObject* ToObject(void* container)
{
  return static_cast<GUI::OpenGL::I3DObject*>(container);
}

} // namespace
} // namespace CSkinUIElementsHandler3DElementsUnit

namespace View3DUnit = CSkinUIElementsHandler3DElementsUnit;
using Containers::IConstNamedAttributes;
using GUI::OpenGL::CGUI3DObjectViewer;
using GUI::OpenGL::C3DCompositeObject;
using GUI::OpenGL::I3DObject;

// The four nested objects share one end handler, which only pops their container. VIEW_3D has its
// own because it must also close the element that holds its widget.
void CSkinUIElementsHandler::Register3DElements()
{
  RegisterElement("VIEW_3D", &CSkinUIElementsHandler::OnView3DStart, &CSkinUIElementsHandler::OnView3DEnd);
  RegisterElement("XY_CURVES_3D", &CSkinUIElementsHandler::OnXYCurves3DStart, &CSkinUIElementsHandler::On3DObjectEnd);
  RegisterElement("COLOR_SURFACE_3D", &CSkinUIElementsHandler::OnColorSurface3DStart,
                  &CSkinUIElementsHandler::On3DObjectEnd);
  RegisterElement("GRID_3D", &CSkinUIElementsHandler::OnGrid3DStart, &CSkinUIElementsHandler::On3DObjectEnd);
  RegisterElement("GL_OBJECT_3D", &CSkinUIElementsHandler::OnGLObject3DStart, &CSkinUIElementsHandler::On3DObjectEnd);
}

bool CSkinUIElementsHandler::OnView3DStart(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  if (GetCurrent3DContainer() != nullptr)
  {
    AddMessage(Core::IMessageLog::kError, "Cannot instantiate a 3D viewer within another");
    // Empty levels for the close to pop, so the enclosing viewer keeps its scene, widget and cell.
    Push3DContainer(GetCurrent3DContainer());
    // Repeats the current level, so that the level popped at the close is this copy and not the
    // enclosing viewer's own.
    PushLevel(GetCurrentLevel());
    AddCell(nullptr, attributes);
    return false;
  }
  // The scene is pushed as the current container before the children are parsed, and the viewer is
  // built over the same object. What nested elements add therefore appears in this viewer.
  C3DCompositeObject* const scene = new C3DCompositeObject();
  Push3DContainer(static_cast<I3DObject*>(scene));
  CGUI3DObjectViewer* const viewer = new CGUI3DObjectViewer(scene);

  viewer->SetXRatio(Containers::GetFloatAttribute(attributes, "x_ratio", 1.0f));
  viewer->SetYRatio(Containers::GetFloatAttribute(attributes, "y_ratio", 1.0f));
  viewer->SetZRatio(Containers::GetFloatAttribute(attributes, "z_ratio", 1.0f));
  viewer->SetDefaultTranslationX(Containers::GetFloatAttribute(attributes, "transform.tx", 0.0f));
  viewer->SetDefaultTranslationY(Containers::GetFloatAttribute(attributes, "transform.ty", 0.0f));
  viewer->SetDefaultTranslationZ(Containers::GetFloatAttribute(attributes, "transform.tz", -2.0f));
  viewer->SetDefaultRotationX(Containers::GetFloatAttribute(attributes, "transform.rx", 0.0f));
  viewer->SetDefaultRotationY(Containers::GetFloatAttribute(attributes, "transform.ry", 0.0f));
  viewer->SetDefaultRotationZ(Containers::GetFloatAttribute(attributes, "transform.rz", 0.0f));
  // Comes after the default translation and rotation are set, so the reset works from the
  // element's values.
  viewer->ResetView();

  char const* const id = View3DUnit::NonEmptyId(attributes);
  int const width = Containers::GetIntAttribute(attributes, "width", -1);
  int const height = Containers::GetIntAttribute(attributes, "height", -1);
  // A missing or negative size becomes 0. Whether the attribute was present is passed on
  // separately at registration, so a missing width can still be told from width="0".
  Core::C2DSize const size(width < 0 ? 0 : width, height < 0 ? 0 : height);
  viewer->SetSize(size);
  bool const persistent = Containers::AttributeEquals(attributes, "persistent_viewpoint", "true");

  // Stays true for a viewer without an id: having nothing to publish is not a failure.
  bool published = true;
  if (id != nullptr)
  {
    // A view drag is an edit gesture of the skin.
    if (mSkinData != nullptr)
      mSkinData->AddCapture(&viewer->GetViewpointCapture());
    published = DataModel::Bindings::Publish3DViewProperties(GetModel(), id, *viewer,
                                                              persistent ? &mFactory.GetPersistentNames() : nullptr);
  }
  // Options and placement are both carried out before the results are combined, so a failure in
  // one does not skip the other.
  bool const options = ApplyWidgetOptions(*viewer, attributes);
  bool const placed = RegisterNativeWidget(*viewer, attributes, size, attributes.GetValue("width") == nullptr,
                                           attributes.GetValue("height") == nullptr, true);
  return published && options && placed;
}

bool CSkinUIElementsHandler::OnView3DEnd()
{
  // Matches the single container push made by OnView3DStart, which happens for a refused nested
  // viewer too.
  Pop3DContainer();
  CloseElement();
  return PopElement();
}

bool CSkinUIElementsHandler::On3DObjectEnd()
{
  Pop3DContainer();
  return true;
}

// The caller must have checked that a container is open, since the current one is used without a
// null test. The object is pushed before its attributes are parsed, so the close has a container
// to pop even when parsing fails.
bool CSkinUIElementsHandler::Add3DObject(GUI::OpenGL::C3DObjectBase* object, IConstNamedAttributes const& attributes)
{
  // Must come before the push: afterwards the object itself would be the current container and
  // would be added as its own child.
  View3DUnit::ToObject(GetCurrent3DContainer())->AddChild(object);
  Push3DContainer(static_cast<I3DObject*>(object));
  return Parse3DObjectAttributes(*object, attributes);
}

bool CSkinUIElementsHandler::OnXYCurves3DStart(IConstNamedAttributes const& attributes)
{
  if (GetCurrent3DContainer() == nullptr)
  {
    AddMessage(Core::IMessageLog::kError, "Cannot create 3D Object outside of a 3D Viewer");
    return false;
  }
  char const* const id = View3DUnit::NonEmptyId(attributes);
  // Starts on the model's not-found curve, so both axes have a valid curve before the connections
  // below are made.
  View3DUnit::CBounded3DCurves* const curves =
      new View3DUnit::CBounded3DCurves(&GetModel().GetNotFoundCurve(), mLog, id);
  bool result = Add3DObject(curves, attributes);
  ConnectCurve(curves->GetXCurveViewer(), attributes, "x_");
  ConnectCurve(curves->GetYCurveViewer(), attributes, "y_");
  // The call stands to the left of && so that it runs even when an earlier step has failed. The
  // other way round, one failure would skip the remaining options.
  result = ApplyCurveViewerOptions(curves->GetXCurveViewer(), attributes, "x_curve.") && result;
  result = ApplyCurveViewerOptions(curves->GetYCurveViewer(), attributes, "y_curve.") && result;
  // Without a "color" attribute the curves take the text colour in force at this element.
  curves->SetColor(Containers::GetColorAttribute(attributes, "color", View3DUnit::ToColor(GetCurrentTextColor())));
  // A refused attribute leaves the count the curves were constructed with, not 1024, which applies
  // when the attribute is absent.
  curves->SetBoundedPositionsCount(Containers::GetIntAttribute(attributes, "positions_count", 1024));
  if (id != nullptr)
    result = View3DUnit::PublishBoundedPositionsCount(GetModel(), id, *curves) && result;
  return result;
}

bool CSkinUIElementsHandler::OnColorSurface3DStart(IConstNamedAttributes const& attributes)
{
  if (GetCurrent3DContainer() == nullptr)
  {
    AddMessage(Core::IMessageLog::kError, "Cannot create 3D Object outside of a 3D Viewer");
    return false;
  }
  DataModel::GUIWidgets::C3DColorSurface* const surface =
      new DataModel::GUIWidgets::C3DColorSurface(&GetModel().GetNotFoundSurface());
  bool result = Add3DObject(surface, attributes);
  ConnectSurface(surface->GetSurfaceViewer(), attributes);
  // The prefix is empty because there is a single surface viewer, while the curves need "x_curve."
  // and "y_curve." to tell two apart.
  result = ApplySurfaceViewerOptions(surface->GetSurfaceViewer(), attributes, "") && result;
  surface->SetLowColor(Containers::GetColorAttribute(attributes, "low_color", Graphics::CColor(0, 0, 0)));
  surface->SetHighColor(Containers::GetColorAttribute(attributes, "high_color", Graphics::CColor(255, 255, 255)));
  surface->SetDrawStyle(Parse3DDrawStyle(attributes));
  if (char const* const id = View3DUnit::NonEmptyId(attributes))
    result = DataModel::Bindings::Publish3DSurfaceProperties(GetModel(), id, *surface) && result;
  return result;
}

bool CSkinUIElementsHandler::OnGrid3DStart(IConstNamedAttributes const& attributes)
{
  if (GetCurrent3DContainer() == nullptr)
  {
    AddMessage(Core::IMessageLog::kError, "Cannot create 3D Object outside of a 3D Viewer");
    return false;
  }
  // The not-found parameter's info stands in on all three axes until ConnectParamInfo is called
  // for each.
  DataModel::Objects::IConstParamInfo const& info = GetModel().GetNotFoundParam().GetInfo();
  DataModel::GUIWidgets::C3DGrid* const grid = new DataModel::GUIWidgets::C3DGrid(info, info, info);
  bool result = Add3DObject(grid, attributes);
  struct SAxis
  {
    char const* mPrefix;
    // A reference, so the loop changes the grid's own axis configuration and not a copy.
    DataModel::Controls::CParamViewerConfig& mConfig;
  };
  SAxis const axes[] = {{"x_", grid->GetXConfig()}, {"y_", grid->GetYConfig()}, {"z_", grid->GetZConfig()}};
  for (SAxis const& axis : axes)
  {
    result = ApplyParamViewerConfig(axis.mConfig, attributes, axis.mPrefix) && result;
    ConnectParamInfo(axis.mConfig, attributes, axis.mPrefix);
  }
  return result;
}

bool CSkinUIElementsHandler::OnGLObject3DStart(IConstNamedAttributes const& attributes)
{
  if (GetCurrent3DContainer() == nullptr)
  {
    AddMessage(Core::IMessageLog::kError, "Cannot create 3D Object outside of a 3D Viewer");
    return false;
  }
  ISkinModel& model = GetModel();
  IAppScriptEngine* const engine = model.GetScriptEngine();
  char const* const script = attributes.GetValue("render_script");
  if (engine == nullptr || script == nullptr || script[0] == '\0')
  {
    // Nothing is created: the close pops the container again, not the enclosing one.
    Push3DContainer(GetCurrent3DContainer());
  }
  // Tested before the script, so with both missing only the engine is reported and the element
  // still succeeds. An empty script alone makes it fail.
  if (engine == nullptr)
  {
    // Not an element failure: the object is left out and nothing is drawn.
    AddMessage(Core::IMessageLog::kError, "no script engine available, cannot use script.");
    return true;
  }
  if (script == nullptr || script[0] == '\0')
  {
    AddMessage(Core::IMessageLog::kError, "render_script attribute is empty");
    return false;
  }
  // Enabled before the command is created from the script.
  engine->EnableExtension("OpenGL");
  char const* const id = View3DUnit::NonEmptyId(attributes);
  char const* const file = mParser != nullptr ? mParser->GetCurrentFile() : nullptr;
  // The line passed on is one less than the parser's: 12 becomes 11. Without a parser the file is
  // null and the line is -1.
  int const line = mParser != nullptr ? mParser->GetCurrentLine() - 1 : -1;
  Core::ICommand* const command = engine->CreateCommand(script, id, file, line);
  if (command != nullptr)
    model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(command));

  // Built even when no command could be created, so the object still joins the scene and its
  // container is there for the close to pop.
  C3DGLScriptObject* const object = new C3DGLScriptObject(command);
  bool const result = Add3DObject(object, attributes);
  model.AddDisconnectable(object, 0);
  if (id != nullptr)
    DataModel::Bindings::PublishElementAction(model, id, ".Invalidate", "Invalidate", *object,
                                              &C3DGLScriptObject::Invalidate);
  return result;
}

} // namespace AppEngine
} // namespace Corvel
