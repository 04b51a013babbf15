#pragma once
// ExportModelObjectsMT: makes the exposed objects of source, a model of another thread, usable in target
// through multi-thread proxies (curves, surfaces, custom properties, parameters and strings, read-write
// when the object is writable), registered under their full names (the source model's name, a dot and the
// object's name; no prefix for an unnamed source) and owned by target. The user side is target's thread
// invoker (null: the proxies update when read), the source side source's. Objects of other kinds and
// names that filter refuses are skipped. Returns false when a registration failed (a name already taken;
// the refused proxy still belongs to target), after registering all the others.
//
// Runs on target's thread and waits once per exported object for source's thread; do not call it while
// source's thread waits for this one.

namespace Corvel {
namespace AppEngine {

class ISkinModel;
class ISkinModelExposure;

bool ExportModelObjectsMT(ISkinModel* target, ISkinModel* source, ISkinModelExposure const* filter = nullptr);

} // namespace AppEngine
} // namespace Corvel
