#pragma once

// A value iterator over a standard-style associative container (std or Boost maps): it walks the
// container's own node order and hands out, through the accessor A, either the key (CFirstAdapt) or
// the mapped value converted to T (CSecondAdapt). The order is neither sorted nor, in general, the
// order of insertion, but it is the same for every iterator of one unchanged container, so a names
// iterator and a values iterator walked in step meet the pairs together.
//
// Requires: the container outlives the iterator and does not change while the iterator is in use.

#include "Corvel/Containers/IConstValueIterator.h"

namespace Corvel {
namespace Containers {

// Hands out the key of a pair.
struct CFirstAdapt {
  template <class T, class P>
  static T Get(P const& pair) {
    return pair.first;
  }
};

// Hands out the mapped value of a pair, converted to T.
struct CSecondAdapt {
  template <class T, class P>
  static T Get(P const& pair) {
    return pair.second;
  }
};

template <class T, class M, class A>
class TStdConstValueIterator : public virtual IConstValueIterator<T> {
public:
  // Not started: IsDone is true until First.
  explicit TStdConstValueIterator(M const* map) : mMap(map), mCurrent(), mHasCurrent(false) {}

  bool IsDone() const override { return !mHasCurrent; }

  void Stop() override { mHasCurrent = false; }

  void First() override {
    mHasCurrent = false;
    if (mMap != nullptr) {
      mCurrent = mMap->begin();
      mHasCurrent = mCurrent != mMap->end();
    }
  }

  // Does nothing when IsDone is true.
  void Next() override {
    if (!mHasCurrent) {
      return;
    }
    ++mCurrent;
    mHasCurrent = mCurrent != mMap->end();
  }

  // The current value; a default T (null for texts) when IsDone is true.
  T GetValue() const override { return mHasCurrent ? A::template Get<T>(*mCurrent) : T(); }

private:
  M const* mMap;
  typename M::const_iterator mCurrent;
  bool mHasCurrent;
};

} // namespace Containers
} // namespace Corvel
