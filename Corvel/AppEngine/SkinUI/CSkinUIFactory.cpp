/*
 * Runs one skin document through the same parser twice and turns its SKIN element into the root of
 * the host widget. Each pass clears the parser's handlers and registers its own, so the parser
 * calls back into OnSkinPreParse in the first pass, and into OnSkinOpen and OnSkinClose around the
 * nested elements in the second. Load joins the passes through mPreParsed. mModelState carries the
 * saved state from RunCreation to OnSkinClose, and mLightRoot tells OnSkinClose how many levels
 * were opened.
 */
#include "Corvel/AppEngine/SkinUI/CSkinUIFactory.h"

#include <string>

#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/ISkinWidget.h"
#include "Corvel/AppEngine/SkinUI/CGUISubSkinLightWidget.h"
#include "Corvel/AppEngine/TConnectCommand.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Bindings/Elements/ElementPropertyBindings.h"
#include "Corvel/DataModel/Bindings/Elements/WindowElementBindings.h"
#include "Corvel/GUI/ILightWidget.h"
#include "Corvel/GUI/LightWidgets/CSimpleLightWidgets.h"
#include "Corvel/GUI/OSX/CWidget.h"
#include "Corvel/Graphics/C2DEmptyGraphics.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Corvel/Graphics/CImageGraphics.h"
#include "Corvel/Graphics/IBitmap.h"
#include "Corvel/Graphics/IImage.h"
#include "Corvel/Serialization/ModelState/CModelState.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"

namespace Corvel {
namespace AppEngine {

namespace CSkinUIFactoryUnit {
namespace {

using Containers::IConstNamedAttributes;

// Forwards the start of an element to a factory method chosen at registration, so one class serves
// SKIN in both passes.
class CSkinStart : public CSkinParser::IStartHandler
{
public:
  typedef bool (CSkinUIFactory::*Member)(IConstNamedAttributes const&);
  CSkinStart(CSkinUIFactory& factory, Member member) : mFactory(factory), mMember(member) {}
  bool Execute(IConstNamedAttributes const& attributes) override
  {
    CSkinUIFactory& factory = mFactory;
    Member const member = mMember;
    return (factory.*member)(attributes);
  }

private:
  CSkinUIFactory& mFactory;
  Member mMember;
};

// Returns the result of the whole build to the parser, since OnSkinClose is where Build runs.
class CSkinEnd : public CSkinParser::IEndHandler
{
public:
  explicit CSkinEnd(CSkinUIFactory& factory) : mFactory(factory) {}
  bool Execute() override { return mFactory.OnSkinClose(); }

private:
  CSkinUIFactory& mFactory;
};

// Run at release: the host must not keep an action of a released model.
class CClearRightClickAction : public Core::ICommand
{
public:
  explicit CClearRightClickAction(ISkinWidget& widget) : mWidget(widget) {}
  void Execute() override { mWidget.SetRightClickAction(nullptr); }

private:
  ISkinWidget& mWidget;
};

typedef TConnectCommand<ISkinWidget, DataModel::Objects::IConstAction> CRightClickActionConnect;

// The root light widget of a skin with a light root. It covers its host, so the clicks it gets are the
// host's: a Control-click or a right click runs the host's right-click action (the skin's, else the owner's
// default) when there is one; every other input goes to the light widget's own handling.
class CRootLightWidget : public GUI::LightWidgets::CGraphicsLightWidget
{
public:
  CRootLightWidget(Graphics::I2DGraphics* drawer, ISkinWidget& host)
      : CGraphicsLightWidget(drawer, 1), mTarget(host)
  {
    // The qualified call fetches the base class's own target. The virtual GetMouseTarget returns
    // mTarget, so using it here would make the target its own delegate.
    mTarget.SetDelegate(CGraphicsLightWidget::GetMouseTarget());
  }
  GUI::IMouseTarget* GetMouseTarget() override { return &mTarget; }

private:
  class CTarget : public GUI::CMouseTarget
  {
  public:
    explicit CTarget(ISkinWidget& host) : mHost(host) {}
    void OnLeftClick(GUI::IMouseEvent const& event) override
    {
      // Without Control the action is not tried at all; with Control but no action, the click gets
      // the normal handling.
      if (!event.IsModifierKeyDown(GUI::IMouseEvent::kControlKey) || !RunRightClickAction())
        CMouseTarget::OnLeftClick(event);
    }
    void OnRightClick(GUI::IMouseEvent const& event) override
    {
      if (!RunRightClickAction())
        CMouseTarget::OnRightClick(event);
    }

  private:
    bool RunRightClickAction()
    {
      // Asked for at each click rather than stored, because an action named by the skin is set at
      // link time, after this widget is built, and cleared at release.
      DataModel::Objects::IConstAction* const action = mHost.GetRightClickAction();
      if (action == nullptr)
        return false;
      action->Execute();
      return true;
    }
    ISkinWidget& mHost;
  };
  CTarget mTarget;
};

} // namespace
} // namespace CSkinUIFactoryUnit

using namespace CSkinUIFactoryUnit;
using Containers::IConstNamedAttributes;

CSkinUIFactory::CSkinUIFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinWidget* skinWidget,
                               GUI::CResourcesManager* resources, ISkinElementTable* elements)
    : mLog(log),
      mParser(parser),
      mPreParsed(false),
      mSkinWidget(skinWidget),
      mLightRoot(false),
      mHandler(log, parser, skinWidget != nullptr ? &skinWidget->GetSkinUI() : nullptr, resources),
      mElements(elements),
      mModelState(nullptr)
{
  ResetState();
  RegisterSkinHandlers(false);
}

CSkinUIFactory::~CSkinUIFactory()
{
  ResetState();
}

void CSkinUIFactory::ResetState()
{
  mHandler.Reset();
  mLightRoot = false;
}

void CSkinUIFactory::AddMessage(int type, char const* text)
{
  if (mLog != nullptr)
    mLog->AddMessage(type, text, 0);
}

void CSkinUIFactory::RegisterSkinHandlers(bool preParse)
{
  if (mParser == nullptr)
    return;
  if (preParse)
  {
    mParser->RegisterElementStartHandler("SKIN", new CSkinStart(*this, &CSkinUIFactory::OnSkinPreParse));
    mHandler.RegisterPreParseHandlers();
    // A type without a factory is skipped. A type added after this loop has run misses the
    // pre-parse of the document, so custom widgets must be added before the load.
    for (std::unique_ptr<CCustomWidgetParser> const& widget : mHandler.GetCustomWidgetTypes())
      if (widget->GetFactory() != nullptr)
        widget->RegisterPreParseHandler(*mParser);
    if (mElements != nullptr)
      mElements->RegisterPreParseHandlers(mHandler, *mParser);
    return;
  }
  mParser->RegisterElementStartHandler("SKIN", new CSkinStart(*this, &CSkinUIFactory::OnSkinOpen));
  // The pre-parse pass registers no end handler: it builds nothing, so SKIN has nothing to close
  // there.
  mParser->RegisterElementEndHandler("SKIN", new CSkinEnd(*this));
  mHandler.RegisterElementHandlers();
  if (mElements != nullptr)
    mElements->RegisterCreateHandlers(mHandler, *mParser);
}

bool CSkinUIFactory::AddCustomWidgetFactory(char const* name, ICustomWidgetFactory const* factory, bool owns)
{
  mHandler.AddCustomWidgetType(name, factory, owns ? 1 : 0);
  return true;
}

bool CSkinUIFactory::RunPreParse(char const* document, bool isFile)
{
  if (mParser == nullptr || document == nullptr)
  {
    mPreParsed = false;
    return false;
  }
  // Drops the creation handlers left by the constructor or an earlier load, so that this pass
  // builds no elements.
  mParser->ResetElementHandlers();
  mParser->SetRootElementName("SKIN");
  AddMessage(2, isFile ? "Pre-Parsing the model..." : "Pre-Parsing the skin...");
  RegisterSkinHandlers(true);
  mHandler.GetModelFactory().ApplyDefines();
  mPreParsed = isFile ? mParser->ParseFile(document) : mParser->ParseString(document);
  return mPreParsed;
}

bool CSkinUIFactory::RunCreation(char const* document, bool isFile, CModelState const* modelState)
{
  AddMessage(2, isFile ? "Parsing the skin..." : "Parsing the string...");
  bool result = false;
  if (mParser != nullptr && document != nullptr)
  {
    mParser->ResetElementHandlers();
    mParser->SetRootElementName("SKIN");
    RegisterSkinHandlers(false);
    mHandler.GetModelFactory().ApplyDefines();
    // Lent to OnSkinClose, which the parser calls during the parse and which has no parameter for
    // it. Cleared afterwards because the caller owns the state.
    mModelState = modelState;
    result = isFile ? mParser->ParseFile(document) : mParser->ParseString(document);
    mModelState = nullptr;
  }
  if (!result)
    AddMessage(0, "Fatal error: skin loading failed");
  return result;
}

bool CSkinUIFactory::Load(char const* document, bool isFile, CModelState const* modelState)
{
  // The outermost load on the thread is the skin's document load, with budgets of its own: its time is not
  // charged to the skin's share of the GUI thread.
  std::shared_ptr<Core::CSkinAccount> const account =
      mSkinWidget != nullptr && !CSubSkinLoadScope::IsOpen() ? mSkinWidget->GetSkinUI().GetModel().GetAccount()
                                                            : nullptr;
  // Built from a bare pointer, so the shared pointer above has to be declared first and outlive
  // it.
  Core::CSkinAccount::CDocumentLoad const documentLoad(account.get());
  // Opened after the IsOpen test above, which would otherwise see this load's own scope and never
  // find itself outermost.
  CSubSkinLoadScope const subSkinLoads;
  // The flag does not say which document was pre-parsed, so a separate pre-parse must be followed
  // by a load of the same document. A failed pre-parse ends only a file load: for text, isFile is
  // false and the creation pass is still tried.
  if (!mPreParsed && !RunPreParse(document, isFile) && isFile)
  {
    AddMessage(0, "Fatal error: skin loading failed");
    mPreParsed = false;
    return false;
  }
  bool const result = RunCreation(document, isFile, modelState);
  // The recorded identifiers belong to this document: the next one is pre-parsed again.
  mPreParsed = false;
  return result;
}

bool CSkinUIFactory::LoadSkinFile(char const* path, CModelState const* modelState)
{
  return Load(path, true, modelState);
}

bool CSkinUIFactory::LoadSkinText(char const* text, CModelState const* modelState)
{
  return Load(text, false, modelState);
}

bool CSkinUIFactory::PreParseSkinFile(char const* path)
{
  CSubSkinLoadScope const subSkinLoads;
  return RunPreParse(path, true);
}

bool CSkinUIFactory::PreParseSkinText(char const* text)
{
  CSubSkinLoadScope const subSkinLoads;
  return RunPreParse(text, false);
}

bool CSkinUIFactory::OnSkinPreParse(IConstNamedAttributes const& attributes)
{
  mHandler.GetModelFactory().OnModelPreParse(attributes);
  // The action is looked up at link time: it must exist even when nothing else names it.
  mHandler.GetModelFactory().RecordReferencedId(attributes, "right_click_action");
  return true;
}

// There are three cases. Without the attribute the skin's action is cleared, and the root is
// mouse-sensitive only if the host had an action before. With an id, the action is connected later
// and the root is sensitive. With an empty text the host gets the model's not-found action and the
// root is not sensitive.
bool CSkinUIFactory::SetUpRightClickAction(IConstNamedAttributes const& attributes, bool& mouseSensitive)
{
  DataModel::Objects::IConstAction* const current = mSkinWidget->GetRightClickAction();
  char const* const id = attributes.GetValue("right_click_action");
  if (id == nullptr)
  {
    mSkinWidget->SetRightClickAction(nullptr);
    mouseSensitive = current != nullptr;
    return true;
  }
  if (id[0] != '\0')
  {
    CSkinModelFactory& factory = mHandler.GetModelFactory();
    // The id is resolved at link time, not here: SKIN opens before its nested elements are read,
    // so the action need not exist yet.
    factory.AddLinkCommand(new CRightClickActionConnect(factory.GetObjectsDictionary(), mSkinWidget,
                                                        &ISkinWidget::SetRightClickAction, id));
    mouseSensitive = true;
  }
  else
  {
    mSkinWidget->SetRightClickAction(&mHandler.GetModel().GetNotFoundAction());
    mouseSensitive = false;
  }
  mSkinWidget->GetSkinUI().AddReleaseCommand(new CClearRightClickAction(*mSkinWidget));
  return true;
}

bool CSkinUIFactory::SetUpRootWidget(IConstNamedAttributes const& attributes, bool mouseSensitive)
{
  // Background drawer.
  Graphics::I2DGraphics* drawer = nullptr;
  bool fixedSize = false;
  Core::C2DSize size(0, 0);
  if (attributes.GetValue("background_image") != nullptr)
  {
    Graphics::ISharedImage* image = nullptr;
    Graphics::ISharedBitmap* mouseImage = nullptr;
    bool const alpha = mHandler.LoadImageWithMasks(attributes, {"background_image"}, image, mouseImage);
    if (image != nullptr)
    {
      Graphics::CImageGraphics* const graphics = new Graphics::CImageGraphics(mouseSensitive);
      if (alpha)
        graphics->SetAlphaImage(*image, mouseImage, 255);
      else
        graphics->SetImage(*image, mouseImage);
      bool const repeat = Containers::AttributeEquals(attributes, "repeat", "true");
      if (repeat)
        graphics->SetDrawMode(1);
      // Tested after repeat, so stretch decides the draw mode when both are true; repeat still
      // keeps the image from setting the size.
      if (Containers::AttributeEquals(attributes, "stretch", "true"))
        graphics->SetDrawMode(2);
      if (!repeat)
      {
        // With neither width nor height given, a 300 by 200 image that is not repeated makes the
        // root 300 by 200, and fixedSize turns automatic sizing off for both sides.
        size = graphics->GetImageSize();
        fixedSize = true;
      }
      drawer = graphics;
    }
    delete image;
    delete mouseImage;
  }
  // A copy taken before this method adds any level, so it still tells later whether a root was
  // there beforehand.
  CSkinUIElementsHandler::SWidgetLevel const rootLevel = mHandler.GetCurrentLevel();
  bool const hasRoot = rootLevel.mLightWidget != nullptr || rootLevel.mWidget != nullptr;
  if (drawer == nullptr)
  {
    // Without an existing root a colour drawer is used even when background_color is absent, with
    // black as the default. Over an existing root, a missing colour gives an empty drawer instead.
    if (attributes.GetValue("background_color") != nullptr || !hasRoot)
      drawer = new Graphics::CColorDrawer(
          Containers::GetColorAttribute(attributes, "background_color", Graphics::CColor(0, 0, 0)), mouseSensitive);
    else
      drawer = new Graphics::C2DEmptyGraphics(true, mouseSensitive);
  }

  // Size.
  int const width = mHandler.BoundWindowSide("SKIN", "width", Containers::GetIntAttribute(attributes, "width", -1));
  int const height = mHandler.BoundWindowSide("SKIN", "height", Containers::GetIntAttribute(attributes, "height", -1));
  GUI::CWidget* const nativeHost = dynamic_cast<GUI::CWidget*>(mSkinWidget->GetWidget());
  GUI::ILightWidget* const lightHost = mSkinWidget->GetLightWidget();
  if ((nativeHost != nullptr || lightHost != nullptr) && (width != -1 || height != -1))
  {
    Core::C2DSize const current = nativeHost != nullptr ? nativeHost->GetSize() : lightHost->GetSize();
    // A missing side comes from the host: width 400 alone on a host of 500 by 300 gives 400 by
    // 300. The height then still counts as automatic below, unless a background image has fixed
    // the size.
    size = Core::C2DSize(width != -1 ? width : current.mWidth, height != -1 ? height : current.mHeight);
  }
  bool const autoWidth = width == -1 && !fixedSize;
  bool const autoHeight = height == -1 && !fixedSize;

  // Root widget.
  bool result = true;
  bool const lightMode = !Containers::AttributeEquals(attributes, "light_mode", "false");
  bool const hadRootLevel = rootLevel.mLightWidget != nullptr || rootLevel.mWidget != nullptr ||
                            rootLevel.mWindow != nullptr;
  Containers::CNamedAttributes const none;
  // A light root needs a native host to sit in. A light host, or system_widget set to true, takes
  // the other branch even in light mode.
  if (lightMode && !Containers::AttributeEquals(attributes, "system_widget", "true") && nativeHost != nullptr)
  {
    mLightRoot = true;
    // This route opens two levels: the native host, registered without the SKIN attributes, then
    // the light root, which receives them. OnSkinClose has to close both, and mLightRoot records
    // that.
    result = mHandler.RegisterNativeWidget(*nativeHost, none, Core::C2DSize(0, 0), true, true, false);
    mHandler.WatchWindowCell("SKIN");
    GUI::LightWidgets::CGraphicsLightWidget* const root = new CRootLightWidget(drawer, *mSkinWidget);
    result = mHandler.AddWidget(root, attributes, mouseSensitive, size, autoWidth, autoHeight, true, 1) && result;
  }
  else
  {
    mSkinWidget->SetBackground(drawer);
    mLightRoot = false;
    if (nativeHost != nullptr)
    {
      result = mHandler.ApplyWidgetOptions(*nativeHost, attributes);
      result = mHandler.RegisterNativeWidget(*nativeHost, attributes, size, autoWidth, autoHeight, true) && result;
      mHandler.WatchWindowCell("SKIN");
    }
    else if (lightHost != nullptr)
      result = mHandler.AddWidget(lightHost, attributes, mouseSensitive, size, autoWidth, autoHeight, true, 0);
  }

  CSkinUIElementsHandler::SWidgetLevel const level = mHandler.GetCurrentLevel();
  // The new level becomes the handler's state only when SKIN supplied the first level and that
  // level has a light widget.
  if (!hadRootLevel && level.mLightWidget != nullptr)
  {
    CSkinUIElementsHandler::CHandlerState state;
    state.mLevel = level;
    state.mLightWidgets = lightMode;
    mHandler.SetState(state);
  }
  return result;
}

bool CSkinUIFactory::OnSkinOpen(IConstNamedAttributes const& attributes)
{
  if (mSkinWidget == nullptr)
    return false;
  // The later steps put their call before "&& result", so each one runs even after a failure, and
  // a single failure makes the whole result false.
  bool result = mHandler.BeginBuild(attributes, false);
  mHandler.ParseTextStyle(attributes);

  mSkinWidget->SetShowInfo(Containers::AttributeEquals(attributes, "show_info", "true"));
  mSkinWidget->SetShowWarnings(!Containers::AttributeEquals(attributes, "show_warnings", "false"));
  mSkinWidget->SetSkinName(attributes.GetValue("name"));
  mSkinWidget->SetSkinAuthor(attributes.GetValue("author"));
  mSkinWidget->SetSkinComment(attributes.GetValue("comment"));
  mSkinWidget->SetEngineLanguageVersion("2.0");
  mSkinWidget->SetSkinLanguageVersion(attributes.GetValue("language_version"));
  if (char const* const priority = attributes.GetValue("refresh_priority"))
  {
    std::string const text(priority);
    // "normal" gives 1, "high" gives 2 and any other text, an empty one included, gives 0. Without
    // the attribute the host's priority is left alone.
    mSkinWidget->SetRefreshPriority(text == "normal" ? 1 : text == "high" ? 2 : 0);
  }

  // Filled in by the right-click step, which therefore has to run before the root widget and its
  // drawer are made.
  bool mouseSensitive = false;
  result = SetUpRightClickAction(attributes, mouseSensitive) && result;
  result = SetUpRootWidget(attributes, mouseSensitive) && result;

  char const* const opacityText = attributes.GetValue("window.opacity");
  double const opacity = DataModel::Bindings::ReadWindowOpacityAttribute(opacityText);
  // Only a non-empty text changes the host's opacity, but the value read is published as a
  // property either way.
  if (opacityText != nullptr && opacityText[0] != '\0')
    mSkinWidget->SetWindowOpacity(opacity);
  ISkinModel& model = mHandler.GetModel();
  result = DataModel::Bindings::PublishSkinWindowOpacityProperty(model, *mSkinWidget, opacity) && result;
  result = DataModel::Bindings::PublishWindowLoadedProperty(model, *mSkinWidget) && result;
  return result;
}

bool CSkinUIFactory::OnSkinClose()
{
  mHandler.PopElement();
  mHandler.CloseElement();
  // With a light root, the first pair of calls closed the light widget and this one closes the
  // native host under it.
  if (mLightRoot)
  {
    mHandler.PopElement();
    mHandler.CloseElement();
  }
  // Runs once the levels opened by SKIN are closed. The saved state is applied afterwards, and
  // only to a model that was built successfully.
  bool const result = mHandler.Build();
  if (result && mModelState != nullptr)
    mHandler.GetModel().LoadState(*mModelState, false);
  return result;
}

} // namespace AppEngine
} // namespace Corvel
