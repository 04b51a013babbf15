#pragma once
// The geometry of layout cells and layout options published as skin model parameters, in three steps per
// element: the cell properties ("<id>.h_margin" ... "<id>.v_offset"), the group-cell properties
// ("layout_type", "spacing", "reflow"; not for tables) and the options properties ("h_align", "v_align",
// "flex"; not at the root). Each step stops at its first refused registration and then fails; the
// group-cell step publishes nothing and fails when the cell step failed. Positions are read-only.

#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/Containers/IConstNamedAttributes.h"
#include "Corvel/Core/C2DPoint.h"
#include "Corvel/Core/C2DSize.h"
#include "Corvel/Core/C2DVector.h"
#include "Corvel/DataModel/Bindings/TCaptureValueWrapper.h"
#include "Corvel/Layout/CBaseGroupLayoutCell.h"
#include "Corvel/Layout/CGroupLayoutCell.h"
#include "Corvel/Layout/IGroupLayoutCell.h"
#include "Corvel/Layout/ILayoutOptions.h"

namespace Corvel {
namespace DataModel {
namespace Bindings {

typedef TCaptureValueWrapper<Layout::IGroupLayoutCell, Objects::IConstParamInfo, Objects::CParamInfo, int, int>
    CCellMarginWrapper;
typedef TCaptureValueWrapper<Layout::IGroupLayoutCell, Objects::IConstParamInfo, Objects::CParamInfo,
                             Core::Align::EHAlign, int>
    CCellInternalHAlignWrapper;
typedef TCaptureValueWrapper<Layout::IGroupLayoutCell, Objects::IConstParamInfo, Objects::CParamInfo,
                             Core::Align::EVAlign, int>
    CCellInternalVAlignWrapper;
typedef TCaptureValueWrapper<Layout::ILayoutCell, Objects::IConstParamInfo, Objects::CParamInfo, bool, bool>
    CCellDisplayWrapper;
// Over the cell class: the size getter comes from a virtual base of the interface.
typedef TCaptureValueSubStructWrapper<Layout::CLayoutCell, Objects::IConstParamInfo, Objects::CParamInfo,
                                      Core::C2DSize, int, int>
    CCellSizeWrapper;
typedef TCaptureValueSubStructWrapper<Layout::ILayoutCell, Objects::IConstParamInfo, Objects::CParamInfo,
                                      Core::C2DSize, int, int>
    CCellLimitWrapper;
typedef TConstCaptureValueSubStructWrapper<Layout::ILayoutCell, Objects::IConstParamInfo, Objects::CParamInfo,
                                           Core::C2DPoint, int>
    CCellPositionWrapper;
typedef TCaptureValueSubStructWrapper<Layout::ILayoutCell, Objects::IConstParamInfo, Objects::CParamInfo,
                                      Core::C2DVector, int, int>
    CCellOffsetWrapper;
typedef TCaptureValueWrapper<Layout::CGroupLayoutCell, Objects::IConstParamInfo, Objects::CParamInfo, int, int>
    CGroupIntWrapper;
typedef TCaptureValueWrapper<Layout::CGroupLayoutCell, Objects::IConstParamInfo, Objects::CParamInfo, bool, bool>
    CGroupReflowWrapper;
typedef TCaptureValueWrapper<Layout::ILayoutOptions, Objects::IConstParamInfo, Objects::CParamInfo,
                             Core::Align::EHAlign, int>
    COptionsHAlignWrapper;
typedef TCaptureValueWrapper<Layout::ILayoutOptions, Objects::IConstParamInfo, Objects::CParamInfo,
                             Core::Align::EVAlign, int>
    COptionsVAlignWrapper;
typedef TCaptureValueWrapper<Layout::ILayoutOptions, Objects::IConstParamInfo, Objects::CParamInfo, float, float>
    COptionsFlexWrapper;

// The info ranges the element's attributes give: "min_h_margin"/"max_h_margin", "min_v_margin"/
// "max_v_margin", "min_spacing"/"max_spacing" (integers, -100 and 100 when absent or unreadable).
struct SLayoutRanges
{
  int minHMargin = -100;
  int maxHMargin = 100;
  int minVMargin = -100;
  int maxVMargin = 100;
  int minSpacing = -100;
  int maxSpacing = 100;
};
SLayoutRanges ReadLayoutRanges(Containers::IConstNamedAttributes const& attributes);

// Step 1: the fifteen cell properties of the element id, after its attributes were applied to cell.
bool PublishLayoutCellProperties(AppEngine::ISkinModel& model, char const* id, Layout::CBaseGroupLayoutCell& cell,
                                 SLayoutRanges const& ranges);
// Step 2: "layout_type", "spacing", "reflow"; cellStepResult is the result of step 1.
bool PublishGroupCellProperties(AppEngine::ISkinModel& model, char const* id, Layout::CGroupLayoutCell& cell,
                                SLayoutRanges const& ranges, bool cellStepResult);
// Step 3: the options record the parent created for the element's cell.
bool PublishLayoutOptionsProperties(AppEngine::ISkinModel& model, char const* id, Layout::ILayoutOptions& options);

// The three steps of one element, for a cell already added to its parent. group: the cell as a group cell,
// null for a table (whose result is then that of step 3 alone); options: null at the root.
bool PublishLayoutElementProperties(AppEngine::ISkinModel& model, char const* id, Layout::CBaseGroupLayoutCell& cell,
                                    Layout::CGroupLayoutCell* group, Layout::ILayoutOptions* options,
                                    SLayoutRanges const& ranges);

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
