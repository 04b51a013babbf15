/*
 * Binds the values, texts and commands of 3-D views, curves, surfaces, sub-skins and menus to skin
 * model names. Numbers and booleans go through PublishParamProperty, which takes a range and a
 * lambda that creates the wrapper; the view's texts go through PublishViewText and menu commands
 * through PublishElementAction. For a view, local tables of member pointers drive three loops, so
 * the table order is the registration order. The functions keep no state of their own, and what
 * they create is bound to the address of the object passed in.
 */
#include "Corvel/DataModel/Bindings/Elements/ViewElementBindings.h"

#include "Corvel/DataModel/Objects/CEnumToText.h"

namespace Corvel {
namespace DataModel {
namespace Bindings {

using GUI::OpenGL::COpenGLWidget;
using GUI::OpenGL::COpenGLWidgetBase;

namespace {

struct SViewFloatRow
{
  char const* mName;
  float (COpenGLWidget::*mGetter)() const;
  void (COpenGLWidget::*mSetter)(float);
  // Null in the ratio rows, whose loop never reads it. The transform loop calls through it without
  // a check, so a row there must name an event getter.
  Core::IEventProvider& (COpenGLWidget::*mChangedEvent)();
  double mMinimum;
  double mMaximum;
};

struct SViewTextRow
{
  char const* mName;
  char const* (COpenGLWidgetBase::*mGetter)() const;
};

// Succeeds without allocating anything when the name is empty or the skin does not refer to it, so
// an unused text cannot turn the caller's combined result false.
bool PublishViewText(AppEngine::ISkinModel& model, char const* id, COpenGLWidgetBase& view, SViewTextRow const& row)
{
  std::string const name = MakeExposedName(id, nullptr, row.mName);
  if (name.empty() || !IsPropertyReferenced(model, name))
    return true;
  CViewTextWrapper* const wrapper = new CViewTextWrapper(&view, row.mGetter, nullptr);
  Objects::CStringInfo info;
  info.SetName(name.c_str());
  info.SetDefaultValue("");
  wrapper->GetInfoObject().CopyFrom(static_cast<Objects::IConstStringInfo const&>(info));
  return model.AddConstStringWrapper(name.c_str(), wrapper, &model.GetReferencedNames(), 1);
}

} // namespace

bool Publish3DViewProperties(AppEngine::ISkinModel& model, char const* id, GUI::OpenGL::CGUI3DObjectViewer& view,
                             AppEngine::CSkinModelExposure* persistentNames)
{
  COpenGLWidget& widget = view;
  SViewFloatRow const ratios[] = {
      {"x_ratio", &COpenGLWidget::GetXRatio, &COpenGLWidget::SetXRatio, nullptr, 0, 1},
      {"y_ratio", &COpenGLWidget::GetYRatio, &COpenGLWidget::SetYRatio, nullptr, 0, 1},
      {"z_ratio", &COpenGLWidget::GetZRatio, &COpenGLWidget::SetZRatio, nullptr, 0, 1},
  };
  SViewFloatRow const transforms[] = {
      {"transform.rx", &COpenGLWidget::GetRotationX, &COpenGLWidget::SetRotationX,
       &COpenGLWidget::GetRotationXChangedEvent, -180, 180},
      {"transform.ry", &COpenGLWidget::GetRotationY, &COpenGLWidget::SetRotationY,
       &COpenGLWidget::GetRotationYChangedEvent, -180, 180},
      {"transform.rz", &COpenGLWidget::GetRotationZ, &COpenGLWidget::SetRotationZ,
       &COpenGLWidget::GetRotationZChangedEvent, -180, 180},
      {"transform.tx", &COpenGLWidget::GetTranslationX, &COpenGLWidget::SetTranslationX,
       &COpenGLWidget::GetTranslationXChangedEvent, -10, 10},
      {"transform.ty", &COpenGLWidget::GetTranslationY, &COpenGLWidget::SetTranslationY,
       &COpenGLWidget::GetTranslationYChangedEvent, -10, 10},
      {"transform.tz", &COpenGLWidget::GetTranslationZ, &COpenGLWidget::SetTranslationZ,
       &COpenGLWidget::GetTranslationZChangedEvent, -20, 0},
  };
  // The results are gathered with &=, which evaluates its right side even when result is already
  // false. If y_ratio is refused, z_ratio is still attempted and its success leaves result false.
  bool result = true;
  for (SViewFloatRow const& row : ratios)
    result &= PublishParamProperty<CViewFloatWrapper>(
        model, MakeExposedName(id, nullptr, row.mName), nullptr,
        SParamInfoSpec{Objects::kParamTypeReal, row.mMinimum, row.mMaximum, nullptr}, false,
        [&] { return new CViewFloatWrapper(&widget, row.mGetter, row.mSetter, nullptr, nullptr, nullptr); });

  // The viewpoint capture brackets a mouse drag: every transform reports it as one gesture.
  Core::ICapture& capture = widget.GetViewpointCapture();
  for (SViewFloatRow const& row : transforms)
  {
    std::string const name = MakeExposedName(id, nullptr, row.mName);
    result &= PublishParamProperty<CViewFloatWrapper>(
        model, name, nullptr, SParamInfoSpec{Objects::kParamTypeReal, row.mMinimum, row.mMaximum, nullptr}, false,
        [&] {
          // The parentheses around widget.*row.mChangedEvent are required because a call binds
          // tighter than .*; the getter then runs on this widget and yields the event whose
          // address the wrapper takes.
          return new CViewFloatWrapper(&widget, row.mGetter, row.mSetter, nullptr, nullptr,
                                       &(widget.*row.mChangedEvent)(), &capture.GetBeginCaptureEvent(),
                                       &capture.GetEndCaptureEvent());
        });
    // Depends only on the name, not on result, so a transform whose registration was refused is
    // still added.
    if (persistentNames != nullptr && !name.empty())
      persistentNames->AddName(name.c_str());
  }

  SViewTextRow const texts[] = {
      {"vendor", &COpenGLWidgetBase::GetGLVendor},
      {"renderer", &COpenGLWidgetBase::GetGLRenderer},
      {"version", &COpenGLWidgetBase::GetGLVersion},
  };
  for (SViewTextRow const& row : texts)
    result &= PublishViewText(model, id, widget, row);
  return result;
}

bool Publish3DCurvesProperties(AppEngine::ISkinModel& model, char const* id, GUIWidgets::C3DXYZCurves& curves)
{
  // The upper bound is the largest 32-bit signed integer, 2^31 - 1, which a double holds exactly.
  return PublishParamProperty<C3DCurvesCountWrapper>(
      model, MakeExposedName(id, nullptr, "positions_count"), nullptr,
      SParamInfoSpec{Objects::kParamTypeInteger, 0, 2147483647.0, nullptr}, false, [&] {
        return new C3DCurvesCountWrapper(&curves, &GUIWidgets::C3DXYZCurves::GetPositionsCount,
                                         &GUIWidgets::C3DXYZCurves::SetPositionsCount, nullptr, nullptr, nullptr);
      });
}

bool Publish3DSurfaceProperties(AppEngine::ISkinModel& model, char const* id, GUIWidgets::C3DColorSurface& surface)
{
  // The second argument of CEnumToText is the value of the first text, so 1 reads "wireframe" and
  // 2 reads "solid". It has to stay in step with the minimum of 1.
  return PublishParamProperty<C3DDrawStyleWrapper>(
      model, MakeExposedName(id, nullptr, "draw_style"), nullptr,
      SParamInfoSpec{Objects::kParamTypeInteger, 1, 2, new Objects::CEnumToText("wireframe;solid", 1)}, false, [&] {
        return new C3DDrawStyleWrapper(&surface, &GUIWidgets::C3DColorSurface::GetDrawStyle,
                                       &GUIWidgets::C3DColorSurface::SetDrawStyle, nullptr, nullptr, nullptr);
      });
}

bool PublishSubSkinLoadedProperty(AppEngine::ISkinModel& model, char const* id, AppEngine::ISkinWidget& skinWidget)
{
  // The wrapper has a getter and an event but no setter. The closing arguments fix the info's
  // default at 0, whereas PublishPushedProperty omits them and gets the flag's current value.
  return PublishParamProperty<CSubSkinLoadedWrapper>(
      model, MakeExposedName(id, nullptr, "loaded"), "Loaded",
      SParamInfoSpec{Objects::kParamTypeBoolean, 0, 1, NewEnumText("Not loaded;Loaded")}, true,
      [&] {
        return new CSubSkinLoadedWrapper(&skinWidget, &AppEngine::ISkinWidget::IsLoaded,
                                         &skinWidget.GetLoadedChangedEvent());
      },
      false, 0.0);
}

bool PublishDirectoryMenuRefreshAction(AppEngine::ISkinModel& model, char const* id,
                                       AppEngine::CDirectoryMenuBuilder& builder)
{
  // The suffix carries its own dot because PublishElementAction appends it directly to the id:
  // "files" gives "files.Refresh".
  return PublishElementAction(model, id, ".Refresh", "Refresh", builder, &AppEngine::CDirectoryMenuBuilder::Refresh);
}

bool PublishPopupAction(AppEngine::ISkinModel& model, char const* id, char const* displayName,
                        AppEngine::CPopupMenuWidget& popup)
{
  // A null displayName becomes an empty text here because PublishElementAction would replace null
  // with the exposed name. A menu "m" without a name thus gets an action named "" rather than
  // "m.Popup".
  return PublishElementAction(model, id, ".Popup", displayName != nullptr ? displayName : "", popup,
                              &AppEngine::CPopupMenuWidget::Popup);
}

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
