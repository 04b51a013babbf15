#pragma once
// ImportObjectsWithPrefix: registers every named object of source in model under the source model's name,
// a "." and the object's identifier (no prefix when the source model has no name).

namespace Corvel {
namespace AppEngine {

class ISkinModel;

void ImportObjectsWithPrefix(ISkinModel* model, ISkinModel* source);

} // namespace AppEngine
} // namespace Corvel
