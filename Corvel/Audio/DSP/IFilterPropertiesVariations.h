#pragma once
// The changes of one block: the input values at the block start, those at the block end and, per kind, a
// list of variation vectors. Vector j of a kind holds, for each value of that kind, its variation of order
// j + 1 per sample: for parameters vector 0 is the increment added after every sample, vector 1 the
// increment of that increment, and so on; for the other kinds vector 0 holds 1 / (block length) for each
// value that changed and 0 for the others. An empty list: values of that kind do not vary in the block.
// The processing context carries one (CProcessContext::changes) for every block in which an input changed.

#include "Corvel/Audio/DSP/IFilterProperties.h"

namespace Corvel {
namespace Audio {
namespace DSP {

typedef Containers::IConstValueVector<double> IConstVariationVector;
typedef Containers::IConstVector<IConstVariationVector> IConstVariationsList;

class IConstFilterPropertiesVariations
{
public:
  virtual IConstFilterProperties const& GetStartValues() const = 0;
  virtual IConstFilterProperties const& GetEndValues() const = 0;
  // The variation vectors of one kind (EFilterPropertyKind), lowest order first.
  virtual IConstVariationsList const& GetVariations(int kind) const = 0;
  virtual ~IConstFilterPropertiesVariations() {}
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
