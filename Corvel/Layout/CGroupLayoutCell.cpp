/*
 * Lays children out in a row, a column or a stack, in two passes: ComputeContentSize measures the
 * room the children need, then ComputeLayout sizes them within mSize and gives each its place.
 * Rows and columns share one code path, which reads every size and position as main and cross and
 * takes a vertical flag. Sums run in long long and mostly return to int through
 * BoundedLayoutValue. Changes to the children, spacing, type or reflow end in the inherited
 * RequestLayout, which starts both passes unless layout is disabled or batched. Sizes must be
 * settled before places, because alignment shares out the difference between mSize and
 * mContentSize.
 */
#include "Corvel/Layout/CGroupLayoutCell.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Corvel/Layout/LayoutArithmetic.h"

namespace Corvel {
namespace Layout {

namespace {

// Axis helpers: "main" is the axis along which a row or column lines its children up.
int Main(Core::C2DSize const& size, bool vertical)
{
  return vertical ? size.mHeight : size.mWidth;
}

int Cross(Core::C2DSize const& size, bool vertical)
{
  return vertical ? size.mWidth : size.mHeight;
}

// The inverse of Main and Cross: MakeSize(Main(s, v), Cross(s, v), v) gives s back for either v.
Core::C2DSize MakeSize(int main, int cross, bool vertical)
{
  return vertical ? Core::C2DSize(cross, main) : Core::C2DSize(main, cross);
}

Core::C2DPoint MakePoint(int main, int cross, bool vertical)
{
  return vertical ? Core::C2DPoint(cross, main) : Core::C2DPoint(main, cross);
}

bool MainPositionSet(CLayoutOptions const& options, bool vertical)
{
  return vertical ? options.IsVPositionSet() : options.IsHPositionSet();
}

int MainPosition(CLayoutOptions const& options, bool vertical)
{
  return vertical ? options.GetVPosition() : options.GetHPosition();
}

bool CrossPositionSet(CLayoutOptions const& options, bool vertical)
{
  return vertical ? options.IsHPositionSet() : options.IsVPositionSet();
}

int CrossPosition(CLayoutOptions const& options, bool vertical)
{
  return vertical ? options.GetHPosition() : options.GetVPosition();
}

// The two alignments are different enum types; as int, both fit the 0, 1, 2 that AlignInBox
// switches on.
int CrossAlign(CLayoutOptions const& options, bool vertical)
{
  return vertical ? static_cast<int>(options.GetHAlign()) : static_cast<int>(options.GetVAlign());
}

// Where an item of the given extent starts in a box [start, start + box) with a margin on both sides:
// 0 after the margin, 1 centred (margins ignored), 2 against the far margin.
int AlignInBox(int align, int start, int box, int extent, int margin)
{
  // Widened first so that the sums cannot overflow int. With start 10, box 100, extent 40 and
  // margin 5, align 0 gives 15, align 1 gives 10 + 60 / 2 = 40 and align 2 gives 10 + 100 - 40 - 5
  // = 65.
  long long const from = start;
  switch (align)
  {
    case 1:
      // An item larger than the box gets a negative offset and sticks out on both sides: extent 40
      // in a box of 20 starts 10 before it.
      return BoundedLayoutValue(from + (static_cast<long long>(box) - extent) / 2);
    case 2:
      return BoundedLayoutValue(from + box - extent - margin);
    default:
      return BoundedLayoutValue(from + margin);
  }
}

} // namespace

CGroupLayoutCell::CGroupLayoutCell(int width, int height, int hMargin, int vMargin, int spacing, int layoutType)
  : CGroupLayoutCell(Core::C2DSize(width, height), hMargin, vMargin, spacing, layoutType)
{
}

CGroupLayoutCell::CGroupLayoutCell(Core::C2DSize const& requestedSize, int hMargin, int vMargin, int spacing,
                                   int layoutType)
  : CBaseGroupLayoutCell(hMargin, vMargin), mSpacing(BoundedLayoutValue(spacing)), mLayoutType(layoutType)
{
  mRequestedSize = BoundedLayoutSize(requestedSize);
  // A list's end() stays valid through insertions and erasures, so a new group appends until
  // SetInsertAfter moves the point.
  mInsertPoint = mChildren.end();
}

CGroupLayoutCell::~CGroupLayoutCell()
{
  // The child must be detached before it is deleted: a cell's destructor calls RemoveCell on its
  // parent, which would erase the entry this loop stands on.
  for (CEntry& entry : mChildren)
    ReleaseChild(entry, true);
}

bool CGroupLayoutCell::Counts(CEntry const& entry)
{
  // Tests the child's own flag, not IsDisplayed, so hiding an ancestor does not change what the
  // children add up to.
  return entry.mCell != nullptr && entry.mCell->GetDisplay();
}

ILayoutOptions* CGroupLayoutCell::AddCell(ILayoutCell* cell, CLayoutOptions const* options, int ownership)
{
  if (cell == nullptr)
    return nullptr;
  EntryList::iterator entry = mChildren.emplace(mInsertPoint, cell, options, ownership);
  // The record belongs to the entry, so the pointer returned to the caller dies with RemoveCell,
  // Clear or this group.
  CLayoutOptions* entryOptions = entry->mOptions.get();
  cell->SetParent(this, entryOptions);
  RequestLayout();
  entryOptions->GetChangedEvent().AddListener(&mRelayoutCommand);
  return entryOptions;
}

// Also reached from the child's side: CLayoutCell::RemoveFromParent calls it with destroy false. A
// null or unknown cell changes nothing and requests no layout.
void CGroupLayoutCell::RemoveCell(ILayoutCell* cell, bool destroy)
{
  if (cell == nullptr)
    return;
  EntryList::iterator entry =
    std::find_if(mChildren.begin(), mChildren.end(), [cell](CEntry const& e) { return e.mCell == cell; });
  if (entry == mChildren.end())
    return;
  // Erasing this node would leave the insertion point dangling, so it falls back to the end and
  // later children append.
  if (entry == mInsertPoint)
    mInsertPoint = mChildren.end();
  ReleaseChild(*entry, destroy);
  mChildren.erase(entry);
  RequestLayout();
}

// Null puts new children in front of all others, and a cell that is not a child puts them at the
// end.
void CGroupLayoutCell::SetInsertAfter(ILayoutCell* cell)
{
  if (cell == GetInsertAfter())
    return;
  if (cell == nullptr)
  {
    mInsertPoint = mChildren.begin();
    return;
  }
  EntryList::iterator entry =
    std::find_if(mChildren.begin(), mChildren.end(), [cell](CEntry const& e) { return e.mCell == cell; });
  mInsertPoint = entry == mChildren.end() ? entry : std::next(entry);
}

ILayoutCell* CGroupLayoutCell::GetInsertAfter()
{
  if (mInsertPoint == mChildren.begin())
    return nullptr;
  return std::prev(mInsertPoint)->mCell;
}

void CGroupLayoutCell::Clear()
{
  // The subtree is cleared before ReleaseChild, which may delete the cell. One layout request at
  // the end serves the whole removal.
  for (CEntry& entry : mChildren)
  {
    if (entry.mCell != nullptr)
      entry.mCell->Clear();
    ReleaseChild(entry, true);
  }
  mChildren.clear();
  mInsertPoint = mChildren.end();
  RequestLayout();
}

void CGroupLayoutCell::EnableLayout(bool enable)
{
  // Children go first. When a disabled group is enabled, a child that passes its new size up then
  // only marks this group dirty, and the base call below turns that into one layout.
  for (CEntry& entry : mChildren)
    if (entry.mCell != nullptr)
      entry.mCell->EnableLayout(enable);
  CBaseGroupLayoutCell::EnableLayout(enable);
}

// The result is this cell's own earlier state; those of the children are dropped here. A caller
// that needs them, such as ComputeLayout, has to record them itself.
bool CGroupLayoutCell::EnableNotifications(bool enable)
{
  for (CEntry& entry : mChildren)
    if (entry.mCell != nullptr)
      entry.mCell->EnableNotifications(enable);
  return CBaseGroupLayoutCell::EnableNotifications(enable);
}

void CGroupLayoutCell::SetSpacing(int value)
{
  // Bounded before the comparison, so a value that comes down to the current spacing causes no new
  // layout.
  int const spacing = BoundedLayoutValue(value);
  if (spacing == mSpacing)
    return;
  mSpacing = spacing;
  RequestLayout();
}

void CGroupLayoutCell::SetLayoutType(int layoutType)
{
  if (layoutType == mLayoutType)
    return;
  mLayoutType = layoutType;
  RequestLayout();
}

void CGroupLayoutCell::SetReflow(bool reflow)
{
  if (reflow == mReflow)
    return;
  mReflow = reflow;
  RequestLayout();
}

void CGroupLayoutCell::ComputeContentSize(bool update)
{
  // The stack test comes first, so mReflow plays no part in measuring a stack; ComputeLayout
  // chooses its placement in the same order.
  if (mLayoutType == eStack)
    ComputeStackContentSize(update);
  else if (mReflow)
    ComputeReflowContentSize(update, mLayoutType == eVertical);
  else
    ComputeLineContentSize(update, mLayoutType == eVertical);
}

// Sums the children along the main axis and takes the largest need across it. With main margin 5,
// spacing 10 and children of 30 and 50, running goes 5, 45, 105, loses the last spacing to give
// 95, and ends at 100 with the far margin.
void CGroupLayoutCell::ComputeLineContentSize(bool update, bool vertical)
{
  const long long mainMargin = vertical ? mVMargin : mHMargin;
  const long long crossMargin = vertical ? mHMargin : mVMargin;
  long long running = mainMargin;
  long long cross = 0;
  bool any = false;
  for (CEntry const& entry : mChildren)
  {
    if (!Counts(entry))
      continue;
    const Core::C2DSize size = MeasureChild(entry, update);
    CLayoutOptions const& options = *entry.mOptions;
    // A set position replaces the running one and is counted from the content edge, margin
    // included; later children continue from there, as in PlaceLine.
    running = BoundedLayoutValue(MainPositionSet(options, vertical) ? MainPosition(options, vertical) : running) +
              static_cast<long long>(Main(size, vertical)) + mSpacing;
    // A positioned child already spans the near side, so only the far margin is added: extent 20
    // at position 15 with margin 5 needs 40, while without a position it needs 30.
    const long long need = CrossPositionSet(options, vertical)
                             ? static_cast<long long>(Cross(size, vertical)) + CrossPosition(options, vertical) +
                                 crossMargin
                             : Cross(size, vertical) + 2 * crossMargin;
    cross = std::max(cross, need);
    any = true;
  }
  // Without a counted child no spacing was added, so none is taken off; the result is then two
  // margins along the main axis and 0 across.
  if (any)
    running -= mSpacing;
  mContentSize = MakeSize(BoundedLayoutValue(running + mainMargin), BoundedLayoutValue(cross), vertical);
}

void CGroupLayoutCell::ComputeReflowContentSize(bool update, bool vertical)
{
  const long long mainMargin = vertical ? mVMargin : mHMargin;
  const long long crossMargin = vertical ? mHMargin : mVMargin;
  const bool autoMain = vertical ? mAutoHeight : mAutoWidth;
  const bool fixedMain = vertical ? mFixedHeight : mFixedWidth;
  // The length at which lines break: the requested size when the axis is neither automatic nor
  // fixed, otherwise the maximum if there is one (negative means none), otherwise the current
  // size.
  int wrap;
  if (!autoMain && !fixedMain)
    wrap = Main(mRequestedSize, vertical);
  else if (Main(mMaximumSize, vertical) >= 0)
    wrap = Main(mMaximumSize, vertical);
  else
    wrap = Main(mSize, vertical);

  long long x = 0;
  long long widest = 0;
  long long crossSoFar = 0;
  long long lineCross = 0;
  bool lineEmpty = true;
  bool firstLine = true;
  for (CEntry const& entry : mChildren)
  {
    if (!Counts(entry))
      continue;
    const Core::C2DSize size = MeasureChild(entry, update);
    CLayoutOptions const& options = *entry.mOptions;
    const long long w = Main(size, vertical);
    const long long h = Cross(size, vertical);
    // The first counted child opens a line even if it is too long for it. With wrap 100, margin 5,
    // spacing 10 and children of 40, 40 and 30, the second just fits (50 + 40 = 90) and the third
    // breaks (100 + 30 > 90).
    if (x + w > wrap - 2 * mainMargin || lineEmpty)
    {
      // x still holds the spacing after the previous line's last child.
      widest = std::max(widest, x);
      crossSoFar += lineCross + (firstLine ? 0 : crossMargin);
      firstLine = false;
      lineEmpty = false;
      lineCross = 0;
      x = 0;
    }
    // Applied after the wrap test, which looks only at the running x; PlaceReflow keeps the same
    // order.
    if (MainPositionSet(options, vertical))
      x = MainPosition(options, vertical);
    x = BoundedLayoutValue(x + w + mSpacing);
    const long long need = CrossPositionSet(options, vertical) ? h + CrossPosition(options, vertical) + crossMargin : h;
    lineCross = std::max(lineCross, need);
  }
  if (!lineEmpty)
    x -= mSpacing;
  mContentSize = MakeSize(BoundedLayoutValue(std::max(widest, x) + 2 * mainMargin),
                          BoundedLayoutValue(crossSoFar + lineCross + 2 * crossMargin), vertical);
}

// The children lie over one another, so each axis takes the largest single need. Width 40 with
// margin 5 needs 50, or 70 when positioned at 25. Without counted children the size is 0 by 0.
void CGroupLayoutCell::ComputeStackContentSize(bool update)
{
  long long width = 0;
  long long height = 0;
  for (CEntry const& entry : mChildren)
  {
    if (!Counts(entry))
      continue;
    const Core::C2DSize size = MeasureChild(entry, update);
    CLayoutOptions const& options = *entry.mOptions;
    const long long w = size.mWidth;
    const long long h = size.mHeight;
    width = std::max(width, options.IsHPositionSet() ? options.GetHPosition() + w + mHMargin : w + 2LL * mHMargin);
    height = std::max(height, options.IsVPositionSet() ? options.GetVPosition() + h + mVMargin : h + 2LL * mVMargin);
  }
  mContentSize = Core::C2DSize(BoundedLayoutValue(width), BoundedLayoutValue(height));
}

void CGroupLayoutCell::ComputeLayout(Core::C2DPoint const& origin, Core::C2DPoint const& position)
{
  StoreOriginAndPosition(origin, position);
  // The offset moves only the children; the cell's own stored origin leaves it out.
  Core::C2DPoint const content = BoundedLayoutPoint(static_cast<long long>(origin.mX) + mOffset.mDx,
                                                    static_cast<long long>(origin.mY) + mOffset.mDy);

  // Children's events are held back during the pass and fire once, with the final values.
  std::vector<char> notificationsWereOn;
  notificationsWereOn.reserve(mChildren.size());
  // One flag for each entry, null ones included, so that the loop at the end can match them by
  // index.
  for (CEntry& entry : mChildren)
    notificationsWereOn.push_back(entry.mCell != nullptr && entry.mCell->EnableNotifications(false));

  // Must precede placement, which reads the final child sizes and content size.
  SizeChildren();

  if (mLayoutType == eStack)
    PlaceStack(content);
  else if (mReflow)
    PlaceReflow(content, mLayoutType == eVertical);
  else
    PlaceLine(content, mLayoutType == eVertical);

  // The index advances before the null test, so it stays in step with the list. Children whose
  // notifications were already off stay off.
  size_t index = 0;
  for (CEntry& entry : mChildren)
    if (notificationsWereOn[index++] && entry.mCell != nullptr)
      entry.mCell->EnableNotifications(true);
}

void CGroupLayoutCell::SizeChildren()
{
  const bool stack = mLayoutType == eStack;
  const int innerWidth = mSize.mWidth - 2 * mHMargin;
  const int innerHeight = mSize.mHeight - 2 * mVMargin;

  // Relative sizes, truncated toward zero, and the flex total (the largest flex in a stack).
  float flexTotal = 0.0f;
  bool changed = false;
  for (CEntry& entry : mChildren)
  {
    if (!Counts(entry))
      continue;
    CLayoutOptions const& options = *entry.mOptions;
    // A line divides by the sum of the weights, a stack by the largest one.
    flexTotal = stack ? std::max(flexTotal, options.GetFlex()) : flexTotal + options.GetFlex();
    const Core::C2DSize size = entry.mCell->GetSize();
    Core::C2DSize newSize = size;
    // A negative fraction means not set, while 0 is a real request. With width 210 and margin 5
    // the inner width is 200, so 0.25 gives 50.
    if (options.GetRelativeWidth() >= 0.0f)
      newSize.mWidth = TruncateToExtent(static_cast<float>(innerWidth) * options.GetRelativeWidth());
    if (options.GetRelativeHeight() >= 0.0f)
      newSize.mHeight = TruncateToExtent(static_cast<float>(innerHeight) * options.GetRelativeHeight());
    if (newSize != size)
    {
      entry.mCell->SetSize(newSize);
      changed = true;
    }
  }
  // The flex step below subtracts mContentSize from mSize, so it needs the new sum. Passing false
  // keeps the children from running their own size pass over the sizes just given.
  if (changed)
    ComputeContentSize(false);

  // Also keeps the divisions by flexTotal below from dividing by zero. In a reflow group, flex
  // takes effect inside the helper lines of PlaceReflow.
  if (mReflow || flexTotal == 0.0f)
    return;

  changed = false;
  if (stack)
  {
    // The child with the largest flex fills the inner area; the others grow by their share of it.
    for (CEntry& entry : mChildren)
    {
      if (!Counts(entry) || entry.mOptions->GetFlex() == 0.0f)
        continue;
      // With inner width 200, a child 100 wide and flex 1 against a largest flex of 2 gets a share
      // of 0.5 and grows to 150. A child larger than the inner area shrinks by the same rule.
      const float share = entry.mOptions->GetFlex() / flexTotal;
      const Core::C2DSize size = entry.mCell->GetSize();
      const Core::C2DSize newSize(size.mWidth + RoundHalfAway(static_cast<float>(innerWidth - size.mWidth) * share),
                                  size.mHeight +
                                    RoundHalfAway(static_cast<float>(innerHeight - size.mHeight) * share));
      if (newSize != size)
      {
        entry.mCell->SetSize(newSize);
        changed = true;
      }
    }
  }
  else
  {
    // The rounding remainder passes to the next child, so the shares add up to the extra.
    const bool vertical = mLayoutType == eVertical;
    // Negative when the children need more than there is; they then shrink by their weights.
    const int extra = Main(mSize, vertical) - Main(mContentSize, vertical);
    if (extra != 0)
    {
      const float per = static_cast<float>(extra) / flexTotal;
      float accumulator = 0.0f;
      for (CEntry& entry : mChildren)
      {
        if (!Counts(entry) || entry.mOptions->GetFlex() == 0.0f)
          continue;
        // With extra 10 and three children of flex 1, the accumulator reads about 3.33, 3.67 and
        // 3, so they grow by 3, 4 and 3, exactly 10 in all.
        accumulator += entry.mOptions->GetFlex() * per;
        const int grow = RoundHalfAway(accumulator);
        accumulator -= static_cast<float>(grow);
        if (grow == 0)
          continue;
        const Core::C2DSize size = entry.mCell->GetSize();
        entry.mCell->SetSize(MakeSize(Main(size, vertical) + grow, Cross(size, vertical), vertical));
        changed = true;
      }
    }
  }
  // PlaceLine aligns by what is left of mSize after the content, which flex has just changed.
  if (changed)
    ComputeContentSize(false);
}

void CGroupLayoutCell::PlaceLine(Core::C2DPoint const& content, bool vertical)
{
  const int mainMargin = vertical ? mVMargin : mHMargin;
  const int crossMargin = vertical ? mHMargin : mVMargin;
  const int contentMain = vertical ? content.mY : content.mX;
  const int contentCross = vertical ? content.mX : content.mY;
  const int crossExtent = Cross(mSize, vertical);
  const int internalAlign = vertical ? static_cast<int>(mInternalVAlign) : static_cast<int>(mInternalHAlign);

  // Left-over space moves the block as a whole; a child with a set main position leaves this shift
  // behind, along with the margin.
  long long x = static_cast<long long>(contentMain) + mainMargin +
                InternalShift(internalAlign, Main(mSize, vertical) - Main(mContentSize, vertical));
  for (CEntry& entry : mChildren)
  {
    if (entry.mCell == nullptr)
      continue;
    if (!Counts(entry))
    {
      // A hidden child takes no room and leaves x as it is, but still gets a layout call at the
      // zero point.
      entry.mCell->ComputeLayout(Core::C2DPoint(0, 0), Core::C2DPoint(0, 0));
      continue;
    }
    CLayoutOptions const& options = *entry.mOptions;
    const Core::C2DSize size = entry.mCell->GetSize();
    if (MainPositionSet(options, vertical))
      x = static_cast<long long>(contentMain) + MainPosition(options, vertical);
    const int crossStart =
      CrossPositionSet(options, vertical)
        ? BoundedLayoutValue(static_cast<long long>(contentCross) + CrossPosition(options, vertical))
        : AlignInBox(CrossAlign(options, vertical), contentCross, crossExtent, Cross(size, vertical), crossMargin);
    const Core::C2DPoint place = MakePoint(BoundedLayoutValue(x), crossStart, vertical);
    // The first argument is the absolute place, the second is relative to the inner corner. With
    // content x 100 and margin 5, a first child at 105 has position 0.
    entry.mCell->ComputeLayout(place, BoundedLayoutPoint(static_cast<long long>(place.mX) - content.mX - mHMargin,
                                                         static_cast<long long>(place.mY) - content.mY - mVMargin));
    x = BoundedLayoutValue(x + Main(size, vertical) + mSpacing);
  }
}

void CGroupLayoutCell::PlaceStack(Core::C2DPoint const& content)
{
  for (CEntry& entry : mChildren)
  {
    if (entry.mCell == nullptr)
      continue;
    CLayoutOptions const& options = *entry.mOptions;
    const Core::C2DSize size = entry.mCell->GetSize();
    // Each axis chooses for itself between a set position and the alignment, so a child can be
    // positioned across and aligned down.
    const int left = options.IsHPositionSet()
                       ? BoundedLayoutValue(static_cast<long long>(content.mX) + options.GetHPosition())
                       : AlignInBox(options.GetHAlign(), content.mX, mSize.mWidth, size.mWidth, mHMargin);
    const int top = options.IsVPositionSet()
                      ? BoundedLayoutValue(static_cast<long long>(content.mY) + options.GetVPosition())
                      : AlignInBox(options.GetVAlign(), content.mY, mSize.mHeight, size.mHeight, mVMargin);
    entry.mCell->ComputeLayout(Core::C2DPoint(left, top),
                               BoundedLayoutPoint(static_cast<long long>(left) - content.mX - mHMargin,
                                                  static_cast<long long>(top) - content.mY - mVMargin));
  }
}

void CGroupLayoutCell::PlaceReflow(Core::C2DPoint const& content, bool vertical)
{
  // The lines are laid out as a group of their own (a column of rows, or a row of columns) over
  // placeholders of the children's sizes, then the places are copied back.
  const int mainMargin = vertical ? mVMargin : mHMargin;
  const int crossMargin = vertical ? mHMargin : mVMargin;
  // Lines break by the actual size here, whereas ComputeReflowContentSize may go by the requested
  // or maximum size.
  const int lineLength = Main(mSize, vertical) - 2 * mainMargin;

  CGroupLayoutCell lines(mSize, mHMargin, mVMargin, crossMargin, vertical ? eHorizontal : eVertical);
  // With auto-sizing off the helper keeps this group's size, so the alignment has the same free
  // space to share out.
  lines.SetAutoSize(false);
  lines.SetSize(mSize);
  lines.SetInternalAlignment(mInternalHAlign, mInternalVAlign);

  std::vector<std::pair<ILayoutCell*, ILayoutCell*>> places; // placeholder and its line, per child
  places.reserve(mChildren.size());
  CGroupLayoutCell* line = nullptr;
  int x = 0;
  for (CEntry& entry : mChildren)
  {
    // Null and hidden children keep an empty pair, which holds the indices in step and makes the
    // last loop skip them.
    places.emplace_back(nullptr, nullptr);
    if (entry.mCell == nullptr)
      continue;
    if (!Counts(entry))
    {
      entry.mCell->ComputeLayout(Core::C2DPoint(0, 0), Core::C2DPoint(0, 0));
      continue;
    }
    const Core::C2DSize size = entry.mCell->GetSize();
    const int w = Main(size, vertical);
    // Stands in for the child, which therefore keeps its real parent and options. The line owns
    // the placeholder and the local group owns the line, so all of them go when this method
    // returns.
    CGroupLayoutCell* placeholder = new CGroupLayoutCell(size, 0, 0, 0, eVertical);
    placeholder->SetAutoSize(false);
    if (line == nullptr || x + w > lineLength)
    {
      // The main length is fixed to the inner length so that alignment and flex work over the full
      // line; the cross extent stays automatic and follows the placeholders.
      line = new CGroupLayoutCell(MakeSize(lineLength, 0, vertical), 0, 0, mSpacing, mLayoutType);
      if (vertical)
        line->SetAutoHeight(false);
      else
        line->SetAutoWidth(false);
      line->SetInternalAlignment(mInternalHAlign, mInternalVAlign);
      lines.AddCell(line, nullptr, 1);
      x = 0;
    }
    line->AddCell(placeholder, entry.mOptions.get(), 1);
    x = (MainPositionSet(*entry.mOptions, vertical) ? MainPosition(*entry.mOptions, vertical) : x) + w + mSpacing;
    places.back() = std::make_pair(placeholder, line);
  }

  // Called directly because inside a CBatch the requests made by AddCell are only queued. The
  // helpers leave that queue in their destructors.
  lines.Relayout();

  size_t index = 0;
  for (CEntry& entry : mChildren)
  {
    ILayoutCell* placeholder = places[index].first;
    ILayoutCell* lineCell = places[index].second;
    ++index;
    if (placeholder == nullptr)
      continue;
    // Each position is relative to its parent's inner corner and the line has no margins, so the
    // sum is relative to this group's inner corner. A placeholder at x 50 in a line at y 25 gives
    // (50, 25); with content at (100, 100) and margins of 5 the child's origin is (155, 130).
    const Core::C2DPoint inLine = placeholder->GetPosition();
    const Core::C2DPoint linePlace = lineCell->GetPosition();
    const Core::C2DPoint relative(inLine.mX + linePlace.mX, inLine.mY + linePlace.mY);
    // Takes over what flex did to the placeholder, and comes before ComputeLayout because a
    // container child divides up its own size there.
    entry.mCell->SetSize(placeholder->GetSize());
    entry.mCell->ComputeLayout(
      Core::C2DPoint(content.mX + mHMargin + relative.mX, content.mY + mVMargin + relative.mY), relative);
  }
}

} // namespace Layout
} // namespace Corvel
