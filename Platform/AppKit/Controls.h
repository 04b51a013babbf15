#pragma once
// Controls of the AppKit stand-in: NSButton, NSPopUpButton, NSTextField, NSNumber and the tool-tip
// rectangles of views. Each control draws a plain look (bezel, title in the interface font, check mark,
// pop-up arrow, text with caret) so that snapshots and X11 windows show it.
//
// NSButton (an NSView): "setButtonType:" (0 momentary light, 1 push on/push off, 3 switch), "setBezelStyle:",
// "bezelStyle", "setTitle:", "title", "setState:", "state", "setAllowsMixedState:", "setAction:", "action",
// "setTarget:", "target", "setEnabled:", "isEnabled", "cell", "performClick:" (toggles the state of types
// 1 and 3, then sends the action to the target). A click of the mouse inside performs a click.
// NSWindow answers "setDefaultButtonCell:" and "defaultButtonCell"; Return in the window clicks the default
// button cell's button ("performKeyEquivalent:").
//
// NSPopUpButton (an NSView over an NSPopUpButtonCell): "setPullsDown:", "setAutoenablesItems:", "setFont:",
// "menu", "numberOfItems", "removeAllItems", "selectItemAtIndex:", "indexOfSelectedItem", "setObjectValue:"
// (an NSNumber), "synchronizeTitleAndSelectedItem", "titleOfSelectedItem", "setEnabled:", "isEnabled",
// "performClick:" (tracks the menu under the button). A mouse press tracks the menu.
//
// NSTextField (an NSView with its own field editor): "setStringValue:", "stringValue", "setTextColor:",
// "setBackgroundColor:", "setBordered:", "setFont:", "cell" (answers "setScrollable:"), "selectText:",
// "cut:", "copy:", "paste:", "selectAll:", "performKeyEquivalent:", "textDidBeginEditing:",
// "textDidChange:", "textDidEndEditing:". Typed keys (without Command) begin an edit on the first key,
// change the text and end it on Return, Tab or when the field resigns first responder; each step sends the
// matching notification message to the field itself. A mouse press focuses the field and puts the caret
// between the two whole characters nearest to it.
//
// The application object answers "sendAction:to:from:": a nil target means the first responder of the
// sender's window.
//
// Views answer "addToolTipRect:owner:userData:" (a tag) and "removeToolTip:"; the owner answers
// "view:stringForToolTip:point:userData:".

#include <cstddef>
#include <string>
#include <vector>

#include "Platform/AppKit/AppKit.h"

typedef NSInteger NSToolTipTag;

// [NSNumber numberWithInt:]: an autoreleased number answering "intValue".
id NSNumberWithInt(int value);

namespace Platform {
namespace AppKit {

struct SButtonInfo
{
  NSInteger mType = 0;
  NSInteger mBezel = 0;
  NSControlStateValue mState = NSOffState;
  std::string mTitle;
  bool mEnabled = true;
  bool mAllowsMixedState = false;
};
// What a button shows; false for another object.
bool GetButtonInfo(id button, SButtonInfo& info);

struct STextFieldInfo
{
  std::string mText;
  bool mEditing = false;
  bool mAllSelected = false;
  bool mBordered = true;
  bool mScrollable = false;
  CGFloat mBackground[4] = {1, 1, 1, 1};
  CGFloat mTextColor[4] = {0, 0, 0, 1};
  std::size_t mCaret = 0;  // byte offset
};
bool GetTextFieldInfo(id field, STextFieldInfo& info);

// The title a pop-up button shows; empty for none or another object.
std::string GetPopUpButtonTitle(id popUpButton);

// The tool-tip rectangles registered on a view, and the text the platform would show at a point of the
// view (its own coordinates): the owner's answer for the last registered rectangle holding the point
// (answeredNil tells a nil answer from an empty text); false when no rectangle holds the point.
int GetToolTipCount(id view);
// Hovering over a rectangle shows the owner's text in a tool-tip window (titled "tooltip") after the delay
// (0.5 s); a press, a key or leaving the rectangle hides it. The text shown now, empty when none is.
void SetToolTipDelay(double seconds);
std::string GetShownToolTip();
bool GetToolTipAt(id view, NSPoint point, std::string& text, bool* answeredNil = nullptr);

// How the controls (buttons, pop-up buttons, text fields, menus, tabs, file panels, alerts, tool tips) laid
// out a text they drew: the glyphs no font had, the paragraph's direction and each character's box (text
// space of the line: x from its origin, y up from the baseline), in text order.
struct SControlTextLayout
{
  std::string mText;
  double mSize = 0;
  bool mBold = false;
  std::size_t mUnknownGlyphs = 0;
  bool mRightToLeft = false;
  std::vector<CGRect> mBoxes;
};
// Starts (true) or stops recording the texts the controls draw, and forgets those recorded; the texts
// recorded since the last take, in the order drawn.
void RecordControlTexts(bool on);
std::vector<SControlTextLayout> TakeControlTexts();

} // namespace AppKit
} // namespace Platform
