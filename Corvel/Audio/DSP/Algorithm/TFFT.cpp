#include "Corvel/Audio/DSP/Algorithm/TFFT.h"

#include <cmath>

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Algorithm {

namespace {

// Complex values are pairs (re, im) of consecutive array entries; positions and strides below count
// array entries (two per complex value).

// One split-radix butterfly over the four quarters a[j], a[j + q], a[j + 2q], a[j + 3q]:
//
//   a[j]      <- a + c                      a[j + 2q] <- ((a - c) + i (b - d)) * w1
//   a[j + q]  <- b + d                      a[j + 3q] <- ((a - c) - i (b - d)) * w3
template <class T>
inline void Butterfly(T* x, int j, int q, T w1r, T w1i, T w3r, T w3i) noexcept
{
  T* p0 = x + j;
  T* p1 = p0 + q;
  T* p2 = p1 + q;
  T* p3 = p2 + q;
  const T ar = p0[0], ai = p0[1];
  const T br = p1[0], bi = p1[1];
  const T cr = p2[0], ci = p2[1];
  const T dr = p3[0], di = p3[1];
  p0[0] = ar + cr;
  p0[1] = ai + ci;
  p1[0] = br + dr;
  p1[1] = bi + di;
  const T t1r = ar - cr, t1i = ai - ci;
  const T t2r = br - dr, t2i = bi - di;
  const T u1r = t1r - t2i, u1i = t1i + t2r;
  const T u3r = t1r + t2i, u3i = t1i - t2r;
  p2[0] = u1r * w1r - u1i * w1i;
  p2[1] = u1r * w1i + u1i * w1r;
  p3[0] = u3r * w3r - u3i * w3i;
  p3[1] = u3r * w3i + u3i * w3r;
}

// The same butterfly with unit twiddles (position 0 of a stage).
template <class T>
inline void ButterflyNoTwiddle(T* x, int q) noexcept
{
  T* p1 = x + q;
  T* p2 = p1 + q;
  T* p3 = p2 + q;
  const T ar = x[0], ai = x[1];
  const T br = p1[0], bi = p1[1];
  const T cr = p2[0], ci = p2[1];
  const T dr = p3[0], di = p3[1];
  x[0] = ar + cr;
  x[1] = ai + ci;
  p1[0] = br + dr;
  p1[1] = bi + di;
  const T t1r = ar - cr, t1i = ai - ci;
  const T t2r = br - dr, t2i = bi - di;
  p2[0] = t1r - t2i;
  p2[1] = t1i + t2r;
  p3[0] = t1r + t2i;
  p3[1] = t1i - t2r;
}

// Two points: (x0 + x1, x0 - x1).
template <class T>
inline void Kernel2(T* a) noexcept
{
  const T x0r = a[0], x0i = a[1];
  a[0] = x0r + a[2];
  a[1] = x0i + a[3];
  a[2] = x0r - a[2];
  a[3] = x0i - a[3];
}

// The fixed kernels below leave their output in bit-reversed order, like every stage of the recursion.

template <class T>
inline void Kernel4(T* a) noexcept
{
  ButterflyNoTwiddle(a, 2);
  Kernel2(a);
}

// r = cos(pi/4).
template <class T>
inline void Kernel8(T* a, T r) noexcept
{
  ButterflyNoTwiddle(a, 4);
  Butterfly(a, 2, 4, r, r, -r, r);
  Kernel4(a);
  Kernel2(a + 8);
  Kernel2(a + 12);
}

// t = the 4-entry sub-table: t[1] = cos(pi/4), t[2] = cos(pi/8), t[3] = sin(pi/8).
template <class T>
inline void Kernel16(T* a, T const* t) noexcept
{
  const T r = t[1];
  const T c1 = t[2];
  const T s1 = t[3];
  ButterflyNoTwiddle(a, 8);
  Butterfly(a, 2, 8, c1, s1, s1, c1);
  Butterfly(a, 4, 8, r, r, -r, r);
  Butterfly(a, 6, 8, s1, c1, -c1, -s1);
  Kernel8(a, r);
  Kernel4(a + 16);
  Kernel4(a + 24);
}

// One split-radix stage over n entries (n / 2 complex values, at least 64 entries) with its sub-table t:
// t[4k .. 4k + 3] = cos x, sin x, cos 3x, -sin 3x of the angle x = 2 pi k / (n / 2) for 0 < k < n / 16.
// The positions past the first eighth use the same entries mirrored about pi/4:
// e^(i (pi/2 - x)) = (sin x, cos x) and e^(i (3pi/2 - 3x)) = (-sin 3x, -cos 3x).
template <class T>
void StagePass(int n, T* a, T const* t) noexcept
{
  const int q = n >> 2;
  const int e = n >> 3;
  ButterflyNoTwiddle(a, q);
  for (int j = 2, k = 4; j < e; j += 2, k += 4)
  {
    const T c1 = t[k], s1 = t[k + 1], c3 = t[k + 2], s3 = -t[k + 3];
    Butterfly(a, j, q, c1, s1, c3, s3);
    Butterfly(a, q - j, q, s1, c1, -s3, -c3);
  }
  const T r = t[1];
  Butterfly(a, e, q, r, r, -r, r);
}

// The first stage over the whole array (n entries, at least 64). Its sub-table t serves a stage of half
// this length, so it gives the twiddles of the even positions; the odd ones are interpolated from their
// neighbours: cos(x) = (cos(x - h) + cos(x + h)) * 0.5 / cos(h), with t[2] = 0.5 / cos(h) for the single
// angle and t[3] for the triple one (the same holds for the sines).
template <class T>
void FirstPass(int n, T* a, T const* t) noexcept
{
  const int q = n >> 2;
  const int e = n >> 3;  // the pi/4 position
  const T r = t[1];
  const T csc1 = t[2];
  const T csc3 = t[3];
  ButterflyNoTwiddle(a, q);
  T pc1 = T(1), ps1 = T(0), pc3 = T(1), ps3 = T(0);  // twiddles of the previous even position
  for (int j = 4; j <= e; j += 4)
  {
    // Even position j (complex index j / 2) is entry j of the table of half length.
    T c1 = r, s1 = r, c3 = -r, s3 = r;
    if (j < e)
    {
      c1 = t[j];
      s1 = t[j + 1];
      c3 = t[j + 2];
      s3 = -t[j + 3];
    }
    const T oc1 = (pc1 + c1) * csc1, os1 = (ps1 + s1) * csc1;
    const T oc3 = (pc3 + c3) * csc3, os3 = (ps3 + s3) * csc3;
    const int o = j - 2;
    Butterfly(a, o, q, oc1, os1, oc3, os3);
    Butterfly(a, q - o, q, os1, oc1, -os3, -oc3);
    if (j < e)
    {
      Butterfly(a, j, q, c1, s1, c3, s3);
      Butterfly(a, q - j, q, s1, c1, -s3, -c3);
    }
    pc1 = c1;
    ps1 = s1;
    pc3 = c3;
    ps3 = s3;
  }
  Butterfly(a, e, q, r, r, -r, r);
}

// Split-radix transform of n entries, output in bit-reversed order, depth first.
template <class T>
void SubTransform(int n, T* a, int nw, T const* w) noexcept
{
  if (n > 32)
  {
    StagePass(n, a, w + nw - (n >> 1));
    SubTransform(n >> 1, a, nw, w);
    SubTransform(n >> 2, a + (n >> 1), nw, w);
    SubTransform(n >> 2, a + (n >> 1) + (n >> 2), nw, w);
  }
  else if (n == 32)
  {
    Kernel16(a, w + nw - 8);
  }
  else if (n == 16)
  {
    Kernel8(a, w[1]);
  }
  else if (n == 8)
  {
    Kernel4(a);
  }
  else if (n == 4)
  {
    Kernel2(a);
  }
}

template <class T>
inline void SwapComplex(T* a, int x, int y) noexcept
{
  T* p = a + 2 * x;
  T* s = a + 2 * y;
  const T re = p[0], im = p[1];
  p[0] = s[0];
  p[1] = s[1];
  s[0] = re;
  s[1] = im;
}

// Bit reversal of the n / 2 complex values (n at least 64). With m = 2^r and l as below, a complex index
// of b = 2r + s bits splits into hi (r bits), mid (s bits) and lo (r bits); its reverse is
// rev(lo) : rev(mid) : rev(hi), the two outer parts read from the offsets of level m.
template <class T>
void BitReverse(int n, int const* ip, T* a) noexcept
{
  static const int kReverse3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  static const int kReverse4[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  int m = 1;
  int r = 0;
  int l = n >> 2;
  while (l > 8)
  {
    m <<= 1;
    l >>= 2;
    ++r;
  }
  const int s = l == 8 ? 4 : 3;
  int const* reverseMid = s == 4 ? kReverse4 : kReverse3;
  const int midCount = 1 << s;
  for (int hi = 0; hi < m; ++hi)
  {
    const int hiReversed = ip[m + hi] >> (r + 3);
    for (int lo = 0; lo < m; ++lo)
    {
      const int xBase = (hi << (r + s)) + lo;
      const int yBase = (ip[m + lo] << (s - 3)) + hiReversed;
      for (int mid = 0; mid < midCount; ++mid)
      {
        const int x = xBase + (mid << r);
        const int y = yBase + (reverseMid[mid] << r);
        if (x < y)
          SwapComplex(a, x, y);
      }
    }
  }
}

template <class T>
void MakeBitReversalOffsets(int nw, int* ip) noexcept
{
  ip[2] = 0;
  ip[3] = 16;
  int m = 2;
  for (int l = nw; l > 32; l >>= 2)
  {
    const int m2 = m << 1;
    const int q = m2 << 3;
    for (int j = m; j < m2; ++j)
    {
      const int p = ip[j] << 2;
      ip[m + j] = p;
      ip[m2 + j] = p + q;
    }
    m = m2;
  }
}

// The split step that turns the complex transform of the packed samples into the real spectrum.
template <class T>
void SplitStep(int n, T* a, int nc, T const* c) noexcept
{
  const int m = n >> 1;
  const int ks = 2 * nc / m;
  int kk = 0;
  for (int j = 2; j < m; j += 2)
  {
    const int k = n - j;
    kk += ks;
    const T wkr = T(0.5) - c[nc - kk];
    const T wki = c[kk];
    const T xr = a[j] - a[k];
    const T xi = a[j + 1] + a[k + 1];
    const T yr = wkr * xr - wki * xi;
    const T yi = wkr * xi + wki * xr;
    a[j] -= yr;
    a[j + 1] -= yi;
    a[k] += yr;
    a[k + 1] -= yi;
  }
}

} // namespace

template <class T>
void MakeTwiddleTable(int nw, int* ip, T* w) noexcept
{
  ip[0] = nw;
  ip[1] = 1;
  if (nw <= 2)
    return;
  int nwh = nw >> 1;
  const T delta = std::atan(T(1)) / static_cast<T>(nwh);
  const T wn4r = std::cos(delta * static_cast<T>(nwh));
  w[0] = T(1);
  w[1] = wn4r;
  if (nwh == 4)
  {
    w[2] = std::cos(delta * T(2));
    w[3] = std::sin(delta * T(2));
  }
  else if (nwh > 4)
  {
    MakeBitReversalOffsets<T>(nw, ip);
    w[2] = T(0.5) / std::cos(delta * T(2));
    w[3] = T(0.5) / std::cos(delta * T(6));
    for (int j = 4; j < nwh; j += 4)
    {
      const T x = delta * static_cast<T>(j);
      w[j] = std::cos(x);
      w[j + 1] = std::sin(x);
      w[j + 2] = std::cos(T(3) * x);
      w[j + 3] = -std::sin(T(3) * x);
    }
  }
  int nw0 = 0;
  while (nwh > 2)
  {
    const int nw1 = nw0 + nwh;
    nwh >>= 1;
    w[nw1] = T(1);
    w[nw1 + 1] = wn4r;
    if (nwh == 4)
    {
      w[nw1 + 2] = w[nw0 + 4];
      w[nw1 + 3] = w[nw0 + 5];
    }
    else if (nwh > 4)
    {
      w[nw1 + 2] = T(0.5) / w[nw0 + 4];
      w[nw1 + 3] = T(0.5) / w[nw0 + 6];
      for (int j = 4; j < nwh; j += 4)
      {
        w[nw1 + j] = w[nw0 + 2 * j];
        w[nw1 + j + 1] = w[nw0 + 2 * j + 1];
        w[nw1 + j + 2] = w[nw0 + 2 * j + 2];
        w[nw1 + j + 3] = w[nw0 + 2 * j + 3];
      }
    }
    nw0 = nw1;
  }
}

template <class T>
void MakeCosineTable(int nc, int* ip, T* c) noexcept
{
  ip[1] = nc;
  if (nc <= 1)
    return;
  const int nch = nc >> 1;
  const T delta = std::atan(T(1)) / static_cast<T>(nch);
  c[0] = std::cos(delta * static_cast<T>(nch));
  c[nch] = T(0.5) * c[0];
  for (int j = 1; j < nch; ++j)
  {
    c[j] = T(0.5) * std::cos(delta * static_cast<T>(j));
    c[nc - j] = T(0.5) * std::sin(delta * static_cast<T>(j));
  }
}

template <class T>
void ComplexForwardTransform(int n, T* a, int* ip, int nw, T* w) noexcept
{
  if (n >= 64)
  {
    FirstPass(n, a, w + nw - (n >> 2));
    SubTransform(n >> 1, a, nw, w);
    SubTransform(n >> 2, a + (n >> 1), nw, w);
    SubTransform(n >> 2, a + (n >> 1) + (n >> 2), nw, w);
    BitReverse(n, ip, a);
  }
  else if (n == 32)
  {
    Kernel16(a, w + nw - 8);
    static const int kSwaps[][2] = {{1, 8}, {2, 4}, {3, 12}, {5, 10}, {7, 14}, {11, 13}};
    for (auto const& swap : kSwaps)
      SwapComplex(a, swap[0], swap[1]);
  }
  else if (n == 16)
  {
    Kernel8(a, w[1]);
    SwapComplex(a, 1, 4);
    SwapComplex(a, 3, 6);
  }
  else if (n == 8)
  {
    Kernel4(a);
    SwapComplex(a, 1, 2);
  }
  else if (n == 4)
  {
    Kernel2(a);
  }
}

template <class T>
void RealForwardTransform(int n, T* a, int* ip, T* w) noexcept
{
  int nw = ip[0];
  if (n > (nw << 2))
  {
    nw = n >> 2;
    MakeTwiddleTable(nw, ip, w);
  }
  int nc = ip[1];
  if (n > (nc << 2))
  {
    nc = n >> 2;
    MakeCosineTable(nc, ip, w + nw);
  }
  if (n > 4)
  {
    ComplexForwardTransform(n, a, ip, nw, w);
    SplitStep(n, a, nc, w + nw);
  }
  else if (n == 4)
  {
    ComplexForwardTransform(n, a, ip, nw, w);
  }
  const T difference = a[0] - a[1];
  a[0] += a[1];
  a[1] = difference;
}

template <class T>
TFFT<T>::TFFT() : mSize(0), mFreeOnShrink(true)
{
}

template <class T>
TFFT<T>::TFFT(TFFT const& other)
    : Containers::IConstCount(), Containers::ICount(), mSize(other.mSize), mFreeOnShrink(other.mFreeOnShrink),
      mTable(other.mTable), mWorkArea(other.mWorkArea)
{
}

template <class T>
TFFT<T>& TFFT<T>::operator=(TFFT const& other)
{
  if (this != &other)
  {
    mSize = other.mSize;
    mFreeOnShrink = other.mFreeOnShrink;
    mTable = other.mTable;
    mWorkArea = other.mWorkArea;
  }
  return *this;
}

template <class T>
TFFT<T>::~TFFT()
{
}

template <class T>
void TFFT<T>::SetCount(int n)
{
  if (n == mSize)
    return;
  mSize = n;
  const int count = n > 0 ? n : 0;
  mWorkArea.SetSize(static_cast<int>(std::sqrt(static_cast<float>(count))) + 2, mFreeOnShrink);
  mTable.SetSize(count, mFreeOnShrink);
  mWorkArea[0] = 0;
  mWorkArea[1] = 0;
}

template <class T>
void TFFT<T>::Reserve(int n)
{
  if (n <= 0)
    return;
  const int tableSize = mTable.GetSize();
  const int workSize = mWorkArea.GetSize();
  const int workNeeded = static_cast<int>(std::sqrt(static_cast<float>(n))) + 2;
  if (mTable.GetCapacity() < n)
  {
    mTable.SetSize(n, false);
    mTable.SetSize(tableSize, false);
  }
  if (mWorkArea.GetCapacity() < workNeeded)
  {
    mWorkArea.SetSize(workNeeded, false);
    mWorkArea.SetSize(workSize, false);
  }
}

template <class T>
void TFFT<T>::Forward(T* data) noexcept
{
  if (!IsValidSize(mSize) || data == nullptr)
    return;
  RealForwardTransform(mSize, data, mWorkArea.GetData(), mTable.GetData());
}

template void MakeTwiddleTable<double>(int, int*, double*) noexcept;
template void MakeCosineTable<double>(int, int*, double*) noexcept;
template void ComplexForwardTransform<double>(int, double*, int*, int, double*) noexcept;
template void RealForwardTransform<double>(int, double*, int*, double*) noexcept;
template class TFFT<double>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Corvel
