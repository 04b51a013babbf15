/*
 * Publishes the geometry, alignment and flow settings of layout elements as skin parameters.
 * ReadLayoutRanges turns attributes into the limits that the margin and spacing infos later carry.
 * PublishLayoutElementProperties then runs the cell step, the group step and the options step on
 * one id, handing the cell result to the group step. Within a step the first refused registration
 * ends the step, and what was registered before it stays. Defaults are mostly the values the
 * objects hold during the call, so attributes meant to become defaults have to be applied
 * beforehand.
 */
#include "Corvel/DataModel/Bindings/Elements/LayoutBindings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "Corvel/DataModel/Bindings/Elements/ElementPublication.h"

namespace Corvel {
namespace DataModel {
namespace Bindings {

namespace {

using Objects::kParamTypeBoolean;
using Objects::kParamTypeInteger;
using Objects::kParamTypeReal;

// A double represents INT_MAX exactly, so the upper limit is not rounded.
double const kIntMax = static_cast<double>(INT_MAX);

// Accepts the text only when it is a decimal integer up to its last character; otherwise the
// default is returned. "12" and "-5" are read, while "12px", "12 " and an empty text give
// defaultValue. Leading blanks are accepted, because strtol skips them.
int ReadInt(Containers::IConstNamedAttributes const& attributes, char const* name, int defaultValue)
{
  char const* const text = attributes.GetValue(name);
  if (text == nullptr || text[0] == '\0')
    return defaultValue;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would make a good number look unreadable.
  errno = 0;
  long const value = std::strtol(text, &end, 10);
  // The end == text test catches text without digits. The int limits matter where long has 64
  // bits: "3000000000" fits there without an error, yet not in an int. Where long has 32 bits,
  // errno reports the same text.
  if (end == text || *end != '\0' || errno != 0 || value < INT_MIN || value > INT_MAX)
    return defaultValue;
  return static_cast<int>(value);
}

// Each call allocates a converter, and PublishParamProperty either deletes it or passes it to the
// info. A spec returned from here must therefore go to exactly one publication and not be reused.
SParamInfoSpec IntSpec(double minimum, double maximum)
{
  return SParamInfoSpec{kParamTypeInteger, minimum, maximum, NewIntegerText()};
}

// C2DSize components for the size rows.
typedef int (Core::C2DSize::*SizeGetter)() const;
typedef void (Core::C2DSize::*SizeSetter)(int);

// Reads one component of the cell's current size and writes through SetFixedWidth or
// SetFixedHeight. It takes the concrete CLayoutCell because the member pointers are formed on that
// class. The height flag has to agree with the field accessors: nothing here checks that GetHeight
// comes with true. The size-changed event is passed along, so the property is tied to size changes
// made elsewhere.
bool PublishSize(AppEngine::ISkinModel& model, char const* id, char const* suffix, char const* displayName,
                 Layout::CLayoutCell& cell, SizeGetter field, SizeSetter fieldSetter, bool height)
{
  std::string const name = MakeExposedName(id, nullptr, suffix);
  return PublishParamProperty<CCellSizeWrapper>(model, name, displayName, IntSpec(0, kIntMax), false, [&] {
    return new CCellSizeWrapper(&cell, &Layout::CLayoutCell::GetSize,
                                height ? &Layout::CLayoutCell::SetFixedHeight : &Layout::CLayoutCell::SetFixedWidth,
                                field, fieldSetter, nullptr, nullptr, &cell.GetSizeChangedEvent());
  });
}

// Covers the four minimum and maximum rows: the flag selects which of the cell's two limits is
// bound, and the field accessors select width or height. The range starts at -1, unlike the size
// rows, which start at 0. No change event is given.
bool PublishLimit(AppEngine::ISkinModel& model, char const* id, char const* suffix, char const* displayName,
                  Layout::ILayoutCell& cell, SizeGetter field, SizeSetter fieldSetter, bool maximum)
{
  std::string const name = MakeExposedName(id, nullptr, suffix);
  return PublishParamProperty<CCellLimitWrapper>(model, name, displayName, IntSpec(-1, kIntMax), false, [&] {
    return maximum ? new CCellLimitWrapper(&cell, &Layout::ILayoutCell::GetMaximumSize,
                                           &Layout::ILayoutCell::SetMaximumSize, field, fieldSetter, nullptr, nullptr,
                                           nullptr)
                   : new CCellLimitWrapper(&cell, &Layout::ILayoutCell::GetMinimumSize,
                                           &Layout::ILayoutCell::SetMinimumSize, field, fieldSetter, nullptr, nullptr,
                                           nullptr);
  });
}

// The wrapper receives no setter, and the readOnly argument true sends it to RegisterConstParam. A
// skin can follow the position through the event but cannot move the cell by this property.
bool PublishPosition(AppEngine::ISkinModel& model, char const* id, char const* suffix, char const* displayName,
                     Layout::ILayoutCell& cell, int (Core::C2DPoint::*field)() const)
{
  std::string const name = MakeExposedName(id, nullptr, suffix);
  return PublishParamProperty<CCellPositionWrapper>(model, name, displayName, IntSpec(0, kIntMax), true, [&] {
    return new CCellPositionWrapper(&cell, &Layout::ILayoutCell::GetPosition, field,
                                    &cell.GetPositionChangedEvent());
  });
}

// The last two arguments of the publication replace the current value with a fixed default of 0. A
// cell that already has an offset of 8 keeps it, while the info's default is still 0.
bool PublishOffset(AppEngine::ISkinModel& model, char const* id, char const* suffix, char const* displayName,
                   Layout::ILayoutCell& cell, int Core::C2DVector::*field)
{
  std::string const name = MakeExposedName(id, nullptr, suffix);
  return PublishParamProperty<CCellOffsetWrapper>(
      model, name, displayName, IntSpec(0, kIntMax), false,
      [&] {
        // The same pointer to a data member serves for both reading and writing the component,
        // where the size rows need separate accessor functions.
        return new CCellOffsetWrapper(&cell, &Layout::ILayoutCell::GetOffset, &Layout::ILayoutCell::SetOffset, field,
                                      field, nullptr, nullptr, nullptr);
      },
      false, 0.0);
}

} // namespace

// Every limit falls back on its own to the value SLayoutRanges starts with. If min_spacing is "4"
// and max_spacing is "wide", the result holds 4 and the initial maximum.
SLayoutRanges ReadLayoutRanges(Containers::IConstNamedAttributes const& attributes)
{
  SLayoutRanges ranges;
  ranges.minHMargin = ReadInt(attributes, "min_h_margin", ranges.minHMargin);
  ranges.maxHMargin = ReadInt(attributes, "max_h_margin", ranges.maxHMargin);
  ranges.minVMargin = ReadInt(attributes, "min_v_margin", ranges.minVMargin);
  ranges.maxVMargin = ReadInt(attributes, "max_v_margin", ranges.maxVMargin);
  ranges.minSpacing = ReadInt(attributes, "min_spacing", ranges.minSpacing);
  ranges.maxSpacing = ReadInt(attributes, "max_spacing", ranges.maxSpacing);
  return ranges;
}

// Publishes the properties shared by cells that derive from CBaseGroupLayoutCell, from the margins
// to the offsets. The margin limits come from ranges, while the other limits are fixed here.
bool PublishLayoutCellProperties(AppEngine::ISkinModel& model, char const* id, Layout::CBaseGroupLayoutCell& cell,
                                 SLayoutRanges const& ranges)
{
  // An element without an id counts as published. The empty names would lead to the same result
  // further on, but each row would first allocate a converter just to delete it.
  if (id == nullptr || id[0] == '\0')
    return true;
  // Three views of the same cell, one for each class whose member pointers the wrappers take: the
  // group interface for margins and inner alignment, the plain interface for display, limits,
  // position and offset, and the concrete class for the size.
  Layout::IGroupLayoutCell& group = cell;
  Layout::ILayoutCell& plain = cell;
  Layout::CLayoutCell& concrete = cell;

  // The default is the margin the cell holds now, not a bound of the range.
  if (!PublishParamProperty<CCellMarginWrapper>(
          model, MakeExposedName(id, nullptr, "h_margin"), "H Margin", IntSpec(ranges.minHMargin, ranges.maxHMargin),
          false, [&] {
            return new CCellMarginWrapper(&group, &Layout::IGroupLayoutCell::GetHMargin,
                                          &Layout::IGroupLayoutCell::SetHMargin, nullptr, nullptr, nullptr);
          }))
    return false;
  if (!PublishParamProperty<CCellMarginWrapper>(
          model, MakeExposedName(id, nullptr, "v_margin"), "V Margin", IntSpec(ranges.minVMargin, ranges.maxVMargin),
          false, [&] {
            return new CCellMarginWrapper(&group, &Layout::IGroupLayoutCell::GetVMargin,
                                          &Layout::IGroupLayoutCell::SetVMargin, nullptr, nullptr, nullptr);
          }))
    return false;
  // The three items number 0 left, 1 center and 2 right, which is why the range ends at 2. Adding
  // an item means raising that maximum too.
  if (!PublishParamProperty<CCellInternalHAlignWrapper>(
          model, MakeExposedName(id, nullptr, "internal_h_align"), "Internal H-Align",
          SParamInfoSpec{kParamTypeInteger, 0, 2, NewEnumText("left;center;right")}, false, [&] {
            return new CCellInternalHAlignWrapper(&group, &Layout::IGroupLayoutCell::GetInternalHAlign,
                                                  &Layout::IGroupLayoutCell::SetInternalHAlign, nullptr, nullptr,
                                                  nullptr);
          }))
    return false;
  if (!PublishParamProperty<CCellInternalVAlignWrapper>(
          model, MakeExposedName(id, nullptr, "internal_v_align"), "Internal V-Align",
          SParamInfoSpec{kParamTypeInteger, 0, 2, NewEnumText("top;center;bottom")}, false, [&] {
            return new CCellInternalVAlignWrapper(&group, &Layout::IGroupLayoutCell::GetInternalVAlign,
                                                  &Layout::IGroupLayoutCell::SetInternalVAlign, nullptr, nullptr,
                                                  nullptr);
          }))
    return false;
  if (!PublishParamProperty<CCellDisplayWrapper>(
          model, MakeExposedName(id, nullptr, "display"), "Display",
          SParamInfoSpec{kParamTypeBoolean, 0, 1, NewEnumText("false;true")}, false, [&] {
            return new CCellDisplayWrapper(&plain, &Layout::ILayoutCell::IsDisplayed, &Layout::ILayoutCell::SetDisplay,
                                           nullptr, nullptr, nullptr);
          }))
    return false;
  // The || chain stops at the first refusal, so the order of the rows decides what is left
  // unpublished. The final flag changes meaning between helpers: in PublishSize true means height,
  // in PublishLimit it means maximum. That is why min_height passes false although it concerns a
  // height, and max_width passes true.
  if (!PublishSize(model, id, "width", "Width", concrete, &Core::C2DSize::GetWidth, &Core::C2DSize::SetWidth, false) ||
      !PublishSize(model, id, "height", "Height", concrete, &Core::C2DSize::GetHeight, &Core::C2DSize::SetHeight,
                   true) ||
      !PublishLimit(model, id, "min_width", "Min Width", plain, &Core::C2DSize::GetWidth, &Core::C2DSize::SetWidth,
                    false) ||
      !PublishLimit(model, id, "min_height", "Min Height", plain, &Core::C2DSize::GetHeight,
                    &Core::C2DSize::SetHeight, false) ||
      !PublishLimit(model, id, "max_width", "Max Width", plain, &Core::C2DSize::GetWidth, &Core::C2DSize::SetWidth,
                    true) ||
      !PublishLimit(model, id, "max_height", "Max Height", plain, &Core::C2DSize::GetHeight,
                    &Core::C2DSize::SetHeight, true) ||
      !PublishPosition(model, id, "h_position", "H Position", plain, &Core::C2DPoint::GetX) ||
      !PublishPosition(model, id, "v_position", "V Position", plain, &Core::C2DPoint::GetY) ||
      !PublishOffset(model, id, "h_offset", "Horizontal Offset", plain, &Core::C2DVector::mDx) ||
      !PublishOffset(model, id, "v_offset", "Vertical Offset", plain, &Core::C2DVector::mDy))
    return false;
  return true;
}

// Adds the properties of a real group cell on top of the cell step, whose outcome the caller
// passes in cellStepResult.
bool PublishGroupCellProperties(AppEngine::ISkinModel& model, char const* id, Layout::CGroupLayoutCell& cell,
                                SLayoutRanges const& ranges, bool cellStepResult)
{
  // This test precedes the one on cellStepResult, so an element without an id reports success
  // whatever the cell step returned.
  if (id == nullptr || id[0] == '\0')
    return true;
  // After a refused cell property none of the group properties is attempted, which continues the
  // stop at the first refusal across the two functions.
  if (!cellStepResult)
    return false;
  // The numbers read 0 horizontal, 1 vertical and 2 stack; the value passes as an int through the
  // same wrapper type as the spacing.
  if (!PublishParamProperty<CGroupIntWrapper>(
          model, MakeExposedName(id, nullptr, "layout_type"), "Layout",
          SParamInfoSpec{kParamTypeInteger, 0, 2, NewEnumText("horizontal;vertical;stack")}, false, [&] {
            return new CGroupIntWrapper(&cell, &Layout::CGroupLayoutCell::GetLayoutType,
                                        &Layout::CGroupLayoutCell::SetLayoutType, nullptr, nullptr, nullptr);
          }))
    return false;
  if (!PublishParamProperty<CGroupIntWrapper>(
          model, MakeExposedName(id, nullptr, "spacing"), "Spacing", IntSpec(ranges.minSpacing, ranges.maxSpacing),
          false, [&] {
            return new CGroupIntWrapper(&cell, &Layout::CGroupLayoutCell::GetSpacing,
                                        &Layout::CGroupLayoutCell::SetSpacing, nullptr, nullptr, nullptr);
          }))
    return false;
  return PublishParamProperty<CGroupReflowWrapper>(
      model, MakeExposedName(id, nullptr, "reflow"), "Reflow",
      SParamInfoSpec{kParamTypeBoolean, 0, 1, NewEnumText("Off;On")}, false, [&] {
        return new CGroupReflowWrapper(&cell, &Layout::CGroupLayoutCell::GetReflow,
                                       &Layout::CGroupLayoutCell::SetReflow, nullptr, nullptr, nullptr);
      });
}

// Publishes how the element is placed through its layout options. The names h_align and v_align
// differ from the cell's internal_h_align and internal_v_align, so both sets can exist under one
// id.
bool PublishLayoutOptionsProperties(AppEngine::ISkinModel& model, char const* id, Layout::ILayoutOptions& options)
{
  if (id == nullptr || id[0] == '\0')
    return true;
  if (!PublishParamProperty<COptionsHAlignWrapper>(
          model, MakeExposedName(id, nullptr, "h_align"), "H Align",
          SParamInfoSpec{kParamTypeInteger, 0, 2, NewEnumText("left;center;right")}, false, [&] {
            return new COptionsHAlignWrapper(&options, &Layout::ILayoutOptions::GetHAlign,
                                             &Layout::ILayoutOptions::SetHAlign, nullptr, nullptr, nullptr);
          }))
    return false;
  if (!PublishParamProperty<COptionsVAlignWrapper>(
          model, MakeExposedName(id, nullptr, "v_align"), "V Align",
          SParamInfoSpec{kParamTypeInteger, 0, 2, NewEnumText("top;center;bottom")}, false, [&] {
            return new COptionsVAlignWrapper(&options, &Layout::ILayoutOptions::GetVAlign,
                                             &Layout::ILayoutOptions::SetVAlign, nullptr, nullptr, nullptr);
          }))
    return false;
  // Flex is a real number shown without decimals: a value of 2.6 is displayed as 3 although the
  // parameter itself is not an integer.
  return PublishParamProperty<COptionsFlexWrapper>(
      model, MakeExposedName(id, nullptr, "flex"), "Flex", SParamInfoSpec{kParamTypeReal, 0, 100, NewIntegerText()},
      false, [&] {
        return new COptionsFlexWrapper(&options, &Layout::ILayoutOptions::GetFlex, &Layout::ILayoutOptions::SetFlex,
                                       nullptr, nullptr, nullptr);
      });
}

// A null group or null options skips that step. The steps are separate statements, so the options
// are still published after a refusal in the cell or group step.
bool PublishLayoutElementProperties(AppEngine::ISkinModel& model, char const* id, Layout::CBaseGroupLayoutCell& cell,
                                    Layout::CGroupLayoutCell* group, Layout::ILayoutOptions* options,
                                    SLayoutRanges const& ranges)
{
  bool const cellResult = PublishLayoutCellProperties(model, id, cell, ranges);
  // The cell step has to run first, because its result decides whether the group step publishes
  // anything.
  bool const groupResult = group != nullptr ? PublishGroupCellProperties(model, id, *group, ranges, cellResult) : true;
  bool const optionsResult = options != nullptr ? PublishLayoutOptionsProperties(model, id, *options) : true;
  if (group == nullptr)
    return optionsResult;
  return cellResult && groupResult && optionsResult;
}

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
