/*
 * Lets tests look at a window's controls and operate them through their native AppKit objects
 * instead of the widget classes. The reading helpers fetch text, state or title from the native
 * handle, while Click and Choose send the control the message for a click. SParams and TPtrVector
 * supply the parameters such a window lists.
 */
#pragma once
// Test helpers of the settings and setup windows: a vector over objects held elsewhere, parameters with
// names and ranges, and the native state of controls.

#include <memory>
#include <string>
#include <vector>

#include "Corvel/Containers/IVector.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/GUI/OSX/CWidget.h"
#include "Platform/AppKit/Controls.h"

namespace SetupTestSupport {

// Owns nothing: the objects pushed into mItems must outlive the vector.
template <class T>
class TPtrVector : public Corvel::Containers::IVector<T>
{
public:
  int GetCount() const override { return static_cast<int>(mItems.size()); }
  T const& GetItem(int index) const override { return *mItems[static_cast<size_t>(index)]; }
  T& GetItem(int index) override { return *mItems[static_cast<size_t>(index)]; }
  std::vector<T*> mItems;
};

inline id NativeOf(Corvel::GUI::IWidget const* widget)
{
  return static_cast<id>(const_cast<Corvel::GUI::IWidget*>(widget)->GetNativeHandle());
}

inline std::string FieldText(Corvel::GUI::IWidget const* box)
{
  Platform::AppKit::STextFieldInfo info;
  Platform::AppKit::GetTextFieldInfo(NativeOf(box), info);
  return info.mText;
}

// Just the full on state counts; a mixed state reads as false.
inline bool ButtonOn(Corvel::GUI::IWidget const* button)
{
  Platform::AppKit::SButtonInfo info;
  Platform::AppKit::GetButtonInfo(NativeOf(button), info);
  return info.mState == NSOnState;
}

inline std::string ListTitle(Corvel::GUI::IWidget const* list)
{
  return Platform::AppKit::GetPopUpButtonTitle(NativeOf(list));
}

inline void Click(Corvel::GUI::IWidget* button)
{
  ObjCSend<void, id>(NativeOf(button), "performClick:", nullptr);
}

namespace Detail {
// Carries the index from Choose to ChooseItem. A static local of an inline function is a single
// variable for the whole program, even when several sources include this header.
inline int& Choice()
{
  static int choice = 0;
  return choice;
}
inline void ChooseItem(id window, void*)
{
  Platform::AppKit::ChooseMenuItem(window, {Choice()});
}
} // namespace Detail

// The user picks item index of a pop-up list.
inline void Choose(Corvel::GUI::IWidget* list, int index)
{
  // Index and script must be in place before the click, because the pop-up tracks its menu inside
  // performClick: and the choice has to be made during that call.
  Detail::Choice() = index;
  Platform::AppKit::PushModalScript(&Detail::ChooseItem, nullptr);
  ObjCSend<void, id>(NativeOf(list), "performClick:", nullptr);
}

// Real parameters with names, held for a parameter list.
struct SParams
{
  // The parameter is allocated separately, so the pointer placed in mList remains valid when
  // mOwned grows. Both lists keep the same order.
  void Add(char const* name, double minimum, double maximum, char const* unit = "")
  {
    mOwned.emplace_back(new Corvel::DataModel::Objects::CCaptureParam);
    Corvel::DataModel::Objects::CParamInfo& info = mOwned.back()->GetParamInfo();
    info.SetType(Corvel::DataModel::Objects::kParamTypeReal);
    info.SetName(name);
    info.SetUnit(unit);
    info.SetMin(minimum);
    info.SetMax(maximum);
    mList.mItems.push_back(mOwned.back().get());
  }
  std::vector<std::unique_ptr<Corvel::DataModel::Objects::CCaptureParam>> mOwned;
  TPtrVector<Corvel::DataModel::TIConstCaptureObject<double, Corvel::DataModel::Objects::IConstParamInfo>> mList;
};

} // namespace SetupTestSupport
