#pragma once
// CSkinUIElementsHandler: turns the elements of a CVML skin into widgets, layout cells and windows, in
// document order. While the parser walks the document, the handler keeps the element context in stacks
// (parent cell, window/widget/light-widget parents, 3D container, font, text colour, open list, table);
// every element handler reads the context, places its object and pushes its own context, and the matching
// close pops it. An empty stack falls back to the handler's CHandlerState, so a collection item or a
// sub-skin continues building where its element stands in the enclosing skin.
//
// The model side goes through the embedded model factory. Widgets connect to their model objects through
// connect commands run in the factory's "Linking objects..." phase, with release commands (held by the skin
// data) that point them at the model's fallback objects when the skin is disconnected. Build runs the model
// phases, switches the layout on, opens the windows and widgets and runs the post-open commands.
//
// The handler runs on the thread that loads the skin; it takes no locks.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/SkinUI/ISkinUI.h"
#include "Corvel/AppEngine/ISkinWidgetOpenList.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Containers/IConstNamedAttributes.h"
#include "Corvel/Core/C2DSize.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/IMessageLog.h"
#include "Corvel/Core/TIConnect.h"
#include "Corvel/DataModel/Objects/IAction.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/Graphics/CFont.h"
#include "Corvel/Graphics/CFontDescription.h"
#include "Corvel/GUI/OpenGL/C3DColorSurface.h"

namespace Corvel {
namespace DataModel {
namespace Controls {
class CParamControl;
class CParamViewerConfig;
class ICurveViewer;
class IParamViewer;
class IParamViewerConfig;
class ISurfaceViewer;
} // namespace Controls
namespace GUIWidgets {
class CGridGraphics;
class CGUICurveRulerBase;
class CPushableImageWidgetGraphics;
class CPushableWidgetState;
} // namespace GUIWidgets
} // namespace DataModel
namespace Graphics {
class CTextDrawer;
class I2DGraphics;
class ISharedBitmap;
class ISharedImage;
} // namespace Graphics
namespace GUI {
namespace Widgets {
class CTextEditBoxBase;
class CTooltipBase;
} // namespace Widgets
class CGenericWindow;
class CLightWidgetLayoutCell;
class CResourcesManager;
class CWidget;
class CWidgetLayoutCell;
class ICursor;
class ILightWidget;
class IMenu;
class IObject;
class IWidget;
class IWidgetBase;
class IWindow;
} // namespace GUI
namespace Layout {
class CBaseGroupLayoutCell;
class CGroupLayoutCell;
class CTableLayoutCell;
class IGroupLayoutCell;
class ILayoutCell;
class ILayoutOptions;
class ITableLayoutRow;
} // namespace Layout

namespace AppEngine {

class CCustomWidgetParser;
class CWindowController;
class CMenuItemConnect;
class CSkinParser;
class ICustomWidgetFactory;
class ISkinCollectionItemFactoryWithOpenList;

class CSkinUIElementsHandler : public virtual ISkinWidgetOpenList
{
public:
  // Where the next widget is attached: window, native widget and light widget, each possibly null.
  struct SWidgetLevel
  {
    GUI::IWindow* mWindow = nullptr;
    GUI::IWidget* mWidget = nullptr;
    GUI::ILightWidget* mLightWidget = nullptr;
  };

  // The element context of a build, copied by value: twelve words, then the font, the text colour and the
  // light-widget flag.
  class CHandlerState
  {
  public:
    // All words null, the default font description with weight 400 and no underline, black, light widgets.
    CHandlerState();
    // The context where the handler's current element stands: tops of the stacks, else the state's fields.
    // The open list is null when it is transient or when a collection template is built.
    explicit CHandlerState(CSkinUIElementsHandler& handler);

    // 1-2: the parent of cells when the cell stack is empty, and its insertion point.
    Layout::IGroupLayoutCell* mRootCell = nullptr;
    Layout::ILayoutCell* mRootCellSetting = nullptr;
    // 3-4: the table the TABLE and TABLE_ROW elements use, and its current row.
    Layout::CTableLayoutCell* mTableCell = nullptr;
    Layout::ITableLayoutRow* mTableCellSetting = nullptr;
    // 5-7: the defaults of the widget-level stack.
    SWidgetLevel mLevel;
    // 8-10: the level of the element closed last.
    SWidgetLevel mLastClosed;
    // 11: the current 3D container (a viewer or a 3D object).
    void* m3DContainer = nullptr;
    // 12: the list that collects the open commands.
    ISkinWidgetOpenList* mOpenList = nullptr;
    Graphics::CFontDescription mFont;
    // RGB in the low 24 bits.
    int mTextColor = 0;
    bool mLightWidgets = true;
  };

  typedef Core::TIReturnCommand<bool> IPostOpenCommand;
  // The link-time command that adds one menu item, separator or sub-menu (SkinUIMenus.h).
  typedef AppEngine::CMenuItemConnect CMenuItemConnect;

  // skinData receives what the build creates (not owned); targetModel, when given, is the model the
  // factory publishes into; ownerSkinData is set when the handler builds a collection item of that skin;
  // ownerContext is handed unchanged to sub-skins and collection items.
  CSkinUIElementsHandler(Core::IMessageLog* log, CSkinParser* parser, ISkinUI* skinData,
                         GUI::CResourcesManager* resources, ISkinModel* targetModel = nullptr,
                         ISkinUI* ownerSkinData = nullptr, void* ownerContext = nullptr);
  // Deletes the queued open and post-open commands unrun.
  ~CSkinUIElementsHandler() override;
  CSkinUIElementsHandler(CSkinUIElementsHandler const&) = delete;
  CSkinUIElementsHandler& operator=(CSkinUIElementsHandler const&) = delete;

  // ---- Open list ----
  void AddOpenCommand(GUI::IObject* widget, Core::ICommand* command) override;
  void RemoveOpenCommand(GUI::IObject* widget) override;
  bool IsTransientOpenList() override { return true; }
  int GetOpenCommandsCount() const { return static_cast<int>(mOpenCommands.size()); }
  void AddPostOpenCommand(IPostOpenCommand* command) { mPostOpenCommands.push_back(command); }

  // ---- Context ----
  // Empties every stack and pending list (queued commands are deleted unrun), puts back the default state
  // and clears the model factory's queues.
  void Reset();
  void SetState(CHandlerState const& state);
  CHandlerState GetState();
  void PushOpenList(ISkinWidgetOpenList* list) { mOpenLists.push_back(list); }
  void PopOpenList();
  void SetLayoutActivation(bool active) { mLayoutActivation = active; }
  // Records a user-interface collection item factory made during this build (not owned); Build detaches
  // it from a transient open list.
  void AddCollectionItemFactory(ISkinCollectionItemFactoryWithOpenList* factory);

  // Tops of the stacks, else the state's fields.
  Layout::IGroupLayoutCell* GetCurrentCell();
  SWidgetLevel GetCurrentLevel();
  Layout::CTableLayoutCell* GetCurrentTable();
  void* GetCurrent3DContainer();
  ISkinWidgetOpenList* GetCurrentOpenList();
  Graphics::CFontDescription const& GetCurrentFont();
  int GetCurrentTextColor();
  SWidgetLevel GetLastClosed() const { return mLastClosed; }
  std::vector<Layout::ILayoutCell*> const& GetTopLevelCells() const { return mTopLevelCells; }

  void PushTable(Layout::CTableLayoutCell* table) { mTables.push_back(table); }
  void PopTable();
  void Push3DContainer(void* container) { m3DContainers.push_back(container); }
  void Pop3DContainer();
  void PushLevel(SWidgetLevel const& level) { mLevels.push_back(level); }

  // ---- Build pass ----
  // Starts the model of the build ("id" names it); template marks a collection's template item.
  bool BeginBuild(Containers::IConstNamedAttributes const& attributes, bool isTemplate);
  // The model phases, the layout switched on, the open commands and the post-open commands.
  bool Build();
  bool IsTemplateBuild() const { return mFactory.IsPrototypeMode(); }

  // ---- Element operations ----
  // Pops the font, colour and cell stacks (each when not empty).
  bool PopElement();
  // The generic close: the top level becomes the last closed one and is popped.
  bool CloseElement();
  // COLUMN (1), ROW (0), LAYER_STACK (2), CELL.
  bool OpenGroupCell(Containers::IConstNamedAttributes const& attributes, int layoutType);
  // Adds cell (may be null: an empty level) to the current parent with the element's alignment options.
  bool AddCell(Layout::ILayoutCell* cell, Containers::IConstNamedAttributes const& attributes);
  // The common tail of the light widget elements; host is the element's host flag (1: the skin data owns
  // the widget).
  bool AddWidget(GUI::ILightWidget* widget, Containers::IConstNamedAttributes const& attributes,
                 bool mouseSensitive, Core::C2DSize const& size, bool autoWidth, bool autoHeight, bool useSize,
                 int host);
  // Queues the window's opening in the innermost current container.
  void QueueOpenCommand(GUI::IWindow* window);
  // WINDOW and CVML_WINDOW.
  bool AddWindow(GUI::IWindow* window, Containers::IConstNamedAttributes const& attributes);
  // A width or height ("side") the element (SKIN or a window element) asks for, bounded to
  // Layout::kMaxWindowExtent, with a warning in the load report when larger.
  int BoundWindowSide(char const* element, char const* side, int value);
  // The current cell, when it has no parent, sizes the element's window or editor: the end of the build
  // warns when its content asked for more than Layout::kMaxWindowExtent a side (the cell bounds itself).
  void WatchWindowCell(char const* element);
  // Each window laid out by this build takes its area from the skin's account (Core::CSkinAccount),
  // given back when this build's skin data is released; a window the account cannot hold is never opened,
  // with a warning in the load report.
  void BoundWindowsArea();

  // ---- Common attribute groups ----
  // Font and colour of the element, pushed; reset starts the font from the process default.
  bool ParseTextStyle(Containers::IConstNamedAttributes const& attributes, bool reset = false);
  // The window element's options and objects through its controller (owned by the model), the post-open
  // command that shows a visible window, and, unless a template is built, the controller pushed as the
  // open list of the window's content (the window's close pops it).
  bool ApplyWindowOptions(GUI::IWindow* window, Containers::IConstNamedAttributes const& attributes);
  bool ParseGroupLayoutAttributes(Layout::CGroupLayoutCell& cell, Containers::IConstNamedAttributes const& attributes);
  // Current font and colour, transparent, no auto-size; "fit_text", "multiline", "word_break",
  // "text_h_align" and "text_v_align". True.
  bool ApplyTextDrawerOptions(Graphics::CTextDrawer& drawer, Containers::IConstNamedAttributes const& attributes);
  // Colours, border, font and typing mode of a native edit box, its widget options and its placement
  // ("width" 100 by "height" 20 by default, no auto-sizing).
  bool ApplyEditBoxOptions(GUI::Widgets::CTextEditBoxBase& box, Containers::IConstNamedAttributes const& attributes);
  // The viewer configuration, fine ratio and published value of a parameter control, which becomes a
  // capture of the skin data.
  bool ApplyParamControlOptions(DataModel::Controls::CParamControl& control,
                                Containers::IConstNamedAttributes const& attributes, char const* prefix);
  // The images of the five widget states from "image" and its "_disabled", "_hover", "_focus" and "_pushed"
  // variants (the plain image where a state has none); then the drawer's size. True.
  bool LoadStateImages(DataModel::GUIWidgets::CPushableImageWidgetGraphics& drawer,
                       Containers::IConstNamedAttributes const& attributes);
  // The images of the five widget states from the attribute name and its state variants ("_disabled",
  // "_hover", "_focus", "_pushed"); a state without its own file takes the plain image. set gets the state's
  // index (normal 1, disabled 0, focus 2, hover 3, pushed 4), the image, its mouse image (may be null) and
  // whether the image has transparency; the references are released after the call.
  void LoadStateImageSet(Containers::IConstNamedAttributes const& attributes, char const* name,
                         std::function<void(int, Graphics::ISharedImage&, Graphics::ISharedBitmap*, bool)> const& set);
  // The meter's configuration and its "<id>.value".
  bool ApplyMeterOptions(DataModel::Controls::IParamViewer& meter, Containers::IConstNamedAttributes const& attributes);
  // The prefixed configuration attributes and the "<id>.<prefix>positions_count", "zoom" and "offset"
  // objects.
  bool ApplyParamViewerConfig(DataModel::Controls::IParamViewerConfig& config,
                              Containers::IConstNamedAttributes const& attributes, char const* prefix);
  // The x and y configurations (prefix + "x_", prefix + "y_"), the orientation and its object.
  bool ApplyCurveViewerOptions(DataModel::Controls::ICurveViewer& viewer,
                               Containers::IConstNamedAttributes const& attributes, char const* prefix);
  // The x, y and z configurations (prefix + "x_", "y_", "z_").
  bool ApplySurfaceViewerOptions(DataModel::Controls::ISurfaceViewer& viewer,
                                 Containers::IConstNamedAttributes const& attributes, char const* prefix);
  // The window's style flags from the window attributes. True.
  bool ReadWindowFlags(GUI::CGenericWindow& window, Containers::IConstNamedAttributes const& attributes);
  // The attributes of a window element's content widget.
  Containers::CNamedAttributes MakeWindowContentAttributes(Containers::IConstNamedAttributes const& attributes);
  bool ParseGroupCellAttributes(Layout::CBaseGroupLayoutCell& cell,
                                Containers::IConstNamedAttributes const& attributes);
  bool ParseLayoutOptions(Layout::ILayoutOptions* options, Containers::IConstNamedAttributes const& attributes);
  // "draw_style": points, wireframe, else solid.
  DataModel::GUIWidgets::E3DDrawStyle Parse3DDrawStyle(Containers::IConstNamedAttributes const& attributes);
  // The font attributes applied to font (relative sizes against its current size).
  void ParseFont(Graphics::IFontDescription& font, Containers::IConstNamedAttributes const& attributes);
  // Colours, delay, show time and click behaviour of a tooltip, and its font: the default font with the
  // font attributes applied.
  void ParseTooltip(GUI::Widgets::CTooltipBase& tooltip, Containers::IConstNamedAttributes const& attributes);
  // Opacity, visibility and position of a 3-D object, then "<id>.opacity" and "<id>.visible"; both are
  // attempted, the result is their and.
  bool Parse3DObjectAttributes(GUI::OpenGL::I3DObject& object, Containers::IConstNamedAttributes const& attributes);
  // "<id>.pushed" of a pushable widget's state, read-only.
  bool ExposePushedState(DataModel::GUIWidgets::CPushableWidgetState& state,
                         Containers::IConstNamedAttributes const& attributes);

  // ---- Widget options ----
  // The cursor of "cursor", or null (the widget keeps its default).
  GUI::ICursor* ParseCursor(Containers::IConstNamedAttributes const& attributes);
  // The image named through the parts with its drawing mask and the image for mouse hit tests (each a new
  // reference or null); true when the image has transparency.
  bool LoadImageWithMasks(Containers::IConstNamedAttributes const& attributes, std::vector<std::string> const& parts,
                          Graphics::ISharedImage*& image, Graphics::ISharedBitmap*& mouseImage);
  bool ApplyWidgetOptions(GUI::CWidget& widget, Containers::IConstNamedAttributes const& attributes);
  bool ApplyLightWidgetOptions(GUI::ILightWidget& widget, Containers::IConstNamedAttributes const& attributes);
  GUI::CWidgetLayoutCell* CreateWidgetCell(GUI::IWidget& widget, Containers::IConstNamedAttributes const& attributes,
                                           Core::C2DSize const& size, bool autoWidth, bool autoHeight, bool useSize);
  GUI::CLightWidgetLayoutCell* CreateLightWidgetCell(GUI::ILightWidget& widget,
                                                     Containers::IConstNamedAttributes const& attributes,
                                                     Core::C2DSize const& size, bool autoWidth, bool autoHeight,
                                                     bool useSize);
  bool RegisterNativeWidget(GUI::CWidget& widget, Containers::IConstNamedAttributes const& attributes,
                            Core::C2DSize const& size, bool autoWidth, bool autoHeight, bool useSize);
  bool RegisterAdapterWidget(GUI::CWidget& adapter, GUI::ILightWidget* root,
                             Containers::IConstNamedAttributes const& attributes, Core::C2DSize const& size,
                             bool autoWidth, bool autoHeight, bool useSize);
  void QueueWidgetOpening(GUI::CWidget& widget);
  bool ExposeControlValue(DataModel::Controls::CParamControl& control,
                          Containers::IConstNamedAttributes const& attributes, char const* prefix);

  // ---- Referenced identifiers and connections ----
  // The model factory's link-pass handlers, then one id-recording handler per widget element.
  void RegisterPreParseHandlers();
  bool PreParseView3D(Containers::IConstNamedAttributes const& attributes);
  void ConnectConstString(Core::TIConnect<DataModel::Objects::IConstCaptureString>& widget,
                          Containers::IConstNamedAttributes const& attributes, char const* prefix = "");
  void ConnectString(Core::TIConnect<DataModel::Objects::ICaptureString>& widget,
                     Containers::IConstNamedAttributes const& attributes, char const* prefix = "");
  void ConnectConstParam(Core::TIConnect<DataModel::Objects::IConstCaptureParam>& widget,
                         Containers::IConstNamedAttributes const& attributes);
  void ConnectParam(Core::TIConnect<DataModel::Objects::ICaptureParam>& widget,
                    Containers::IConstNamedAttributes const& attributes, char const* prefix = "");
  void ConnectParamInfo(DataModel::Controls::CParamViewerConfig& config,
                        Containers::IConstNamedAttributes const& attributes, char const* prefix = "");
  void ConnectCurve(Core::TIConnect<DataModel::Objects::IConstCaptureCurve>& widget,
                    Containers::IConstNamedAttributes const& attributes, char const* prefix = "");
  void ConnectSurface(Core::TIConnect<DataModel::Objects::IConstCaptureSurface>& widget,
                      Containers::IConstNamedAttributes const& attributes);
  void ConnectAction(Core::TIConnect<DataModel::Objects::IConstAction>& widget,
                     Containers::IConstNamedAttributes const& attributes);

  // ---- Element table ----
  // The model factory's creation handlers, then the open and close handlers of every built-in element,
  // then the custom widget types; calling it again renews every registration.
  void RegisterElementHandlers();
  // A custom widget element, registered after the built-in ones (so it replaces one of the same name);
  // ownership 1: the handler deletes factory.
  void AddCustomWidgetType(char const* name, ICustomWidgetFactory const* factory, int ownership);
  std::vector<std::unique_ptr<CCustomWidgetParser>> const& GetCustomWidgetTypes() const { return mCustomWidgetTypes; }

  // ---- Access ----
  CSkinModelFactory& GetModelFactory() { return mFactory; }
  ISkinModel& GetModel() { return *mFactory.GetModel(); }
  ISkinUI* GetSkinData() const { return mSkinData; }
  ISkinUI* GetOwnerSkinData() const { return mOwnerSkinData; }
  void* GetOwnerContext() const { return mOwnerContext; }
  CSkinParser* GetParser() const { return mParser; }
  Core::IMessageLog* GetLog() const { return mLog; }
  GUI::CResourcesManager& GetResources() { return *mResources; }

private:
  typedef std::pair<GUI::IObject*, Core::ICommand*> OpenCommand;

  void AddMessage(int type, std::string const& text);
  // Hands the two commands of a connection to the factory and the skin data.
  template <class TCommands>
  void QueueConnection(TCommands const& commands);
  // The layout cell of a widget, built, configured and added to the parent.
  template <class TCell, class TWidget>
  TCell* CreateCell(TWidget& widget, Containers::IConstNamedAttributes const& attributes, Core::C2DSize const& size,
                    bool autoWidth, bool autoHeight, bool useSize);
  // Cursor, visibility, auto focus, enabled, opacity: the steps native and light widgets share (before and
  // after the buffering step).
  bool ApplyCommonOptionsHead(GUI::IWidgetBase& widget, Containers::IConstNamedAttributes const& attributes);
  bool ApplyCommonOptionsTail(GUI::IWidgetBase& widget, Core::IEnable* enable,
                              Containers::IConstNamedAttributes const& attributes);
  typedef bool (CSkinUIElementsHandler::*OpenHandler)(Containers::IConstNamedAttributes const&);
  typedef bool (CSkinUIElementsHandler::*CloseHandler)();
  // One row of the element table; close may be null (no close handler).
  void RegisterElement(char const* name, OpenHandler open, CloseHandler close);
  // The rows of the element table, group by group, each group in a source file of its own.
  void RegisterLayoutElements();       // LOAD_FONT to WIDGET
  void RegisterSubSkinElements();      // CVML_WINDOW, CVML_WIDGET
  void RegisterTextElements();         // TEXT, TEXT_FIELD, TEXT_EDIT_BOX, IMAGE, TOOLTIP
  void RegisterParamControlElements(); // IMAGE_PARAM_BUTTON to INVISIBLE_PARAM_MENU_BUTTON
  void RegisterPadElements();          // XYZ_PARAM_SCRATCH_PAD to XY_ZOOM_SELECT_PAD
  void RegisterParamTextElements();    // PARAM_TEXT to PARAM_TEXT_CONTROL, PARAM_TOOLTIP
  void RegisterGraphElements();        // RULER to SURFACE_COLORMAP_2DPLOT
  void RegisterActionMenuElements();   // IMAGE_ACTION_BUTTON to FILE_SELECT_MENU

  // ---- 3-D and system widget elements (CSkinUIElementsHandler3DElements.cpp,
  //      CSkinUIElementsHandlerSystemElements.cpp) ----
  void Register3DElements();     // VIEW_3D to GL_OBJECT_3D
  void RegisterSystemElements(); // SYSTEM_PARAM_CHECKBOX, SYSTEM_PARAM_DROPDOWN_LIST, SYSTEM_ACTION_BUTTON
  // A 3-D viewer over a new scene, pushed on the 3-D stack; fails inside another viewer.
  bool OnView3DStart(Containers::IConstNamedAttributes const& attributes);
  // Pops the 3-D stack, then the generic close.
  bool OnView3DEnd();
  // The 3-D objects, added to the current scene and pushed on the 3-D stack; each fails outside a viewer.
  bool OnXYCurves3DStart(Containers::IConstNamedAttributes const& attributes);
  bool OnColorSurface3DStart(Containers::IConstNamedAttributes const& attributes);
  bool OnGrid3DStart(Containers::IConstNamedAttributes const& attributes);
  bool OnGLObject3DStart(Containers::IConstNamedAttributes const& attributes);
  // The close of every 3-D object: pops the 3-D stack when it is not empty.
  bool On3DObjectEnd();
  // Adds object to the current container, pushes it and applies the common 3-D object options.
  bool Add3DObject(GUI::OpenGL::C3DObjectBase* object, Containers::IConstNamedAttributes const& attributes);
  // Native controls bound to a parameter or an action, placed at "width" by "height" (default their own).
  bool OnSystemParamCheckBoxStart(Containers::IConstNamedAttributes const& attributes);
  bool OnSystemParamDropDownListStart(Containers::IConstNamedAttributes const& attributes);
  bool OnSystemActionButtonStart(Containers::IConstNamedAttributes const& attributes);
  // ---- end of 3-D and system widget elements ----

  // ---- Collection elements (CSkinUIElementsHandlerCollectionElements.cpp) ----
  // COLLECTION and FOREACH: the model side creates the collection and records the content; the close
  // gives the pending collection a user-interface item factory starting from the element's context.
  void RegisterCollectionElements();
  bool OnCollectionStart(Containers::IConstNamedAttributes const& attributes);
  bool OnCollectionEnd();
  bool OnForEachStart(Containers::IConstNamedAttributes const& attributes);
  bool OnForEachEnd();
  // The close of both: the item factory of the recorded content, handed to the pending collection.
  bool EndCollectionElement(bool forEach);
  // ---- end of collection elements ----

  // ---- Layout, window and sub-skin elements (CSkinUIElementsHandlerLayoutElements.cpp) ----
  // Registers the font file of "file" with the platform and records it in the skin data. Pushes nothing.
  bool OpenLoadFont(Containers::IConstNamedAttributes const& attributes);
  // Group cells of layout types 1, 0, 2 and the one "layout_type" names; closed by PopElement.
  bool OpenColumn(Containers::IConstNamedAttributes const& attributes);
  bool OpenRow(Containers::IConstNamedAttributes const& attributes);
  bool OpenCell(Containers::IConstNamedAttributes const& attributes);
  bool OpenLayerStack(Containers::IConstNamedAttributes const& attributes);
  bool CloseColumn();
  bool CloseRow();
  bool CloseCell();
  bool CloseLayerStack();
  // A table cell, pushed on the table stack and the cell stack.
  bool OpenTable(Containers::IConstNamedAttributes const& attributes);
  bool CloseTable();
  // A new current row of the current table; its close pops the font and colour only.
  bool OpenTableRow(Containers::IConstNamedAttributes const& attributes);
  bool CloseTableRow();
  // The nine-image frame, a light widget.
  bool OpenImageGroupBox(Containers::IConstNamedAttributes const& attributes);
  // A light widget over an empty drawer (hit-testable with mouse_sensitive "true").
  bool OpenWidget(Containers::IConstNamedAttributes const& attributes);
  // A generic window whose content is a WIDGET; CloseWindow pops the window's open list, then the
  // content's and the window's levels (also the close of CVML_WINDOW).
  bool OpenWindow(Containers::IConstNamedAttributes const& attributes);
  bool CloseWindow();
  // The content of a window element, opened by open from the element's attributes with the width and
  // height bounded; its cell watched.
  bool OpenWindowContent(char const* element, Containers::IConstNamedAttributes const& attributes,
                         bool (CSkinUIElementsHandler::*open)(Containers::IConstNamedAttributes const&));
  // ---- end of layout elements ----

  // ---- Sub-skin elements (CSkinUIElementsHandlerSubSkinElements.cpp) ----
  // A WIDGET holding a sub-skin light widget loaded among the post-open commands, with its "<id>.src",
  // "<id>.innerCVML", "<id>.loaded" and, when persistent, "<id>.persistent_data" objects.
  bool OpenCvmlWidget(Containers::IConstNamedAttributes const& attributes);
  // A generic window whose content is a CVML_WIDGET; closed by CloseWindow.
  bool OpenCvmlWindow(Containers::IConstNamedAttributes const& attributes);
  // Pre-parse: the names a sub-skin refers to become referenced names of this skin.
  void RegisterSubSkinPreParseHandlers();
  bool PreParseSubSkin(Containers::IConstNamedAttributes const& attributes);
  bool PreParseSubSkinWindow(Containers::IConstNamedAttributes const& attributes);
  // ---- end of sub-skin elements ----

  // ---- Text, image and tooltip elements (CSkinUIElementsHandlerTextElements.cpp) ----
  bool OpenText(Containers::IConstNamedAttributes const& attributes);
  bool OpenTextField(Containers::IConstNamedAttributes const& attributes);
  bool OpenTextEditBox(Containers::IConstNamedAttributes const& attributes);
  bool OpenImage(Containers::IConstNamedAttributes const& attributes);
  bool OpenTooltip(Containers::IConstNamedAttributes const& attributes);
  bool CloseTooltip() { return true; }
  // The size of a text element from "width" and "height" (-1: its text's): the drawer sizes itself on the
  // automatic axes, and a text without a width never wraps.
  Core::C2DSize SizeTextDrawer(Graphics::CTextDrawer& drawer, Containers::IConstNamedAttributes const& attributes);
  // Queues the attachment of a tooltip or popup menu to the current context's light widget, else its native
  // widget, else its window; nothing when the context holds none or a template is built.
  void AttachToCurrentWidget(GUI::IChildCreate& child);
  // ---- end of text elements ----

  // ---- Parameter control elements (CSkinUIElementsHandlerParamControlElements.cpp) ----
  // IMAGE_PARAM_BUTTON to INVISIBLE_PARAM_MENU_BUTTON; each closes with CloseElement.
  bool OpenImageParamButton(Containers::IConstNamedAttributes const& attributes);
  bool OpenImageParamToggleSwitch(Containers::IConstNamedAttributes const& attributes);
  bool OpenInvisibleParamToggleSwitch(Containers::IConstNamedAttributes const& attributes);
  bool OpenImageParamSlider(Containers::IConstNamedAttributes const& attributes);
  bool OpenImageParamMeter(Containers::IConstNamedAttributes const& attributes);
  bool OpenImageParamLinearMeter(Containers::IConstNamedAttributes const& attributes);
  bool OpenImageParamKnob(Containers::IConstNamedAttributes const& attributes);
  bool OpenImageParamMenuButton(Containers::IConstNamedAttributes const& attributes);
  bool OpenInvisibleParamMenuButton(Containers::IConstNamedAttributes const& attributes);
  // ---- end of parameter control elements ----

  // ---- Pad and parameter text elements (CSkinUIElementsHandlerPadElements.cpp,
  //      CSkinUIElementsHandlerParamTextElements.cpp) ----
  bool OpenXYZParamScratchPad(Containers::IConstNamedAttributes const& attributes);
  bool OpenXYZImageParamJoystick(Containers::IConstNamedAttributes const& attributes);
  bool OpenXYParamPad(Containers::IConstNamedAttributes const& attributes);
  bool OpenXYZoomSelectPad(Containers::IConstNamedAttributes const& attributes);
  bool OpenParamText(Containers::IConstNamedAttributes const& attributes);
  bool OpenParamTextEditBox(Containers::IConstNamedAttributes const& attributes);
  bool OpenInvisibleParamButton(Containers::IConstNamedAttributes const& attributes);
  bool OpenParamTextControl(Containers::IConstNamedAttributes const& attributes);
  bool OpenParamTooltip(Containers::IConstNamedAttributes const& attributes);
  bool CloseParamTooltip();
  // Logs "<element>, not connected to any parameter (<axes>)" unless one of the named attributes is present.
  void WarnIfNotConnected(Containers::IConstNamedAttributes const& attributes, std::vector<char const*> const& ids,
                          char const* axes);
  // ---- end of pad and parameter text elements ----

  // ---- Graph and ruler elements (CSkinUIElementsHandlerGraphElements.cpp) ----
  bool OpenRuler(Containers::IConstNamedAttributes const& attributes);
  bool OpenColorScale(Containers::IConstNamedAttributes const& attributes);
  bool OpenGrid(Containers::IConstNamedAttributes const& attributes);
  bool OpenCurveGraph(Containers::IConstNamedAttributes const& attributes);
  bool OpenXYCurvesGraph(Containers::IConstNamedAttributes const& attributes);
  bool OpenCurveGrid(Containers::IConstNamedAttributes const& attributes);
  bool OpenCurveXScale(Containers::IConstNamedAttributes const& attributes);
  bool OpenCurveYScale(Containers::IConstNamedAttributes const& attributes);
  bool OpenCurveOverTimeColorMap(Containers::IConstNamedAttributes const& attributes);
  bool OpenSurfaceColorMap2DPlot(Containers::IConstNamedAttributes const& attributes);
  // The line colours, pen styles and subdivision counts of GRID and CURVE_GRID.
  void ApplyGridLineOptions(DataModel::GUIWidgets::CGridGraphics& grid,
                            Containers::IConstNamedAttributes const& attributes);
  // CURVE_XSCALE and CURVE_YSCALE, after their widget is made.
  bool OpenCurveScale(DataModel::GUIWidgets::CGUICurveRulerBase* scale,
                      Containers::IConstNamedAttributes const& attributes, bool xAxis);
  // Sets the drawer to (width, height), each -1 as 0, and adds the display widget; automatic dimensions
  // are those whose attribute is -1.
  bool AddDisplayWidget(GUI::ILightWidget* widget, Graphics::I2DGraphics& drawer,
                        Containers::IConstNamedAttributes const& attributes);
  // ---- end of graph elements ----

  // ---- Action button and menu elements (CSkinUIElementsHandlerActionMenuElements.cpp) ----
  // The action buttons close with CloseElement; POPUP_MENU with ClosePopupMenu, MENU_ITEM with
  // CloseMenuItem; MENU_SEPARATOR and FILE_SELECT_MENU have no close handler.
  bool OpenImageActionButton(Containers::IConstNamedAttributes const& attributes);
  bool OpenInvisibleActionButton(Containers::IConstNamedAttributes const& attributes);
  bool OpenPopupMenu(Containers::IConstNamedAttributes const& attributes);
  bool ClosePopupMenu();
  bool OpenMenuItem(Containers::IConstNamedAttributes const& attributes);
  bool CloseMenuItem();
  bool OpenMenuSeparator(Containers::IConstNamedAttributes const& attributes);
  bool OpenFileSelectMenu(Containers::IConstNamedAttributes const& attributes);
  // The link-time command of an item placed in the open item's sub-menu (that item then has sub-items),
  // else in the current popup menu; null outside of a menu.
  CMenuItemConnect* CreateMenuItem();
  // ---- end of action button and menu elements ----

  void RegisterPreParse(char const* name, bool (CSkinUIElementsHandler::*handler)(Containers::IConstNamedAttributes const&));
  bool PreParseStringId(Containers::IConstNamedAttributes const& attributes);
  bool PreParseParamId(Containers::IConstNamedAttributes const& attributes);
  bool PreParseXYZ(Containers::IConstNamedAttributes const& attributes);
  bool PreParseZoomPad(Containers::IConstNamedAttributes const& attributes);
  bool PreParseParamInfo(Containers::IConstNamedAttributes const& attributes);
  bool PreParseGrid(Containers::IConstNamedAttributes const& attributes);
  bool PreParseCurve(Containers::IConstNamedAttributes const& attributes);
  bool PreParseXYCurves(Containers::IConstNamedAttributes const& attributes);
  bool PreParseSurface(Containers::IConstNamedAttributes const& attributes);
  bool PreParseAction(Containers::IConstNamedAttributes const& attributes);
  bool PreParseMenuItem(Containers::IConstNamedAttributes const& attributes);
  bool PreParseFileSelectMenu(Containers::IConstNamedAttributes const& attributes);

  Core::IMessageLog* mLog;
  CSkinParser* mParser;
  ISkinUI* mSkinData;
  ISkinUI* mOwnerSkinData;
  void* mOwnerContext;
  GUI::CResourcesManager* mResources;
  CSkinModelFactory mFactory;

  std::deque<Layout::IGroupLayoutCell*> mCells;
  std::deque<SWidgetLevel> mLevels;
  std::deque<void*> m3DContainers;
  std::deque<std::unique_ptr<Graphics::CFontDescription>> mFonts;
  std::deque<int> mTextColors;
  std::deque<ISkinWidgetOpenList*> mOpenLists;
  std::deque<Layout::CTableLayoutCell*> mTables;
  // The open MENU_ITEM commands and the popup menu being built (menu elements).
  std::deque<CMenuItemConnect*> mMenus;
  GUI::IMenu* mPopupMenu = nullptr;
  SWidgetLevel mLastClosed;
  CHandlerState mState;

  std::vector<OpenCommand> mOpenCommands;
  std::vector<IPostOpenCommand*> mPostOpenCommands;
  std::vector<ISkinCollectionItemFactoryWithOpenList*> mCollectionItemFactories;
  std::vector<Layout::ILayoutCell*> mTopLevelCells;
  // The cells of the windows and the editor root, with their element names and the windows' controllers
  // (WatchWindowCell).
  struct SWatchedCell
  {
    GUI::CWidgetLayoutCell* mCell;
    std::string mElement;
    CWindowController* mController;  // null for the editor root
  };
  std::vector<SWatchedCell> mWindowCells;
  // The controller of the window element being opened, until its content cell is watched.
  CWindowController* mOpeningWindow = nullptr;
  bool mLayoutActivation;
  // The font tooltip fonts start from (default description), made on first use.
  std::unique_ptr<Graphics::CFont> mTooltipBaseFont;
  std::vector<std::unique_ptr<CCustomWidgetParser>> mCustomWidgetTypes;
};

// A collection item factory of a skin build as the build pass sees it: the open list its items use.
class ISkinCollectionItemFactoryWithOpenList
{
public:
  virtual ISkinWidgetOpenList* GetOpenList() = 0;
  virtual void SetOpenList(ISkinWidgetOpenList* list) = 0;
  virtual ~ISkinCollectionItemFactoryWithOpenList() {}
};

} // namespace AppEngine
} // namespace Corvel
