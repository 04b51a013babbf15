#pragma once
// The programs the open service started and that have not been reaped yet.

namespace Corvel {
namespace System {
namespace Private {

// Reaps the finished ones without blocking; returns how many are still running.
int ReapOpenedPrograms();

} // namespace Private
} // namespace System
} // namespace Corvel
