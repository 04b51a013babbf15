#pragma once
// The real-input FFT behind the spectrum analyser. N real samples (N a power of two, at least 2) are
// transformed in place: they are read as N/2 complex values, run through an in-place split-radix complex
// FFT whose output is put back into natural order by a bit-reversal permutation, and then separated into
// the spectrum of the real signal by a split step over a table of cosines.
//
// Result layout of RealForwardTransform, with R[k] = sum a[j] cos(2 pi j k / n) and
// I[k] = sum a[j] sin(2 pi j k / n) (the sine enters with a plus sign, no scaling):
//
//   a[0] = R[0]      a[1] = R[n/2]      a[2k] = R[k], a[2k+1] = I[k]   for 0 < k < n/2
//
// Tables (built on the first transform after a size change and kept):
//
//   table w:  [ twiddles: nw = n/4 entries | cosines: nc = n/4 entries | unused ]
//   work ip:  [ nw | nc | bit-reversal offsets ... ]
//
// The twiddle table is a chain of sub-tables, one per stage length, each half the size of the one before;
// a stage over s doubles reads the sub-table that starts at w[nw - s/2] (the first pass of a transform,
// which has no larger table, interpolates its odd twiddles from w[nw - n/4]). Every sub-table of more than
// 4 entries holds
//
//   [ 1, cos(pi/4), 0.5/cos(2d), 0.5/cos(6d), then per j = 4, 8, ...: cos(jd), sin(jd), cos(3jd), -sin(3jd) ]
//
// with d = (pi/4) / (its entry count / 2). The bit-reversal offsets of level m (m = 2, 4, 8, ...) sit at
// ip[m .. 2m-1]: ip[m + j] is j with its log2(m) bits reversed, shifted left by log2(m) + 3.
//
// The routines allocate nothing; TFFT owns the arrays and sizes them in SetCount.

#include "Corvel/Containers/ICount.h"
#include "Corvel/Core/TDynamicVector.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Algorithm {

// Builds the twiddle table of nw entries (and the bit-reversal offsets) into w; ip[0] = nw, ip[1] = 1.
template <class T>
void MakeTwiddleTable(int nw, int* ip, T* w) noexcept;

// Builds the cosine table of the split step, nc entries at c; ip[1] = nc.
template <class T>
void MakeCosineTable(int nc, int* ip, T* c) noexcept;

// Complex forward transform of n doubles (n/2 complex values z[j] = (a[2j], a[2j+1])), in natural order in
// place: Z[k] = sum z[j] e^(+2 pi i j k / (n/2)). The tables must have been built for at least n points
// (nw >= n/4 twiddle entries). n is 4 or more.
template <class T>
void ComplexForwardTransform(int n, T* a, int* ip, int nw, T* w) noexcept;

// Forward real transform of n points in a (layout above); builds the tables it lacks. n is a power of two,
// at least 2; ip holds at least (int)sqrt(n) + 2 entries and w n entries.
template <class T>
void RealForwardTransform(int n, T* a, int* ip, T* w) noexcept;

// The FFT object of one user: the size and the tables of that size.
template <class T>
class TFFT : public virtual Containers::ICount
{
public:
  TFFT();
  TFFT(TFFT const& other);
  TFFT& operator=(TFFT const& other);
  ~TFFT() override;

  // N, the number of real points.
  int GetCount() const override { return mSize; }
  // Sets N (a power of two from 2 up; other values leave the object unable to transform): sizes the table
  // and the work area and marks the tables to be rebuilt. Nothing happens when n equals N. Memory is given
  // back when the arrays shrink, unless free on shrink is off.
  void SetCount(int n) override;
  // Off: smaller sizes keep the memory of larger ones, so switching sizes within what was reserved never
  // allocates. On by default.
  void SetFreeOnShrink(bool freeOnShrink) { mFreeOnShrink = freeOnShrink; }
  // Makes room for n points without changing N or the tables.
  void Reserve(int n);

  // The forward real transform of N points in data, in place. Does nothing while N is not a power of two
  // of at least 2.
  void Forward(T* data) noexcept;

  // Returns whether n is a size the transform takes: a power of two from 2 up.
  static bool IsValidSize(int n) { return n >= 2 && (n & (n - 1)) == 0; }

  int const* GetWorkArea() const { return mWorkArea.GetData(); }
  T const* GetTable() const { return mTable.GetData(); }

private:
  typedef Core::TDynamicVector<T, Core::CStepGrowthStrategy, Core::TMemoryCopier> CTable;
  typedef Core::TDynamicVector<int, Core::CStepGrowthStrategy, Core::TMemoryCopier> CWorkArea;

  int mSize;
  bool mFreeOnShrink;
  CTable mTable;
  CWorkArea mWorkArea;
};

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Corvel
