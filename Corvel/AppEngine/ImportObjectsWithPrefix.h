#pragma once
// Moving objects between skin models of the same thread. Every object keeps its name behind the source
// model's name and a dot (its full name; no prefix when the source model has no name). With a filter,
// only the full names that the filter's HasName accepts are taken.
//
// ImportObjectsWithPrefix: the source's exposed objects are added, shared and not owned, to the target's
// objects dictionary; ImportModelObjectsWithPrefix does the same with every object of the source. Both
// return false when a full name was already taken (the dictionary logs it), after adding all the others;
// the source must outlive the target's use of the objects. RemoveObjectsOf removes from model every name
// of item's objects dictionary.

namespace Corvel {
namespace AppEngine {

class ISkinModel;
class ISkinModelExposure;

bool ImportObjectsWithPrefix(ISkinModel* model, ISkinModel* source, ISkinModelExposure const* filter = nullptr);
bool ImportModelObjectsWithPrefix(ISkinModel* model, ISkinModel* source, ISkinModelExposure const* filter = nullptr);
void RemoveObjectsOf(ISkinModel* model, ISkinModel* item);

} // namespace AppEngine
} // namespace Corvel
