// NSButton, NSPopUpButton, NSTextField, NSNumber and tool-tip rectangles (see Controls.h).
#include "Platform/AppKit/Controls.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Platform/AppKit/Foundation.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/Private/AppKitState.h"
#include "Platform/AppKit/Private/ControlDrawing.h"
#include "Platform/CoreGraphics/CGCairo.h"
#include "Platform/CoreText/CoreText.h"

using namespace Platform::AppKit::Private;

namespace {

// Implements push buttons, switches, pop-up buttons, one-line text fields, integer numbers and
// tool tips as Objective-C classes made at run time. LoadControlClasses binds the plain functions
// below to selectors and has to run before any of the class pointers is used. A control keeps its
// C++ state behind an instance variable; setters change that state and mark the view, and
// drawRect: later paints from it. Key presses go either through the window, which offers key
// equivalents and clicks the default button, or to the focused control. Default buttons and
// tool-tip rectangles live in maps keyed by object address, and one shared hover record follows
// the pointer.
Class gButtonClass = nullptr, gButtonCellClass = nullptr, gPopUpClass = nullptr, gFieldClass = nullptr,
      gNumberClass = nullptr;
// NSView's own implementations, fetched at load time. The controls call them directly, since
// sending the message to self would arrive at the control's override again.
IMP gViewInit = nullptr, gViewDealloc = nullptr;

const char* const kTextType = Platform::AppKit::kPasteboardTextType;

// Made by ButtonInit and deleted by ButtonDealloc; reached through Button().
struct SButtonState
{
  // 3 is drawn as a switch, anything else as a push button. Types 1 and 3 flip their state on a
  // click, and type 1 looks pressed while it is on.
  NSInteger mType = 0;
  NSInteger mBezel = 0;
  NSControlStateValue mState = NSOffState;
  std::string mTitle;
  // A string object made from mTitle on demand. It is dropped whenever the title changes, so
  // mTitle is the value to trust.
  id mTitleString = nullptr;
  bool mAllowsMixed = false;
  bool mEnabled = true;
  SEL mAction = nullptr;
  id mTarget = nullptr;  // not retained
  id mCell = nullptr;    // owned
};

// The link from a cell back to its button. Someone else may retain the cell beyond the button's
// life, so users of mButton have to expect null.
struct SButtonCellState
{
  id mButton = nullptr;  // not retained; cleared when the button goes
};

// State of a pop-up button. The menu and the selection belong to the cell; the button keeps only a
// copy of the selected title.
struct SPopUpState
{
  id mCell = nullptr;    // an NSPopUpButtonCell, owned
  bool mPullsDown = false;
  bool mEnabled = true;
  id mFont = nullptr;    // not retained
  // Refreshed by PopUpSynchronize alone, so a change made directly to the menu shows only after
  // that call.
  std::string mTitle;
  id mTitleString = nullptr;
};

// Drawing and mouse hits both use this inset, so that a press lands on the character seen under
// it.
const double kFieldInset = 4;  // from the field's left edge to the text's origin

struct SFieldState
{
  std::string mText;
  id mTextString = nullptr;
  // Set by the first change to the text, not by gaining the focus. The caret is drawn only while
  // this is true.
  bool mEditing = false;
  // The only kind of selection there is: the whole text or nothing.
  bool mAllSelected = false;
  bool mBordered = true;
  bool mScrollable = false;
  bool mEnabled = true;
  std::size_t mCaret = 0;  // byte offset of the caret, at a character boundary
  // Updated while drawing and read by FieldMouseDown, which therefore works with the scroll
  // position last painted.
  double mScroll = 0;      // how far the text is scrolled left to keep the caret in sight
  CGFloat mBackground[4] = {1, 1, 1, 1};
  CGFloat mTextColor[4] = {0, 0, 0, 1};
  id mFont = nullptr;    // not retained
};

struct SNumberState
{
  int mValue = 0;
};

// One tool-tip rectangle, in the coordinates of its view. The text is not stored: the owner is
// asked for it when needed and gets mUserData back unchanged.
struct SToolTip
{
  NSToolTipTag mTag;
  NSRect mRect;
  id mOwner;
  void* mUserData;
};

// The cells are not retained here, so ButtonDealloc takes out the entries of its own cell before
// releasing it.
std::map<id, id> gDefaultCells;                // window -> default button cell
// Later rectangles lie on top of earlier ones. A view whose last rectangle is removed loses its
// entry.
std::map<id, std::vector<SToolTip>> gToolTips;  // view -> its rectangles
// One counter serves all views, so a tag is not given out twice, not even for different views.
NSToolTipTag gNextTag = 1;

// Reads the state pointer stored under an instance variable. Nothing checks S, so name and type
// have to match what the class was made with.
template <class S>
S* Ivar(id object, char const* name)
{
  // Starts as null so that a lookup that finds nothing yields null; the init methods rely on this
  // to tell whether a state exists.
  void* state = nullptr;
  object_getInstanceVariable(object, name, &state);
  return static_cast<S*>(state);
}

// Instances of subclasses count too. The answer is no for a null object and also while the class
// pointer has not been set yet.
bool IsA(id object, Class cls)
{
  return object != nullptr && cls != nullptr && class_isSubclassOf(object_getClass(object), cls);
}

// Null before initWithFrame: and after the state is deleted. The setters and getters use the
// result unchecked, so they need an initialised button.
SButtonState* Button(id self)
{
  return Ivar<SButtonState>(self, "_buttonState");
}
SPopUpState* PopUp(id self)
{
  return Ivar<SPopUpState>(self, "_popUpButtonState");
}
SFieldState* Field(id self)
{
  return Ivar<SFieldState>(self, "_textFieldState");
}

// An enabled button that is not a switch.
bool IsPushButton(id view)
{
  // The class test has to come first: Button() gives a usable state only for a button.
  return IsA(view, gButtonClass) && Button(view)->mType != 3 && Button(view)->mEnabled;
}

// Built from the size of the frame, so the origin is always (0, 0) whatever the view's position.
NSRect Bounds(id view)
{
  const NSRect frame = ObjCSend<NSRect>(view, "frame");
  return NSMakeRect(0, 0, frame.size.width, frame.size.height);
}

// The control's own cairo state on the current display pass with a top-left origin over the view's bounds;
// null outside a pass.
cairo_t* BeginDrawing(id view)
{
  cairo_t* cr = BeginControlDrawing(NSGraphicsContextCurrentPort());
  if (cr == nullptr)
    return nullptr;
  if (!NSGraphicsContextIsFlipped())
  {
    // Turns a bottom-left origin into a top-left one. In a view 20 high, y = 5 here becomes 15
    // measured from the bottom.
    cairo_translate(cr, 0, Bounds(view).size.height);
    cairo_scale(cr, 1, -1);
  }
  return cr;
}

// Asks for the current port again, so it has to run in the same display pass as BeginDrawing.
void EndDrawing(cairo_t* cr)
{
  EndControlDrawing(NSGraphicsContextCurrentPort(), cr);
}

// Measuring, hit testing and drawing must use the same size, or the caret and presses would drift
// away from the glyphs.
const double kTextSize = 13, kToolTipTextSize = 12;

// Draws text in the interface font with its baseline origin at (x, baseline).
void ShowText(cairo_t* cr, std::string const& text, double x, double baseline, double size = kTextSize)
{
  CControlText(text, size).Draw(cr, x, baseline);
}

// Builds the path from four corner arcs, which cairo joins with straight lines, and leaves filling
// or stroking to the caller.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
  // Keeps opposite corners from overlapping: a box 8 wide and 20 high asked for radius 5 gets 4.
  r = std::min(r, std::min(w, h) / 2);
  // Without a fresh sub-path, a line would run from any earlier current point to the first arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -1.5707963, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, 1.5707963);
  cairo_arc(cr, x + r, y + h - r, r, 1.5707963, 3.1415927);
  cairo_arc(cr, x + r, y + r, r, 3.1415927, 4.712389);
  cairo_close_path(cr);
}

// Only the size of r matters. A highlighted bezel is blue even when pressed is also set.
void Bezel(cairo_t* cr, NSRect r, bool pressed, bool highlighted)
{
  // With an outline one unit wide, the half-unit inset lets the edge cover whole pixels: a line
  // centred on 1.5 reaches from 1 to 2.
  RoundedRect(cr, 1.5, 1.5, r.size.width - 3, r.size.height - 3, 5);
  if (highlighted)
    cairo_set_source_rgb(cr, 0.30, 0.55, 0.95);
  else
    cairo_set_source_rgb(cr, pressed ? 0.82 : 0.98, pressed ? 0.82 : 0.98, pressed ? 0.82 : 0.98);
  // The path is kept, as the outline below strokes the same shape.
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void CenteredText(cairo_t* cr, std::string const& text, NSRect r, double grey)
{
  cairo_set_source_rgb(cr, grey, grey, grey);
  CControlText const line(text, kTextSize);
  line.Draw(cr, (r.size.width - line.Width()) / 2, r.size.height / 2 + 4.5);
}

id SuperInit(id self, NSRect frame)
{
  // The cast restores the real signature. The frame is a struct passed by value, so calling
  // through the bare IMP type would pass the arguments wrongly.
  return reinterpret_cast<id (*)(id, SEL, NSRect)>(gViewInit)(self, sel_registerName("initWithFrame:"), frame);
}
// Has to be the last step of a dealloc, after the control's own state is gone.
void SuperDealloc(id self)
{
  reinterpret_cast<void (*)(id, SEL)>(gViewDealloc)(self, sel_registerName("dealloc"));
}

// Shared answer for isFlipped and for the acceptsFirstResponder of buttons and pop-up buttons.
BOOL AnswerYes(id, SEL)
{
  return YES;
}

// Only marks the view; the drawing happens later, in drawRect:.
void Redisplay(id view)
{
  ObjCSend<void, BOOL>(view, "setNeedsDisplay:", YES);
}

// Whether the control is its window's first responder (drawn with a focus ring).
bool HasFocus(id view)
{
  id window = ObjCSend<id>(view, "window");
  return window != nullptr && ObjCSend<id>(window, "firstResponder") == view;
}

// Leaves its own colour and line width set, so whatever is drawn next has to choose its own.
void FocusRing(cairo_t* cr, double x, double y, double w, double h, double r)
{
  RoundedRect(cr, x, y, w, h, r);
  cairo_set_source_rgba(cr, 0.25, 0.50, 0.95, 0.8);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

// Buttons and pop-up buttons redraw when they take or give up the focus.
BOOL ControlFocusChanged(id self, SEL)
{
  // Marking is enough here, since drawRect: asks HasFocus itself when it runs. The YES below lets
  // the focus change go ahead.
  Redisplay(self);
  return YES;
}

// ---- NSButton ----

id ButtonInit(id self, SEL, NSRect frame)
{
  self = SuperInit(self, frame);
  // A second initWithFrame: keeps the state that is already there.
  if (Button(self) == nullptr)
    object_setInstanceVariable(self, "_buttonState", new SButtonState);
  return self;
}
void ButtonDealloc(id self, SEL)
{
  if (SButtonState* state = Button(self))
  {
    if (state->mCell != nullptr)
    {
      // Goes through all windows, as the same cell may be the default of more than one. erase
      // returns the next entry, so the loop goes on safely after a removal.
      for (auto it = gDefaultCells.begin(); it != gDefaultCells.end();)
        it = it->second == state->mCell ? gDefaultCells.erase(it) : std::next(it);
      // Cut the link before the release: the release may free the cell, and a cell that lives on
      // must not point to a dead button.
      StateOf<SButtonCellState>(state->mCell)->mButton = nullptr;
      objc_release(state->mCell);
    }
    objc_release(state->mTitleString);
    delete state;
    // Any message that arrives while NSView tears the object down then finds no state instead of a
    // deleted one.
    object_setInstanceVariable(self, "_buttonState", nullptr);
  }
  // The map is keyed by address, so a leftover entry would pass to a new view created at the same
  // place.
  gToolTips.erase(self);
  SuperDealloc(self);
}
void ButtonSetType(id self, SEL, NSInteger type)
{
  Button(self)->mType = type;
  Redisplay(self);
}
void ButtonSetBezel(id self, SEL, NSInteger bezel)
{
  Button(self)->mBezel = bezel;
  Redisplay(self);
}
NSInteger ButtonBezel(id self, SEL)
{
  return Button(self)->mBezel;
}
// The text is copied before the cached string is released, because title may be that very string.
void ButtonSetTitle(id self, SEL, id title)
{
  SButtonState* state = Button(self);
  state->mTitle = NSStringUTF8(title);
  objc_release(state->mTitleString);
  state->mTitleString = nullptr;
  Redisplay(self);
}
// The button owns the returned string. It stays valid until the next setTitle: or the button's end
// unless the caller retains it.
id ButtonTitle(id self, SEL)
{
  SButtonState* state = Button(self);
  if (state->mTitleString == nullptr)
    state->mTitleString = NSStringNew(state->mTitle.c_str());
  return state->mTitleString;
}
void ButtonSetState(id self, SEL, NSControlStateValue value)
{
  SButtonState* state = Button(self);
  // Without permission for the mixed state, a request for it turns the button on.
  state->mState = value == NSMixedState && !state->mAllowsMixed ? NSOnState : value;
  Redisplay(self);
}
NSControlStateValue ButtonState(id self, SEL)
{
  return Button(self)->mState;
}
// Counts for later setState: calls only; a button that is already mixed stays so.
void ButtonSetAllowsMixed(id self, SEL, BOOL flag)
{
  Button(self)->mAllowsMixed = flag != NO;
}
void ButtonSetAction(id self, SEL, SEL action)
{
  Button(self)->mAction = action;
}
SEL ButtonAction(id self, SEL)
{
  return Button(self)->mAction;
}
// The target is not retained, so whoever sets it has to clear it before the target goes away.
void ButtonSetTarget(id self, SEL, id target)
{
  Button(self)->mTarget = target;
}
id ButtonTarget(id self, SEL)
{
  return Button(self)->mTarget;
}
void ButtonSetEnabled(id self, SEL selector, BOOL enabled)
{
  CountSend(selector);
  Button(self)->mEnabled = enabled != NO;
  Redisplay(self);
}
BOOL ButtonIsEnabled(id self, SEL)
{
  return Button(self)->mEnabled ? YES : NO;
}
// Made on first use and then the same for the button's life, which lets a window's default cell be
// recognised by comparing pointers.
id ButtonCell(id self, SEL)
{
  SButtonState* state = Button(self);
  if (state->mCell == nullptr)
  {
    state->mCell = class_createInstance(gButtonCellClass, 0);
    SButtonCellState* cell = new SButtonCellState;
    // A plain back pointer: retaining the button here would make a cycle, as the button owns the
    // cell.
    cell->mButton = self;
    SetStateOf(state->mCell, cell);
  }
  return state->mCell;
}
void ButtonPerformClick(id self, SEL, id)
{
  SButtonState* state = Button(self);
  if (!state->mEnabled)
    return;
  // The state flips before the action is sent, so the target already reads the new one. A mixed
  // button goes to on, because only on turns to off.
  if (state->mType == 1 || state->mType == 3)
    state->mState = state->mState == NSOnState ? NSOffState : NSOnState;
  Redisplay(self);
  // The action goes out last and the button is not touched afterwards. Without a target, an action
  // or a method that answers it, the click still changes the state.
  if (state->mAction != nullptr && state->mTarget != nullptr &&
      class_respondsToSelector(object_getClass(state->mTarget), state->mAction))
    ObjCSend<void, id>(state->mTarget, state->mAction, self);
}
// Acts on the press itself, without waiting for the mouse to be released.
void ButtonMouseDown(id self, SEL, id)
{
  ButtonPerformClick(self, nullptr, nullptr);
}
// Paints either a switch or a push button from the state. Every path after a successful
// BeginDrawing has to reach EndDrawing.
void ButtonDrawRect(id self, SEL, NSRect)
{
  SButtonState* state = Button(self);
  cairo_t* cr = BeginDrawing(self);
  if (cr == nullptr)
    return;
  const NSRect r = Bounds(self);
  const double grey = state->mEnabled ? 0.0 : 0.6;
  if (state->mType == 3)
  {
    // A switch: the box (pale when disabled), the check mark when on, the title beside.
    const double side = std::min(14.0, r.size.height - 2);
    // Centres the box vertically. A height of 20 gives side 14 and top 3; a height of 12 gives
    // side 10 and top 1.
    const double top = (r.size.height - side) / 2;
    const bool on = state->mState == NSOnState;
    RoundedRect(cr, 1.5, top + 0.5, side - 1, side - 1, 3);
    if (state->mEnabled)
      cairo_set_source_rgb(cr, on ? 0.30 : 1.0, on ? 0.55 : 1.0, on ? 0.95 : 1.0);
    else
      cairo_set_source_rgb(cr, on ? 0.72 : 0.93, on ? 0.80 : 0.93, on ? 0.93 : 0.93);
    cairo_fill_preserve(cr);
    const double border = state->mEnabled ? 0.55 : 0.78;
    cairo_set_source_rgb(cr, border, border, border);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (HasFocus(self))
      FocusRing(cr, 0.5, top - 0.5, side + 1, side + 1, 4);
    if (state->mState == NSOnState)
    {
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_set_line_width(cr, 2);
      // With side 14 and top 3 the stroke runs from (4, 10) down to (7, 13) and up to (11, 6).
      cairo_move_to(cr, 4, top + side / 2);
      cairo_line_to(cr, side / 2, top + side - 4);
      cairo_line_to(cr, side - 3, top + 3);
      cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, grey, grey, grey);
    ShowText(cr, state->mTitle, side + 5, r.size.height / 2 + 4.5);
  }
  else
  {
    id window = ObjCSend<id>(self, "window");
    auto it = gDefaultCells.find(window);
    // A button is the default only if its cell exists and is the one stored for its window. The
    // look-up never creates a cell.
    const bool isDefault = it != gDefaultCells.end() && state->mCell != nullptr && it->second == state->mCell;
    Bezel(cr, r, state->mType == 1 && state->mState == NSOnState, isDefault && state->mEnabled);
    if (HasFocus(self))
      FocusRing(cr, 1, 1, r.size.width - 2, r.size.height - 2, 5.5);
    // White text goes with the blue default bezel. A disabled default button gets neither and
    // keeps its grey title.
    CenteredText(cr, state->mTitle, r, isDefault && state->mEnabled ? 1.0 : grey);
  }
  EndDrawing(cr);
}

void PassKeyUp(id self, SEL selector, id event);
void ForgetHover(id view, NSToolTipTag tag);
bool MoveFocusForKey(id self, std::string const& characters, NSEventModifierFlags flags);
void FieldSelectAll(id self, SEL, id);

// ---- default button of a window ----

void WindowSetDefaultButtonCell(id self, SEL, id cell)
{
  // The previous cell is read before it is replaced, because its button has to lose the highlight.
  id old = nullptr;
  auto it = gDefaultCells.find(self);
  if (it != gDefaultCells.end())
    old = it->second;
  if (cell == nullptr)
    gDefaultCells.erase(self);
  else
    gDefaultCells[self] = cell;
  // Both buttons are redrawn, as the highlight moves from one to the other. A cell whose button
  // has gone is skipped.
  for (id changed : {old, cell})
    if (changed != nullptr)
      if (id button = StateOf<SButtonCellState>(changed)->mButton)
        Redisplay(button);
}
id WindowDefaultButtonCell(id self, SEL)
{
  auto it = gDefaultCells.find(self);
  return it != gDefaultCells.end() ? it->second : nullptr;
}
// Offers the key equivalent to the visible views that answer it, depth first.
bool ViewsPerformKeyEquivalent(id view, id event)
{
  // A hidden view ends the search for everything below it. A view is asked before its subviews,
  // and the first YES stops the walk.
  static SEL const selector = sel_registerName("performKeyEquivalent:");
  if (view == nullptr || ObjCSend<BOOL>(view, "isHidden") != NO)
    return false;
  // Not every view implements the selector, so that is checked before sending.
  if (class_respondsToSelector(object_getClass(view), selector) && ObjCSend<BOOL, id>(view, selector, event) != NO)
    return true;
  for (id subview : NSViewSubviews(view))
    if (ViewsPerformKeyEquivalent(subview, event))
      return true;
  return false;
}

// Handles two kinds of key press: with Command or Control, the views get the key and their answer
// is final; a bare Return or Enter clicks the default button.
BOOL WindowPerformKeyEquivalent(id self, SEL, id event)
{
  if (ObjCSend<NSEventType>(event, "type") != NSKeyDown)
    return NO;
  // Control acts as Command for key equivalents on this platform.
  if ((ObjCSend<NSEventModifierFlags>(event, "modifierFlags") & (NSCommandKeyMask | NSControlKeyMask)) != 0)
    return ViewsPerformKeyEquivalent(ObjCSend<id>(self, "contentView"), event) ? YES : NO;
  const std::string characters = NSStringUTF8(ObjCSend<id>(event, "characters"));
  if (characters != "\r" && characters != "\x03")
    return NO;
  if (IsPushButton(ObjCSend<id>(self, "firstResponder")))
    return NO;  // the focused button takes Return itself
  id cell = WindowDefaultButtonCell(self, nullptr);
  id button = cell != nullptr ? StateOf<SButtonCellState>(cell)->mButton : nullptr;
  // Return does nothing when the default button is gone, disabled, or hidden itself or through an
  // ancestor.
  if (button == nullptr || !Button(button)->mEnabled || ObjCSend<BOOL>(button, "isHiddenOrHasHiddenAncestor") != NO)
    return NO;
  // The field being edited ends its edit before the button acts.
  id responder = ObjCSend<id>(self, "firstResponder");
  if (responder != nullptr && class_respondsToSelector(object_getClass(responder), sel_registerName("validateEditing")))
    ObjCSend(responder, "validateEditing");
  // Sent as a message rather than called directly, so that a subclass that overrides performClick:
  // is respected.
  ObjCSend<void, id>(button, "performClick:", nullptr);
  return YES;
}

// The key-view loop: the visible, enabled views of the window that accept the focus, from the top-left
// corner row by row.
void CollectKeyViews(id view, NSPoint origin, std::vector<std::pair<NSPoint, id>>& views)
{
  if (view == nullptr || ObjCSend<BOOL>(view, "isHidden") != NO)
    return;
  const NSRect frame = ObjCSend<NSRect>(view, "frame");
  // The top-left corner in coordinates that grow upwards. A frame at (10, 20) with height 24 in a
  // parent at (0, 0) gives (10, 44), while its subviews are measured from (10, 20).
  const NSPoint at{origin.x + frame.origin.x, origin.y + frame.origin.y + frame.size.height};
  // The class test comes first, because other views need not answer isEnabled. A control that is
  // left out still has its subviews visited.
  if ((IsA(view, gFieldClass) || IsA(view, gButtonClass) || IsA(view, gPopUpClass)) &&
      ObjCSend<BOOL>(view, "acceptsFirstResponder") != NO && ObjCSend<BOOL>(view, "isEnabled") != NO)
    views.emplace_back(at, view);
  for (id subview : NSViewSubviews(view))
    CollectKeyViews(subview, NSPoint{origin.x + frame.origin.x, origin.y + frame.origin.y}, views);
}
// Collects the candidates anew on each call, so views that were added, moved, hidden or disabled
// are taken into account without any upkeep.
void WindowSelectKeyView(id self, id from, bool backward)
{
  std::vector<std::pair<NSPoint, id>> views;
  id content = ObjCSend<id>(self, "contentView");
  const NSRect frame = content != nullptr ? ObjCSend<NSRect>(content, "frame") : NSRect{};
  for (id subview : NSViewSubviews(content))
    CollectKeyViews(subview, NSPoint{-frame.origin.x, -frame.origin.y}, views);
  if (views.empty())
    return;
  std::stable_sort(views.begin(), views.end(), [](auto const& a, auto const& b) {
    // A larger y is higher up and comes first; equal heights go from left to right. Tops at 100
    // and 99 count as two rows. The stable sort keeps the view order for equal corners.
    return a.first.y != b.first.y ? a.first.y > b.first.y : a.first.x < b.first.x;
  });
  // Signed, because going back from the first view gives -1 before the wrap.
  const long count = static_cast<long>(views.size());
  // The starting point when from is not in the list: the last view going backward, the first going
  // forward.
  long index = backward ? count - 1 : 0;
  for (long i = 0; i < count; ++i)
    if (views[static_cast<std::size_t>(i)].second == from)
      index = ((backward ? i - 1 : i + 1) + count) % count;
  id next = views[static_cast<std::size_t>(index)].second;
  // A field reached by key gets its whole text selected, so typing replaces it.
  if (ObjCSend<BOOL, id>(self, "makeFirstResponder:", next) != NO && IsA(next, gFieldClass))
    FieldSelectAll(next, nullptr, nullptr);
}
void WindowSelectNextKeyView(id self, SEL, id sender)
{
  // Starts from the sender if there is one, otherwise from the view that has the focus.
  WindowSelectKeyView(self, sender != nullptr ? sender : ObjCSend<id>(self, "firstResponder"), false);
}
void WindowSelectPreviousKeyView(id self, SEL, id sender)
{
  WindowSelectKeyView(self, sender != nullptr ? sender : ObjCSend<id>(self, "firstResponder"), true);
}
// Buttons and pop-up buttons with the focus: Tab and Shift-Tab move it, Space presses a button and Return a
// push button; other keys go up.
void ControlKeyDown(id self, SEL selector, id event)
{
  const std::string characters = NSStringUTF8(ObjCSend<id>(event, "characters"));
  const NSEventModifierFlags flags = ObjCSend<NSEventModifierFlags>(event, "modifierFlags");
  if (MoveFocusForKey(self, characters, flags))
    return;
  // Shift is left out on purpose of this mask, so Shift with Space still presses the button.
  const bool plain = (flags & (NSCommandKeyMask | NSControlKeyMask | NSAlternateKeyMask)) == 0;
  // Pop-up buttons share this handler but fail the class test, so their Space and Return go up the
  // chain.
  if (plain && IsA(self, gButtonClass) &&
      (characters == " " || ((characters == "\r" || characters == "\x03") && IsPushButton(self))))
  {
    ObjCSend<void, id>(self, "performClick:", nullptr);
    return;
  }
  PassKeyUp(self, selector, event);
}

// ---- NSPopUpButton ----

id PopUpCell(id self)
{
  SPopUpState* state = PopUp(self);
  if (ObjCSend<id>(state->mCell, "menu") == nullptr)
  {
    id menu = NSMenuNew();
    ObjCSend<void, id>(state->mCell, "setMenu:", menu);
    // Gives up the reference from NSMenuNew and leaves the menu to the cell.
    objc_release(menu);
  }
  return state->mCell;
}
id PopUpMenu(id self, SEL)
{
  // Goes through PopUpCell so that the menu exists by the time it is asked for.
  return ObjCSend<id>(PopUpCell(self), "menu");
}
id PopUpInit(id self, SEL, NSRect frame)
{
  self = SuperInit(self, frame);
  if (PopUp(self) == nullptr)
  {
    SPopUpState* state = new SPopUpState;
    state->mCell = NSPopUpButtonCellNew("", false);
    ObjCSend<void, BOOL>(state->mCell, "setAltersStateOfSelectedItem:", NO);
    object_setInstanceVariable(self, "_popUpButtonState", state);
  }
  return self;
}
void PopUpDealloc(id self, SEL)
{
  if (SPopUpState* state = PopUp(self))
  {
    objc_release(state->mCell);
    objc_release(state->mTitleString);
    delete state;
    object_setInstanceVariable(self, "_popUpButtonState", nullptr);
  }
  gToolTips.erase(self);
  SuperDealloc(self);
}
void PopUpSetPullsDown(id self, SEL, BOOL flag)
{
  PopUp(self)->mPullsDown = flag != NO;
}
// The flag is set on both the cell and its menu, to keep the two in step.
void PopUpSetAutoenables(id self, SEL, BOOL flag)
{
  ObjCSend<void, BOOL>(PopUpCell(self), "setAutoenablesItems:", flag);
  ObjCSend<void, BOOL>(PopUpMenu(self, nullptr), "setAutoenablesItems:", flag);
}
void PopUpSetFont(id self, SEL, id font)
{
  PopUp(self)->mFont = font;
  Redisplay(self);
}
NSInteger PopUpNumberOfItems(id self, SEL)
{
  return ObjCSend<NSInteger>(PopUpMenu(self, nullptr), "numberOfItems");
}
NSInteger PopUpSelected(id self, SEL)
{
  const NSInteger index = ObjCSend<NSInteger>(PopUpCell(self), "indexOfSelectedItem");
  // The cell's index can be out of date once items are gone: 3 in a menu of three items counts as
  // no selection, -1.
  return index >= 0 && index < PopUpNumberOfItems(self, nullptr) ? index : -1;
}
// Copies the title of the selected item into the state, or an empty title when nothing is
// selected, and drops the cached string object.
void PopUpSynchronize(id self, SEL)
{
  SPopUpState* state = PopUp(self);
  const NSInteger index = PopUpSelected(self, nullptr);
  id item = index >= 0 ? ObjCSend<id, NSInteger>(PopUpMenu(self, nullptr), "itemAtIndex:", index) : nullptr;
  state->mTitle = item != nullptr ? NSStringUTF8(ObjCSend<id>(item, "title")) : "";
  objc_release(state->mTitleString);
  state->mTitleString = nullptr;
  Redisplay(self);
}
void PopUpRemoveAll(id self, SEL)
{
  ObjCSend(PopUpMenu(self, nullptr), "removeAllItems");
  // The selection is cleared after the items, and only then is the title read again, which makes
  // it empty.
  ObjCSend<void, NSInteger>(PopUpCell(self), "selectItemAtIndex:", -1);
  PopUpSynchronize(self, nullptr);
}
void PopUpSelectItemAtIndex(id self, SEL, NSInteger index)
{
  ObjCSend<void, NSInteger>(PopUpCell(self), "selectItemAtIndex:", index);
  PopUpSynchronize(self, nullptr);
}
// Selects by the number's value and ignores objects that are not numbers. The shown title stays as
// it is until synchronizeTitleAndSelectedItem is sent.
void PopUpSetObjectValue(id self, SEL, id value)
{
  if (IsA(value, gNumberClass))
    ObjCSend<void, NSInteger>(PopUpCell(self), "selectItemAtIndex:", StateOf<SNumberState>(value)->mValue);
}
id PopUpTitleOfSelected(id self, SEL)
{
  SPopUpState* state = PopUp(self);
  if (state->mTitleString == nullptr)
    state->mTitleString = NSStringNew(state->mTitle.c_str());
  return state->mTitleString;
}
void PopUpSetEnabled(id self, SEL selector, BOOL enabled)
{
  CountSend(selector);
  PopUp(self)->mEnabled = enabled != NO;
  Redisplay(self);
}
BOOL PopUpIsEnabled(id self, SEL)
{
  return PopUp(self)->mEnabled ? YES : NO;
}
void PopUpPerformClick(id self, SEL, id)
{
  // A disabled button opens nothing, and neither does an empty menu.
  if (!PopUp(self)->mEnabled || PopUpNumberOfItems(self, nullptr) == 0)
    return;
  // Choosing an item can run code that lets go of this control, so it is held until the call
  // returns.
  objc_retain(self);
  ObjCSend<void, NSRect, id>(PopUpCell(self), "performClickWithFrame:inView:", Bounds(self), self);
  objc_release(self);
}
void PopUpMouseDown(id self, SEL, id)
{
  PopUpPerformClick(self, nullptr, nullptr);
}
void PopUpDrawRect(id self, SEL, NSRect)
{
  SPopUpState* state = PopUp(self);
  cairo_t* cr = BeginDrawing(self);
  if (cr == nullptr)
    return;
  const NSRect r = Bounds(self);
  Bezel(cr, r, false, false);
  if (HasFocus(self))
    FocusRing(cr, 1, 1, r.size.width - 2, r.size.height - 2, 5.5);
  const double grey = state->mEnabled ? 0.0 : 0.6;
  cairo_set_source_rgb(cr, grey, grey, grey);
  ShowText(cr, state->mTitle, 9, r.size.height / 2 + 4.5);
  // The pop-up arrows: up and down.
  const double x = r.size.width - 14, y = r.size.height / 2;
  // Both triangles go into one path and are filled together. At 100 by 24 the upper one has its
  // base at y = 10 between x = 82 and 90 and its tip at (86, 6).
  cairo_move_to(cr, x - 4, y - 2);
  cairo_line_to(cr, x, y - 6);
  cairo_line_to(cr, x + 4, y - 2);
  cairo_close_path(cr);
  cairo_move_to(cr, x - 4, y + 2);
  cairo_line_to(cr, x, y + 6);
  cairo_line_to(cr, x + 4, y + 2);
  cairo_close_path(cr);
  cairo_fill(cr);
  EndDrawing(cr);
}

// ---- NSTextField ----

void FieldNotify(id self, char const* selector)
{
  // Sent as a message to the field itself, so a subclass hears of edits by overriding the
  // selector. The argument is null, not a notification object.
  ObjCSend<void, id>(self, selector, nullptr);
}
// The one place that changes mText, which keeps the cached string and the caret in step with it.
// The default caret is cut down to the end of the text. Callers clear mAllSelected themselves.
void FieldSetText(id self, std::string const& text, std::size_t caret = std::string::npos)
{
  SFieldState* state = Field(self);
  state->mText = text;
  state->mCaret = std::min(caret, text.size());
  objc_release(state->mTextString);
  state->mTextString = nullptr;
  Redisplay(self);
}
id FieldInit(id self, SEL, NSRect frame)
{
  self = SuperInit(self, frame);
  if (Field(self) == nullptr)
    object_setInstanceVariable(self, "_textFieldState", new SFieldState);
  return self;
}
void FieldDealloc(id self, SEL)
{
  if (SFieldState* state = Field(self))
  {
    objc_release(state->mTextString);
    delete state;
    object_setInstanceVariable(self, "_textFieldState", nullptr);
  }
  gToolTips.erase(self);
  SuperDealloc(self);
}
// Replaces the text without starting an edit or sending textDidChange:, which are kept for changes
// made by the user.
void FieldSetStringValue(id self, SEL selector, id value)
{
  CountSend(selector);
  FieldSetText(self, NSStringUTF8(value));
  Field(self)->mAllSelected = false;
}
id FieldStringValue(id self, SEL)
{
  SFieldState* state = Field(self);
  if (state->mTextString == nullptr)
    state->mTextString = NSStringNew(state->mText.c_str());
  return state->mTextString;
}
void ReadColor(id color, CGFloat (&out)[4])
{
  // A null colour leaves the old one in place. Only the components are copied; the colour object
  // is not kept.
  if (color == nullptr)
    return;
  out[0] = ObjCSend<CGFloat>(color, "redComponent");
  out[1] = ObjCSend<CGFloat>(color, "greenComponent");
  out[2] = ObjCSend<CGFloat>(color, "blueComponent");
  out[3] = ObjCSend<CGFloat>(color, "alphaComponent");
}
void FieldSetTextColor(id self, SEL selector, id color)
{
  CountSend(selector);
  ReadColor(color, Field(self)->mTextColor);
  Redisplay(self);
}
void FieldSetBackgroundColor(id self, SEL selector, id color)
{
  CountSend(selector);
  ReadColor(color, Field(self)->mBackground);
  Redisplay(self);
}
void FieldSetBordered(id self, SEL selector, BOOL flag)
{
  CountSend(selector);
  Field(self)->mBordered = flag != NO;
  Redisplay(self);
}
void FieldSetFont(id self, SEL selector, id font)
{
  CountSend(selector);
  Field(self)->mFont = font;
}
// The field acts as its own cell, so messages meant for the cell, such as setScrollable:, arrive
// at the field.
id FieldCell(id self, SEL)
{
  return self;
}
void FieldSetScrollable(id self, SEL, BOOL flag)
{
  Field(self)->mScrollable = flag != NO;
}
// The caret stays where it was; only the flag changes.
void FieldSelectAll(id self, SEL, id)
{
  Field(self)->mAllSelected = true;
  Redisplay(self);
}
void FieldSelectText(id self, SEL, id)
{
  if (id window = ObjCSend<id>(self, "window"))
    ObjCSend<BOOL, id>(window, "makeFirstResponder:", self);
  // Comes after the focus change, because ending an edit clears mAllSelected.
  FieldSelectAll(self, nullptr, nullptr);
}
void FieldBeginEdit(id self)
{
  SFieldState* state = Field(self);
  if (state->mEditing)
    return;
  // Set before the message, so that a handler that changes the text does not announce the start of
  // the edit again.
  state->mEditing = true;
  FieldNotify(self, "textDidBeginEditing:");
}
// Reached from Return, Tab, loss of focus, validateEditing and disabling. Does nothing without an
// open edit, so textDidEndEditing: is sent once for each edit.
void FieldEndEdit(id self)
{
  SFieldState* state = Field(self);
  if (!state->mEditing)
    return;
  // The flags are cleared before the message, so a handler that leads back here returns at the
  // check above.
  state->mEditing = false;
  state->mAllSelected = false;
  FieldNotify(self, "textDidEndEditing:");
}
// The character boundaries of the text (grapheme clusters; bytes of text that is not valid UTF-8).
std::vector<std::size_t> Boundaries(std::string const& text)
{
  // A text of n bytes has at most n + 1 boundaries, since both its start and its end can count.
  std::vector<std::size_t> offsets(text.size() + 1);
  const std::size_t count = CTTextGetClusterBoundaries(text.c_str(), offsets.data(), offsets.size());
  if (count == 0)
    for (std::size_t i = 0; i <= text.size(); ++i)
      offsets[i] = i;
  else
    offsets.resize(count);
  return offsets;
}
// The last boundary before at, or 0 if there is none. With boundaries 0, 1 and 3, a caret at 3
// goes back to 1, not into the middle of a two-byte character.
std::size_t PreviousBoundary(std::string const& text, std::size_t at)
{
  std::vector<std::size_t> const offsets = Boundaries(text);
  std::size_t previous = 0;
  for (std::size_t offset : offsets)
    if (offset < at)
      previous = offset;
  return previous;
}
// The first boundary after at, or the end of the text if there is none.
std::size_t NextBoundary(std::string const& text, std::size_t at)
{
  for (std::size_t offset : Boundaries(text))
    if (offset > at)
      return offset;
  return text.size();
}

// Replaces the selection (everything when all is selected) by text, or inserts it at the caret.
void FieldInsert(id self, std::string const& text)
{
  // Opens the edit before the text is looked at, so changes made by a textDidBeginEditing: handler
  // are included.
  FieldBeginEdit(self);
  SFieldState* state = Field(self);
  if (state->mAllSelected)
    FieldSetText(self, text);
  else
    FieldSetText(self, state->mText.substr(0, state->mCaret) + text + state->mText.substr(state->mCaret),
                 state->mCaret + text.size());
  state->mAllSelected = false;
  FieldNotify(self, "textDidChange:");
}
// Deletes the selection, or the character before (backward) or after the caret.
void FieldDelete(id self, bool backward)
{
  SFieldState* state = Field(self);
  // The bytes from from up to but not including to are removed. Backward in "abc" with the caret
  // at 2 they are 1 to 2, which leaves "ac" and the caret at 1.
  std::size_t from = state->mCaret, to = state->mCaret;
  if (state->mAllSelected)
    from = 0, to = state->mText.size();
  else if (backward)
    from = PreviousBoundary(state->mText, state->mCaret);
  else
    to = NextBoundary(state->mText, state->mCaret);
  // Nothing to delete, as with Backspace at the start: no edit begins and no change is announced.
  if (from == to)
    return;
  FieldBeginEdit(self);
  FieldSetText(self, state->mText.substr(0, from) + state->mText.substr(to), from);
  state->mAllSelected = false;
  FieldNotify(self, "textDidChange:");
}
// Moving the caret also drops the selection. It does not open an edit. The caller has to pass a
// character boundary.
void FieldMoveCaret(id self, std::size_t caret)
{
  SFieldState* state = Field(self);
  state->mCaret = std::min(caret, state->mText.size());
  state->mAllSelected = false;
  Redisplay(self);
}
void CopyToPasteboard(std::string const& text)
{
  id board = NSPasteboardGeneral();
  id type = NSStringNew(kTextType);
  id types = NSArrayNew({type});
  // The types have to be declared before the data is set, as the pasteboard takes data for
  // declared types only.
  ObjCSend<NSInteger, id, id>(board, "declareTypes:owner:", types, nullptr);
  id data = NSDataNew(text.data(), text.size());
  ObjCSend<BOOL, id, id>(board, "setData:forType:", data, type);
  objc_release(data);
  objc_release(types);
  objc_release(type);
}
// Puts the whole text on the pasteboard whether or not it is selected. It works in a disabled
// field too, unlike cut and paste.
void FieldCopy(id self, SEL, id)
{
  CopyToPasteboard(Field(self)->mText);
}
void FieldCut(id self, SEL, id)
{
  if (!Field(self)->mEnabled)
    return;
  // The text is copied out before it is emptied below.
  CopyToPasteboard(Field(self)->mText);
  FieldBeginEdit(self);
  FieldSetText(self, "");
  Field(self)->mAllSelected = false;
  FieldNotify(self, "textDidChange:");
}
void FieldPaste(id self, SEL, id)
{
  if (!Field(self)->mEnabled)
    return;
  id type = NSStringNew(kTextType);
  id data = ObjCSend<id, id>(NSPasteboardGeneral(), "dataForType:", type);
  objc_release(type);
  // The pasteboard has no text to offer, so the field and its selection stay untouched.
  if (data == nullptr)
    return;
  const char* bytes = static_cast<const char*>(ObjCSend<void const*>(data, "bytes"));
  const NSUInteger length = ObjCSend<NSUInteger>(data, "length");
  // A one-line field takes the first line; tabs and other control characters become spaces.
  std::string text(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
  // Without a line break the search gives npos and the whole text is kept. "a", tab, "b", newline,
  // "c" ends up as "a b".
  text = text.substr(0, text.find_first_of("\r\n"));
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      c = ' ';
  FieldInsert(self, ValidUtf8(text));
}
// Calls NSView's implementation of the selector directly, past the control's own override, which
// would otherwise call itself again. Serves key and mouse messages alike.
void PassKeyUp(id self, SEL selector, id event)
{
  reinterpret_cast<void (*)(id, SEL, id)>(class_getMethodImplementation(NSClass("NSView"), selector))(self, selector,
                                                                                                     event);
}
// Tab and Shift-Tab move the focus along the window's key-view loop; true when the key was one of them.
bool MoveFocusForKey(id self, std::string const& characters, NSEventModifierFlags flags)
{
  if ((flags & (NSCommandKeyMask | NSControlKeyMask | NSAlternateKeyMask)) != 0)
    return false;
  // Shift-Tab may come either as the back-tab character or as a tab with the Shift flag; both go
  // backward.
  const bool backward = characters == "\x19" || (characters == "\t" && (flags & NSShiftKeyMask) != 0);
  if (characters != "\t" && !backward)
    return false;
  if (id window = ObjCSend<id>(self, "window"))
    ObjCSend<void, id>(window, backward ? "selectPreviousKeyView:" : "selectNextKeyView:", self);
  // The key counts as used even when the view has no window to move the focus in.
  return true;
}
// Sorts out a key press step by step: keys that are not for the field, ending the edit, deleting,
// moving the caret, other control keys. What is left at the end is text to insert.
void FieldKeyDown(id self, SEL selector, id event)
{
  SFieldState* state = Field(self);
  const NSEventModifierFlags flags = ObjCSend<NSEventModifierFlags>(event, "modifierFlags");
  const std::string characters = NSStringUTF8(ObjCSend<id>(event, "characters"));
  // Command and Control combinations are not typed text, and a disabled field takes no keys at
  // all.
  if (!state->mEnabled || (flags & (NSCommandKeyMask | NSControlKeyMask)) != 0 || characters.empty())
  {
    PassKeyUp(self, selector, event);
    return;
  }
  if (characters == "\r" || characters == "\n" || characters == "\x03")
  {
    // Return ends the edit but leaves the focus in the field.
    FieldEndEdit(self);
    return;
  }
  if (characters == "\t" || characters == "\x19")
  {
    // The edit ends before the focus moves, so its end is announced even if no other view can take
    // the focus.
    FieldEndEdit(self);
    MoveFocusForKey(self, characters, flags);
    return;
  }
  if (characters == "\x7f" || characters == "\b")
  {
    FieldDelete(self, true);
    return;
  }
  if (characters.compare(0, 2, "\xEF\x9C") == 0 && characters.size() == 3)  // function keys U+F700..U+F73F
  {
    // In UTF-8 these keys are EF 9C followed by 80 to BF, so the last byte less 0x80 is the offset
    // from U+F700. Home, U+F729, is EF 9C A9 and gives 0x29.
    const int key = static_cast<unsigned char>(characters[2]) - 0x80;
    // With everything selected, Left goes to the start and Right to the end rather than one
    // character from the caret.
    const bool selected = state->mAllSelected;
    switch (key)
    {
    case 0x02:  // Left
      FieldMoveCaret(self, selected ? 0 : PreviousBoundary(state->mText, state->mCaret));
      return;
    case 0x03:  // Right
      FieldMoveCaret(self, selected ? state->mText.size() : NextBoundary(state->mText, state->mCaret));
      return;
    case 0x00:  // Up
    case 0x29:  // Home
      FieldMoveCaret(self, 0);
      return;
    case 0x01:  // Down
    case 0x2B:  // End
      FieldMoveCaret(self, state->mText.size());
      return;
    case 0x28:  // Delete forward
      FieldDelete(self, false);
      return;
    default:
      PassKeyUp(self, selector, event);
      return;
    }
  }
  if (static_cast<unsigned char>(characters[0]) < 0x20)
  {
    PassKeyUp(self, selector, event);  // Escape and other control keys go up the responder chain
    return;
  }
  // ValidUtf8 keeps broken input out of mText, where it would upset the character boundaries.
  FieldInsert(self, ValidUtf8(characters));
}
// A press places the caret between the characters nearest to it and focuses the field.
void FieldMouseDown(id self, SEL selector, id event)
{
  SFieldState* state = Field(self);
  if (!state->mEnabled)
  {
    PassKeyUp(self, selector, event);
    return;
  }
  if (id window = ObjCSend<id>(self, "window"))
    if (ObjCSend<id>(window, "firstResponder") != self)
      ObjCSend<BOOL, id>(window, "makeFirstResponder:", self);
  const NSPoint local = ObjCSend<NSPoint, NSPoint, id>(self, "convertPoint:fromView:",
                                                       ObjCSend<NSPoint>(event, "locationInWindow"), nullptr);
  // Undoes the inset and the scrolling that drawing applied: a press at x = 30 with the text
  // scrolled by 10 is at 30 - 4 + 10 = 36 in the line.
  FieldMoveCaret(self, CControlText(state->mText, kTextSize).IndexAt(local.x - kFieldInset + state->mScroll));
}
// Never refuses: the open edit ends and the focus may go.
BOOL FieldResign(id self, SEL)
{
  FieldEndEdit(self);
  return YES;
}
// Empty default for the three editing messages, so FieldNotify always finds a method when no
// subclass overrides them.
void FieldNotification(id, SEL, id) {}
// The editing commands of the focused field: Command-A, C, V and X (Control acts as Command).
BOOL FieldPerformKeyEquivalent(id self, SEL, id event)
{
  const NSEventModifierFlags flags = ObjCSend<NSEventModifierFlags>(event, "modifierFlags");
  id window = ObjCSend<id>(self, "window");
  // Each visible field may be offered the key, but only the focused one takes it. Combinations
  // with Shift or Option are left to others.
  if ((flags & (NSCommandKeyMask | NSControlKeyMask)) == 0 || (flags & (NSShiftKeyMask | NSAlternateKeyMask)) != 0 ||
      window == nullptr || ObjCSend<id>(window, "firstResponder") != self)
    return NO;
  const std::string characters = NSStringUTF8(ObjCSend<id>(event, "characters"));
  // Capitals are accepted as well; with Shift ruled out above, they can still come from Caps Lock.
  if (characters == "a" || characters == "A")
    FieldSelectAll(self, nullptr, nullptr);
  else if (characters == "c" || characters == "C")
    FieldCopy(self, nullptr, nullptr);
  else if (characters == "v" || characters == "V")
    FieldPaste(self, nullptr, nullptr);
  else if (characters == "x" || characters == "X")
    FieldCut(self, nullptr, nullptr);
  else
    return NO;
  return YES;
}
// Lets WindowPerformKeyEquivalent finish the edit before the default button acts.
void FieldValidateEditing(id self, SEL)
{
  FieldEndEdit(self);
}
void FieldSetEnabled(id self, SEL selector, BOOL enabled)
{
  CountSend(selector);
  SFieldState* state = Field(self);
  state->mEnabled = enabled != NO;
  // A field cannot stay in an edit that it no longer accepts keys for.
  if (!state->mEnabled)
    FieldEndEdit(self);
  Redisplay(self);
}
BOOL FieldIsEnabled(id self, SEL)
{
  return Field(self)->mEnabled ? YES : NO;
}
BOOL FieldAcceptsFirstResponder(id self, SEL)
{
  return Field(self)->mEnabled ? YES : NO;
}
// Paints background, border, selection, text and caret in that order, each over the one before. It
// also brings mScroll up to date, so painting changes the state.
void FieldDrawRect(id self, SEL, NSRect)
{
  SFieldState* state = Field(self);
  cairo_t* cr = BeginDrawing(self);
  if (cr == nullptr)
    return;
  const NSRect r = Bounds(self);
  cairo_set_source_rgba(cr, state->mBackground[0], state->mBackground[1], state->mBackground[2],
                        state->mBackground[3]);
  cairo_rectangle(cr, 0, 0, r.size.width, r.size.height);
  cairo_fill(cr);
  if (state->mBordered)
  {
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, r.size.width - 1, r.size.height - 1);
    cairo_stroke(cr);
  }
  // One line object serves for measuring, placing the caret and drawing, so the three agree.
  CControlText const line(state->mText, kTextSize);
  const double width = line.Width();
  const double caret = line.CaretX(state->mCaret);
  // The text scrolls so that the caret stays inside the field (4 pixels of margin on each side).
  const double inside = std::max(1.0, r.size.width - 9);
  // In a field 109 wide, inside is 100: a caret at 130 scrolls the text by 30. If the caret then
  // moves to 20, the next check brings the scroll back to 20.
  if (caret - state->mScroll > inside)
    state->mScroll = caret - inside;
  if (caret < state->mScroll)
    state->mScroll = caret;
  // Whole pixels, so that the caret stays one crisp column.
  state->mScroll = std::round(std::max(0.0, std::min(state->mScroll, std::max(0.0, width - inside))));
  // The clip and the shift below hold only for the contents, until the matching restore.
  cairo_save(cr);
  // Keeps scrolled text off the border.
  cairo_rectangle(cr, 2, 1, r.size.width - 4, r.size.height - 2);
  cairo_clip(cr);
  cairo_translate(cr, -state->mScroll, 0);
  if (state->mAllSelected && !state->mText.empty())
  {
    cairo_set_source_rgb(cr, 0.70, 0.82, 1.0);
    cairo_rectangle(cr, kFieldInset, 3, width, r.size.height - 6);
    cairo_fill(cr);
  }
  if (state->mEnabled)
    cairo_set_source_rgba(cr, state->mTextColor[0], state->mTextColor[1], state->mTextColor[2], state->mTextColor[3]);
  else
    cairo_set_source_rgba(cr, 0.6, 0.6, 0.6, state->mTextColor[3]);
  line.Draw(cr, kFieldInset, r.size.height / 2 + 4.5);
  if (state->mEditing)
  {
    cairo_set_line_width(cr, 1);
    // The half unit centres the one-unit line on a pixel column. It stays sharp because the scroll
    // is a whole number.
    cairo_move_to(cr, std::floor(kFieldInset + caret) + 0.5, 4);
    cairo_line_to(cr, std::floor(kFieldInset + caret) + 0.5, r.size.height - 4);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  EndDrawing(cr);
}

// ---- NSApplication ----

BOOL ApplicationSendAction(id, SEL, SEL action, id target, id sender)
{
  // Without a target the action goes to the first responder of the sender's window. The sender is
  // checked first, as it need not be something with a window.
  if (target == nullptr && sender != nullptr && class_respondsToSelector(object_getClass(sender), sel_registerName("window")))
    if (id window = ObjCSend<id>(sender, "window"))
      target = ObjCSend<id>(window, "firstResponder");
  // Only that one object is tried; if it does not answer the action, the result is NO and nothing
  // is sent.
  if (target == nullptr || action == nullptr || !class_respondsToSelector(object_getClass(target), action))
    return NO;
  ObjCSend<void, id>(target, action, sender);
  return YES;
}

// ---- NSNumber ----

int NumberIntValue(id self, SEL)
{
  return StateOf<SNumberState>(self)->mValue;
}
void NumberDealloc(id self, SEL)
{
  // The state is deleted first, since disposing of the object ends access to it.
  delete StateOf<SNumberState>(self);
  object_dispose(self);
}

// ---- tool tips ----

NSToolTipTag ViewAddToolTipRect(id self, SEL, NSRect rect, id owner, void* userData)
{
  const NSToolTipTag tag = gNextTag++;
  // Added at the end, which puts it above the older rectangles of the view. The owner is not
  // retained and should remove the rectangle before it goes away.
  gToolTips[self].push_back(SToolTip{tag, rect, owner, userData});
  return tag;
}
void ViewRemoveToolTip(id self, SEL, NSToolTipTag tag)
{
  auto it = gToolTips.find(self);
  if (it == gToolTips.end())
    return;
  // A tip that is waiting or shown for this rectangle goes first; after that the rectangle itself
  // can be removed.
  ForgetHover(self, tag);
  std::vector<SToolTip>& tips = it->second;
  tips.erase(std::remove_if(tips.begin(), tips.end(), [tag](SToolTip const& tip) { return tip.mTag == tag; }),
             tips.end());
  // Without its entry the view is passed over quickly when the pointer moves.
  if (tips.empty())
    gToolTips.erase(it);
}

// ---- shown tool tips ----

// The rectangle under the pointer, waiting for its delay, and the window showing its text.
struct SHover
{
  id mWindow = nullptr;  // not retained
  id mView = nullptr;    // not retained
  NSToolTipTag mTag = 0;
  NSPoint mPoint{0, 0};  // in the view
  // Set only while the delay is running.
  CFRunLoopTimerRef mTimer = nullptr;
  id mShown = nullptr;   // the tool tip's window, owned
  std::string mText;
};
// With mView null nothing is under the pointer. With mView set, either the timer is running, the
// tip is shown, or the owner had no text to give.
SHover gHover;
double gToolTipDelay = 0.5;
Class gToolTipViewClass = nullptr;

// Invalidating takes the timer off the run loop; the release gives back the reference from its
// creation. Can be called when no timer is set.
void StopToolTipTimer()
{
  if (gHover.mTimer != nullptr)
  {
    CFRunLoopTimerInvalidate(gHover.mTimer);
    CFRelease(gHover.mTimer);
    gHover.mTimer = nullptr;
  }
}

// Returns to the idle state from any other. mTag may keep its old value, because a null mView
// already matches no real view.
void HideToolTip()
{
  StopToolTipTimer();
  if (gHover.mShown != nullptr)
  {
    ObjCSend<void, id>(gHover.mShown, "orderOut:", nullptr);
    objc_release(gHover.mShown);
    gHover.mShown = nullptr;
  }
  gHover.mView = nullptr;
  gHover.mWindow = nullptr;
  gHover.mText.clear();
}

// The view has no text of its own and paints gHover.mText, which is why the text is set before the
// window is shown.
void ToolTipViewDrawRect(id self, SEL, NSRect)
{
  cairo_t* cr = BeginDrawing(self);
  if (cr == nullptr)
    return;
  const NSRect r = Bounds(self);
  cairo_set_source_rgb(cr, 1.0, 1.0, 0.88);
  cairo_rectangle(cr, 0, 0, r.size.width, r.size.height);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  ShowText(cr, gHover.mText, 4, r.size.height / 2 + 4, kToolTipTextSize);
  EndDrawing(cr);
}

// The delay passed with the pointer still over the rectangle: the owner's text, shown under the pointer.
void ShowToolTip(CFRunLoopTimerRef, void*)
{
  // The timer has fired and will not fire again, but its reference still has to be released.
  StopToolTipTimer();
  std::string text;
  // The owner is asked only now, so it can answer for the latest pointer position. With no text
  // mView stays set, and the question is not repeated until the pointer leaves this rectangle.
  if (gHover.mView == nullptr || !Platform::AppKit::GetToolTipAt(gHover.mView, gHover.mPoint, text) || text.empty())
    return;
  gHover.mText = text;
  // The 8 extra units are the margin of 4 on each side; ToolTipViewDrawRect starts the text at 4.
  const double width = std::ceil(CControlText(text, kToolTipTextSize).Width()) + 8;
  const NSPoint base = ObjCSend<NSPoint, NSPoint, id>(gHover.mView, "convertPoint:toView:", gHover.mPoint, nullptr);
  // The point goes from the view to the window and from there to the screen.
  const NSPoint screen = ObjCSend<NSPoint, NSPoint>(gHover.mWindow, "convertBaseToScreen:", base);
  const double height = 18;
  // Screen y grows upwards. With the pointer at y = 500 the window reaches from 460 to 478, so it
  // lies below the pointer and does not cover it.
  id window = NSWindowNew(NSClass("NSPanel"), NSMakeRect(screen.x + 4, screen.y - 22 - height, width, height),
                          NSBorderlessWindowMask);
  StateOf<SWindowState>(window)->mToolTip = true;
  id title = NSStringNew("tooltip");
  ObjCSend<void, id>(window, "setTitle:", title);
  objc_release(title);
  id view = NSViewNew(gToolTipViewClass, NSMakeRect(0, 0, width, height));
  ObjCSend<void, id>(window, "setContentView:", view);
  objc_release(view);
  // Keeps the reference from NSWindowNew; HideToolTip releases it.
  gHover.mShown = window;
  // Ordered to the front without becoming the key window, so typing still goes where it went
  // before.
  ObjCSend<void, id>(window, "orderFront:", nullptr);
}

// The rectangle under the pointer was removed.
void ForgetHover(id view, NSToolTipTag tag)
{
  // The tag is compared as well as the view, so removing one rectangle does not hide the tip of
  // another.
  if (gHover.mView == view && gHover.mTag == tag)
    HideToolTip();
}

// The pointer moved to base of window: a new rectangle under it starts the delay; leaving hides the tip.
void ToolTipPointerMoved(id window, NSPoint base)
{
  id content = ObjCSend<id>(window, "contentView");
  id view = content != nullptr ? ObjCSend<id, NSPoint>(content, "hitTest:", base) : nullptr;
  // Starts at the deepest view and climbs, so a rectangle of a parent also works over children
  // that have none under the pointer.
  for (; view != nullptr; view = ObjCSend<id>(view, "superview"))
  {
    auto it = gToolTips.find(view);
    if (it == gToolTips.end())
      continue;
    const NSPoint local = ObjCSend<NSPoint, NSPoint, id>(view, "convertPoint:fromView:", base, nullptr);
    // Searched from the newest rectangle back, in the same order as GetToolTipAt, so both pick the
    // same one where rectangles overlap.
    for (auto tip = it->second.rbegin(); tip != it->second.rend(); ++tip)
      if (NSPointInRect(local, tip->mRect))
      {
        if (gHover.mView == view && gHover.mTag == tip->mTag)
        {
          // The delay goes on running; only the point is updated, for the owner to be asked about
          // later.
          gHover.mPoint = local;
          return;  // still over the same rectangle
        }
        // Clears the old tip, its timer and its fields before the new ones are filled in.
        HideToolTip();
        gHover.mWindow = window;
        gHover.mView = view;
        gHover.mTag = tip->mTag;
        gHover.mPoint = local;
        // An interval of 0 makes the timer fire once.
        gHover.mTimer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + gToolTipDelay, 0, 0, 0,
                                             ShowToolTip, nullptr);
        // The common modes let the delay run out in other run-loop modes as well, not just the
        // default one.
        CFRunLoopAddTimer(CFRunLoopGetMain(), gHover.mTimer, kCFRunLoopCommonModes);
        return;
      }
  }
  HideToolTip();
}

} // namespace

namespace Platform {
namespace AppKit {
namespace Private {

// Movement may start or keep a tip. Any other event ends it, and the next movement over the
// rectangle starts the delay afresh.
void ToolTipEvent(id window, id event)
{
  const NSEventType type = StateOf<SEventState>(event)->mType;
  if (type == NSMouseMoved)
    ToolTipPointerMoved(window, StateOf<SEventState>(event)->mLocation);
  else if (gHover.mView != nullptr || gHover.mShown != nullptr)
    HideToolTip();  // a press, a drag, a key or the wheel
}

void ForgetToolTipsOf(id view)
{
  gToolTips.erase(view);
  // Compared with the window too, so a window can be passed here as well as a view. This matters
  // because gHover retains neither.
  if (gHover.mView == view || gHover.mWindow == view)
    HideToolTip();
}

// Needs NSObject, NSView, NSWindow and NSApplication to be registered already. Each new class gets
// its methods first and is registered after that. Every function has to have the signature its
// selector is called with, since nothing checks it.
void LoadControlClasses()
{
  Class view = objc_getClass("NSView");
  gViewInit = class_getMethodImplementation(view, sel_registerName("initWithFrame:"));
  gViewDealloc = class_getMethodImplementation(view, sel_registerName("dealloc"));
  AddMethod(view, "addToolTipRect:owner:userData:", ObjCImp(ViewAddToolTipRect));
  AddMethod(view, "removeToolTip:", ObjCImp(ViewRemoveToolTip));

  gButtonCellClass = MakeStateClass(objc_getClass("NSObject"), "NSButtonCell", "_buttonCellState");
  // The plus sign turns the lambda into a plain function pointer, which ObjCImp is given like any
  // other function.
  AddMethod(gButtonCellClass, "dealloc", ObjCImp(+[](id self, SEL) {
              delete StateOf<SButtonCellState>(self);
              object_dispose(self);
            }));
  objc_registerClassPair(gButtonCellClass);

  gButtonClass = MakeStateClass(view, "NSButton", "_buttonState");
  AddMethod(gButtonClass, "initWithFrame:", ObjCImp(ButtonInit));
  AddMethod(gButtonClass, "dealloc", ObjCImp(ButtonDealloc));
  AddMethod(gButtonClass, "setButtonType:", ObjCImp(ButtonSetType));
  AddMethod(gButtonClass, "setBezelStyle:", ObjCImp(ButtonSetBezel));
  AddMethod(gButtonClass, "bezelStyle", ObjCImp(ButtonBezel));
  AddMethod(gButtonClass, "setTitle:", ObjCImp(ButtonSetTitle));
  AddMethod(gButtonClass, "title", ObjCImp(ButtonTitle));
  AddMethod(gButtonClass, "setState:", ObjCImp(ButtonSetState));
  AddMethod(gButtonClass, "state", ObjCImp(ButtonState));
  AddMethod(gButtonClass, "setAllowsMixedState:", ObjCImp(ButtonSetAllowsMixed));
  AddMethod(gButtonClass, "setAction:", ObjCImp(ButtonSetAction));
  AddMethod(gButtonClass, "action", ObjCImp(ButtonAction));
  AddMethod(gButtonClass, "setTarget:", ObjCImp(ButtonSetTarget));
  AddMethod(gButtonClass, "target", ObjCImp(ButtonTarget));
  AddMethod(gButtonClass, "setEnabled:", ObjCImp(ButtonSetEnabled));
  AddMethod(gButtonClass, "isEnabled", ObjCImp(ButtonIsEnabled));
  AddMethod(gButtonClass, "cell", ObjCImp(ButtonCell));
  AddMethod(gButtonClass, "performClick:", ObjCImp(ButtonPerformClick));
  AddMethod(gButtonClass, "mouseDown:", ObjCImp(ButtonMouseDown));
  AddMethod(gButtonClass, "drawRect:", ObjCImp(ButtonDrawRect));
  AddMethod(gButtonClass, "keyDown:", ObjCImp(ControlKeyDown));
  AddMethod(gButtonClass, "acceptsFirstResponder", ObjCImp(AnswerYes));
  AddMethod(gButtonClass, "becomeFirstResponder", ObjCImp(ControlFocusChanged));
  AddMethod(gButtonClass, "resignFirstResponder", ObjCImp(ControlFocusChanged));
  // A flipped view has its origin at the top left, which matches the coordinates the drawing code
  // uses.
  AddMethod(gButtonClass, "isFlipped", ObjCImp(AnswerYes));
  objc_registerClassPair(gButtonClass);

  // The window methods are added to the existing class, so every window gets them.
  Class window = objc_getClass("NSWindow");
  AddMethod(window, "setDefaultButtonCell:", ObjCImp(WindowSetDefaultButtonCell));
  AddMethod(window, "defaultButtonCell", ObjCImp(WindowDefaultButtonCell));
  AddMethod(window, "performKeyEquivalent:", ObjCImp(WindowPerformKeyEquivalent));
  AddMethod(window, "selectNextKeyView:", ObjCImp(WindowSelectNextKeyView));
  AddMethod(window, "selectPreviousKeyView:", ObjCImp(WindowSelectPreviousKeyView));

  gPopUpClass = MakeStateClass(view, "NSPopUpButton", "_popUpButtonState");
  AddMethod(gPopUpClass, "initWithFrame:", ObjCImp(PopUpInit));
  AddMethod(gPopUpClass, "dealloc", ObjCImp(PopUpDealloc));
  AddMethod(gPopUpClass, "setPullsDown:", ObjCImp(PopUpSetPullsDown));
  AddMethod(gPopUpClass, "setAutoenablesItems:", ObjCImp(PopUpSetAutoenables));
  AddMethod(gPopUpClass, "setFont:", ObjCImp(PopUpSetFont));
  AddMethod(gPopUpClass, "menu", ObjCImp(PopUpMenu));
  AddMethod(gPopUpClass, "numberOfItems", ObjCImp(PopUpNumberOfItems));
  AddMethod(gPopUpClass, "removeAllItems", ObjCImp(PopUpRemoveAll));
  AddMethod(gPopUpClass, "selectItemAtIndex:", ObjCImp(PopUpSelectItemAtIndex));
  AddMethod(gPopUpClass, "indexOfSelectedItem", ObjCImp(PopUpSelected));
  AddMethod(gPopUpClass, "setObjectValue:", ObjCImp(PopUpSetObjectValue));
  AddMethod(gPopUpClass, "synchronizeTitleAndSelectedItem", ObjCImp(PopUpSynchronize));
  AddMethod(gPopUpClass, "titleOfSelectedItem", ObjCImp(PopUpTitleOfSelected));
  AddMethod(gPopUpClass, "setEnabled:", ObjCImp(PopUpSetEnabled));
  AddMethod(gPopUpClass, "isEnabled", ObjCImp(PopUpIsEnabled));
  AddMethod(gPopUpClass, "performClick:", ObjCImp(PopUpPerformClick));
  AddMethod(gPopUpClass, "mouseDown:", ObjCImp(PopUpMouseDown));
  AddMethod(gPopUpClass, "drawRect:", ObjCImp(PopUpDrawRect));
  AddMethod(gPopUpClass, "keyDown:", ObjCImp(ControlKeyDown));
  AddMethod(gPopUpClass, "acceptsFirstResponder", ObjCImp(AnswerYes));
  AddMethod(gPopUpClass, "becomeFirstResponder", ObjCImp(ControlFocusChanged));
  AddMethod(gPopUpClass, "resignFirstResponder", ObjCImp(ControlFocusChanged));
  AddMethod(gPopUpClass, "isFlipped", ObjCImp(AnswerYes));
  objc_registerClassPair(gPopUpClass);

  gFieldClass = MakeStateClass(view, "NSTextField", "_textFieldState");
  AddMethod(gFieldClass, "initWithFrame:", ObjCImp(FieldInit));
  AddMethod(gFieldClass, "dealloc", ObjCImp(FieldDealloc));
  AddMethod(gFieldClass, "setStringValue:", ObjCImp(FieldSetStringValue));
  AddMethod(gFieldClass, "stringValue", ObjCImp(FieldStringValue));
  AddMethod(gFieldClass, "setTextColor:", ObjCImp(FieldSetTextColor));
  AddMethod(gFieldClass, "setBackgroundColor:", ObjCImp(FieldSetBackgroundColor));
  AddMethod(gFieldClass, "setBordered:", ObjCImp(FieldSetBordered));
  AddMethod(gFieldClass, "setFont:", ObjCImp(FieldSetFont));
  AddMethod(gFieldClass, "cell", ObjCImp(FieldCell));
  AddMethod(gFieldClass, "setScrollable:", ObjCImp(FieldSetScrollable));
  AddMethod(gFieldClass, "selectText:", ObjCImp(FieldSelectText));
  AddMethod(gFieldClass, "selectAll:", ObjCImp(FieldSelectAll));
  AddMethod(gFieldClass, "copy:", ObjCImp(FieldCopy));
  AddMethod(gFieldClass, "cut:", ObjCImp(FieldCut));
  AddMethod(gFieldClass, "paste:", ObjCImp(FieldPaste));
  AddMethod(gFieldClass, "keyDown:", ObjCImp(FieldKeyDown));
  AddMethod(gFieldClass, "mouseDown:", ObjCImp(FieldMouseDown));
  AddMethod(gFieldClass, "resignFirstResponder", ObjCImp(FieldResign));
  // Subclasses that want to follow the editing override these three.
  AddMethod(gFieldClass, "textDidBeginEditing:", ObjCImp(FieldNotification));
  AddMethod(gFieldClass, "textDidChange:", ObjCImp(FieldNotification));
  AddMethod(gFieldClass, "textDidEndEditing:", ObjCImp(FieldNotification));
  AddMethod(gFieldClass, "performKeyEquivalent:", ObjCImp(FieldPerformKeyEquivalent));
  AddMethod(gFieldClass, "validateEditing", ObjCImp(FieldValidateEditing));
  AddMethod(gFieldClass, "setEnabled:", ObjCImp(FieldSetEnabled));
  AddMethod(gFieldClass, "isEnabled", ObjCImp(FieldIsEnabled));
  AddMethod(gFieldClass, "drawRect:", ObjCImp(FieldDrawRect));
  AddMethod(gFieldClass, "acceptsFirstResponder", ObjCImp(FieldAcceptsFirstResponder));
  AddMethod(gFieldClass, "isFlipped", ObjCImp(AnswerYes));
  objc_registerClassPair(gFieldClass);

  AddMethod(objc_getClass("NSApplication"), "sendAction:to:from:", ObjCImp(ApplicationSendAction));

  gNumberClass = MakeStateClass(objc_getClass("NSObject"), "NSNumber", "_numberState");
  AddMethod(gNumberClass, "intValue", ObjCImp(NumberIntValue));
  AddMethod(gNumberClass, "dealloc", ObjCImp(NumberDealloc));
  objc_registerClassPair(gNumberClass);

  // Needs no instance variable, as it draws from gHover.
  gToolTipViewClass = MakeStateClass(view, "NSToolTipView", nullptr);
  AddMethod(gToolTipViewClass, "drawRect:", ObjCImp(ToolTipViewDrawRect));
  AddMethod(gToolTipViewClass, "isFlipped", ObjCImp(AnswerYes));
  objc_registerClassPair(gToolTipViewClass);
}

} // namespace Private

bool GetButtonInfo(id button, SButtonInfo& info)
{
  // Loading first makes sure gButtonClass is set before the class test. When the result is false,
  // info is left unchanged.
  NSApplicationLoad();
  if (!IsA(button, gButtonClass))
    return false;
  SButtonState* state = Button(button);
  info.mType = state->mType;
  info.mBezel = state->mBezel;
  info.mState = state->mState;
  info.mTitle = state->mTitle;
  info.mEnabled = state->mEnabled;
  info.mAllowsMixedState = state->mAllowsMixed;
  return true;
}

bool GetTextFieldInfo(id field, STextFieldInfo& info)
{
  NSApplicationLoad();
  if (!IsA(field, gFieldClass))
    return false;
  SFieldState* state = Field(field);
  info.mText = state->mText;
  info.mEditing = state->mEditing;
  info.mAllSelected = state->mAllSelected;
  info.mBordered = state->mBordered;
  info.mScrollable = state->mScrollable;
  info.mCaret = state->mCaret;
  std::copy(state->mBackground, state->mBackground + 4, info.mBackground);
  std::copy(state->mTextColor, state->mTextColor + 4, info.mTextColor);
  return true;
}

// Returns the title kept in the state, which is what the button draws, and an empty string for any
// other object.
std::string GetPopUpButtonTitle(id popUpButton)
{
  NSApplicationLoad();
  return IsA(popUpButton, gPopUpClass) ? PopUp(popUpButton)->mTitle : std::string();
}

// Counts from the next rectangle entered; a delay that is already running keeps its time.
void SetToolTipDelay(double seconds)
{
  gToolTipDelay = seconds;
}

// Empty while the delay is still running, since the window exists only once the tip is shown.
std::string GetShownToolTip()
{
  return gHover.mShown != nullptr ? gHover.mText : std::string();
}

int GetToolTipCount(id view)
{
  auto it = gToolTips.find(view);
  return it != gToolTips.end() ? static_cast<int>(it->second.size()) : 0;
}

bool GetToolTipAt(id view, NSPoint point, std::string& text, bool* answeredNil)
{
  auto it = gToolTips.find(view);
  if (it == gToolTips.end())
    return false;
  // Works on a copy, because the owner's answer may add or remove rectangles and so invalidate the
  // iterators of the original.
  std::vector<SToolTip> const tips = it->second;
  for (auto tip = tips.rbegin(); tip != tips.rend(); ++tip)
  {
    if (!NSPointInRect(point, tip->mRect))
      continue;
    id answer = ObjCSend<id, id, NSToolTipTag, NSPoint, void*>(tip->mOwner, "view:stringForToolTip:point:userData:",
                                                               view, tip->mTag, point, tip->mUserData);
    // A null answer becomes an empty text and the result is still true; answeredNil tells the two
    // apart. Rectangles below this one are not asked.
    text = answer != nullptr ? NSStringUTF8(answer) : "";
    if (answeredNil != nullptr)
      *answeredNil = answer == nullptr;
    return true;
  }
  return false;
}

} // namespace AppKit
} // namespace Platform

// The result is autoreleased, so a caller that wants to keep it has to retain it. NumberDealloc
// deletes the state made here.
id NSNumberWithInt(int value)
{
  NSApplicationLoad();
  id number = class_createInstance(gNumberClass, 0);
  SNumberState* state = new SNumberState;
  state->mValue = value;
  SetStateOf(number, state);
  return objc_autorelease(number);
}
