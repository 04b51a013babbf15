#pragma once
// Count interfaces of the collections: IConstCount reads the number of entries, ICount also sets it
// (resizing the collection; a collection of model objects creates or removes them).

namespace Corvel {
namespace Containers {

class IConstCount
{
public:
  virtual int GetCount() const = 0;
  virtual ~IConstCount() {}
};

class ICount : public virtual IConstCount
{
public:
  ~ICount() override {}
  virtual void SetCount(int count) = 0;
};

} // namespace Containers
} // namespace Corvel
