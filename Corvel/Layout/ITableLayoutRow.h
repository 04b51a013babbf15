#pragma once
// ITableLayoutRow: a row of a table cell as its users see it.

namespace Corvel {
namespace Layout {

class ITableLayoutRow
{
public:
  // Removes the row from its table, which deletes it.
  virtual void Remove() = 0;
  virtual ~ITableLayoutRow() {}
};

} // namespace Layout
} // namespace Corvel
