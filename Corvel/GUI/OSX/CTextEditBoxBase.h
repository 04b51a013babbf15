#pragma once
// CTextEditBoxBase: the single-line native text field (an NSTextField of the run-time class
// "CTextEditBoxBase") editing an observable text value. It shows the value, pushes the user's text back
// (on every keystroke with change-on-type, else once when editing ends) and wraps each edit in a capture of
// the value. Command-X, C, V and A act on the focused field through the first responder; releasing Return
// fires the return event.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/TICaptureObject.h"
#include "Corvel/GUI/OSX/CWidget.h"
#include "Corvel/Graphics/CColor.h"

namespace Corvel {
namespace Graphics {
class IFont;
} // namespace Graphics

namespace GUI {
namespace Widgets {

class CTextEditBoxBase : public CWidget
{
public:
  // text is not owned and must outlive the box.
  explicit CTextEditBoxBase(DataModel::TICaptureValue<char const*>* text);
  ~CTextEditBoxBase() override;

  bool CreateNative(IWidget* parent) override;
  Class CreateObjCClass(Class baseClass, char const* className) override;
  void OnNativeInput(Private::COSXNativeNSEvent& event) override;
  // The field takes and gives up the focus as its native class answers.
  void OnNativeBecomeFirstResponder(Private::COSXNativeBoolReturnEvent& event) override;
  void OnNativeResignFirstResponder(Private::COSXNativeBoolReturnEvent& event) override;
  // The widget's redraw, then UpdateText.
  void Redraw() override;

  DataModel::TICaptureValue<char const*>* GetTextValue() const { return mText; }
  // Shows the value's text unless the field already shows it.
  void UpdateText();
  void SelectAll();
  void SetBordered(bool bordered);
  void SetChangeOnType(bool changeOnType) { mChangeOnType = changeOnType; }
  bool GetChangeOnType() const { return mChangeOnType; }
  void SetTextColor(Graphics::CColor const& color);
  void SetBackgroundColor(Graphics::CColor const& color);
  // Stored only: this platform has no separate editing background.
  void SetEditBackgroundColor(Graphics::CColor const& color);
  void SetFont(Graphics::IFont const& font);
  Core::IEventProvider& GetReturnEvent() { return mReturnEvent; }

  // The native class's messages.
  void OnTextDidBeginEditing(id notification);
  void OnTextDidChange(id notification);
  void OnTextDidEndEditing(id notification);
  BOOL OnPerformKeyEquivalent(id event);

private:
  void OnValueChanged() { Redraw(); }
  // The field's text as UTF-8, null when it has no string.
  char const* FieldText();

  DataModel::TICaptureValue<char const*>* mText;
  Core::TCommand<CTextEditBoxBase> mValueListener;
  bool mUpdating;
  bool mChangeOnType;
  Core::CEventProvider mReturnEvent;
  Graphics::CColor mTextColor;
  Graphics::CColor mBackgroundColor;
  Graphics::CColor mEditBackgroundColor;
  Graphics::IFont* mFont;
  bool mBordered;
  bool mEdited;
};

} // namespace Widgets
} // namespace GUI
} // namespace Corvel
