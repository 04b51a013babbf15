#pragma once
// Converters of the vector adapters: how an item (or value) of the source is seen by the adapter's user.
// The identity converters pass items through, converting a derived type to its base where needed.

namespace Corvel {
namespace Containers {

// Value converter: S to T by implicit conversion.
template <class T, class S>
struct TValueIdentityConverter
{
  static T Convert(S value) { return value; }
};

// Item converter: an item I seen as T (T a base of I, or I itself).
template <class T, class I>
struct TIdentityConverter
{
  static T const& Convert(I const& item) { return item; }
  static T& Convert(I& item) { return item; }
};

} // namespace Containers
} // namespace Corvel
