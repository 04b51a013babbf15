#pragma once
// Test seam: while a code other than 0 is set, CThread::Start creates no thread and returns that code, as
// when the platform cannot create one.

namespace Corvel {
namespace System {
namespace Private {

void SetThreadStartFailure(int code);

} // namespace Private
} // namespace System
} // namespace Corvel
