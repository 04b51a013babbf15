#pragma once
// CWidgetAdapter: a native widget over a view the toolkit did not make (the host's parent view, a window's
// content view). It switches the view's class to a run-time subclass of the view's own class, so the
// view's messages reach the framework as for the toolkit's own views, registers the view in the
// adapted-view registry, and puts the class back when it lets go. Adapters belong to the toolkit: one per
// foreign view, deleted when the view is deallocated or, at image unload, by the live adapter list.
// CWidgetIterator walks the subviews of a widget's view as widgets, adapting foreign ones on the way.

#include "Corvel/Containers/IIterator.h"
#include "Corvel/GUI/OSX/CLockedPointerList.h"
#include "Corvel/GUI/OSX/CWidgetBase.h"

namespace Corvel {
namespace GUI {

class CWidgetAdapter : public CWidgetBase, public IObjectAdapter
{
public:
  // Null for a null view or a handle that is no view; the widget already linked to the view when there is
  // one; else a new adapter on it.
  static IWidget* GetOrCreate(void* view);

  explicit CWidgetAdapter(void* view);
  // Detaches first when still attached (the view gets its own class back).
  ~CWidgetAdapter() override;

  // Gives the view its own class back, removes the registry entry and forgets the view.
  void Detach() override;
  void OnNativeDealloc(INativeEvent& event) override;

private:
  void Attach(void* view);

  bool mListed;
};

class CWidgetIterator : public virtual Containers::IIterator<IWidget>
{
public:
  // parent is not owned and must outlive the iterator.
  explicit CWidgetIterator(IWidget* parent) : mParent(parent), mCurrent(nullptr), mIndex(-1) {}

  bool IsDone() const override { return mCurrent == nullptr; }
  void Stop() override { mCurrent = nullptr; }
  void First() override;
  void Next() override;
  void Last() override;
  void Previous() override;
  IWidget const* GetCurrent() const override { return mCurrent; }
  IWidget* GetCurrent() override { return mCurrent; }

private:
  // The widget of subview index of the parent's view (subviews read afresh), or null.
  IWidget* ChildAt(int index, int& count);

  IWidget* mParent;
  IWidget* mCurrent;
  int mIndex;
};

} // namespace GUI
} // namespace Corvel
