/*
 * Calls the loop's Start on construction and its Stop on destruction.
 */
#include "Corvel/System/CMessageLoopThread.h"

namespace Corvel {
namespace System {

CMessageLoopThread::CMessageLoopThread()
{
  Start();
}

CMessageLoopThread::~CMessageLoopThread()
{
  Stop();
}

} // namespace System
} // namespace Corvel
