#pragma once
// CSkinUIFactory: loads one CVML skin document, from a file or from text, into a widget that shows skins,
// in two passes over the document: a pre-parse pass that records the model's name and the identifiers the
// document refers to, then the creation pass that builds the model and the elements. The factory handles
// the root element SKIN itself: description texts, report flags, refresh priority, right-click action,
// background, size, the root widget, the window opacity and the "window.opacity" and "window.loaded"
// objects. A factory serves one host; the parser's element handlers are replaced at the start of each
// pass, so documents can be loaded one after the other (ResetState in between).
//
// Runs on the thread that loads the skin; takes no locks.

#include <memory>
#include <vector>

#include "Corvel/AppEngine/SkinUI/CCustomWidgetParser.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"

namespace Corvel {
namespace AppEngine {

class CModelState;
class ISkinWidget;

// The element handlers of the CVML elements other than SKIN, registered on the parser for each pass.
class ISkinElementTable
{
public:
  virtual void RegisterPreParseHandlers(CSkinUIElementsHandler& handler, CSkinParser& parser) = 0;
  virtual void RegisterCreateHandlers(CSkinUIElementsHandler& handler, CSkinParser& parser) = 0;
  virtual ~ISkinElementTable() {}
};

class CSkinUIFactory
{
public:
  // log, parser and skinWidget are not owned and must outlive the factory; resources may be null (the
  // process-wide manager); elements (not owned, may be null) registers the elements besides SKIN.
  CSkinUIFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinWidget* skinWidget,
                 GUI::CResourcesManager* resources, ISkinElementTable* elements = nullptr);
  ~CSkinUIFactory();
  CSkinUIFactory(CSkinUIFactory const&) = delete;
  CSkinUIFactory& operator=(CSkinUIFactory const&) = delete;

  // Back to the initial build context: default font with weight 400, black, light widgets, no root level,
  // every stack and pending list empty.
  void ResetState();

  // Full loads; the pre-parse pass is skipped when it already succeeded for this document. modelState
  // (may be null) is applied to the new model at the end of a build that did not fail.
  bool LoadSkinFile(char const* path, CModelState const* modelState);
  bool LoadSkinText(char const* text, CModelState const* modelState);
  // The pre-parse pass alone; its result is kept for the following full load.
  bool PreParseSkinFile(char const* path);
  bool PreParseSkinText(char const* text);

  // Registers a custom widget element under name with the elements handler, after the built-in elements
  // (a built-in element of that name is replaced); the handler deletes the factory when owns is set.
  // Always true.
  bool AddCustomWidgetFactory(char const* name, ICustomWidgetFactory const* factory, bool owns);

  CSkinUIElementsHandler& GetHandler() { return mHandler; }

  // The SKIN element of each pass.
  bool OnSkinPreParse(Containers::IConstNamedAttributes const& attributes);
  bool OnSkinOpen(Containers::IConstNamedAttributes const& attributes);
  bool OnSkinClose();

private:
  void AddMessage(int type, char const* text);
  // Step 1 of a load: the handlers of the pre-parse pass and the parse; sets the pre-parsed flag.
  bool RunPreParse(char const* document, bool isFile);
  bool RunCreation(char const* document, bool isFile, CModelState const* modelState);
  bool Load(char const* document, bool isFile, CModelState const* modelState);
  void RegisterSkinHandlers(bool preParse);
  // Steps 8 to 11 of the SKIN element.
  bool SetUpRightClickAction(Containers::IConstNamedAttributes const& attributes, bool& mouseSensitive);
  bool SetUpRootWidget(Containers::IConstNamedAttributes const& attributes, bool mouseSensitive);

  Core::IMessageLog* mLog;
  CSkinParser* mParser;
  bool mPreParsed;
  ISkinWidget* mSkinWidget;
  bool mLightRoot;
  CSkinUIElementsHandler mHandler;
  ISkinElementTable* mElements;
  CModelState const* mModelState;
};

} // namespace AppEngine
} // namespace Corvel
