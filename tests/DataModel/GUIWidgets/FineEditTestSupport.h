#pragma once
// Test helpers of the native parameter and string widgets: a log of a capture object's begin, value and
// end notifications (with the value at the time), and a headless host window with a native parent widget.

#include <cstdio>
#include <string>
#include <vector>

#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/TICaptureObject.h"
#include "GUI/OSX/NativeWidgetTestSupport.h"

namespace FineEditTestSupport {

inline std::string ValueText(double value)
{
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

inline std::string ValueText(char const* value)
{
  return value != nullptr ? value : "(null)";
}

// Records "begin", "value:<value>" and "end" of a capture value in the order they fire.
template <class T>
class TCaptureLog
{
public:
  explicit TCaptureLog(Corvel::DataModel::TIConstCaptureValue<T>& object)
      : mObject(object), mBegin(this, &TCaptureLog::Begin), mValue(this, &TCaptureLog::Value),
        mEnd(this, &TCaptureLog::End)
  {
    object.GetBeginCaptureEvent().AddListener(&mBegin);
    object.GetValueChangedEvent().AddListener(&mValue);
    object.GetEndCaptureEvent().AddListener(&mEnd);
  }
  ~TCaptureLog()
  {
    mObject.GetBeginCaptureEvent().RemoveAllListenersOf(&mBegin);
    mObject.GetValueChangedEvent().RemoveAllListenersOf(&mValue);
    mObject.GetEndCaptureEvent().RemoveAllListenersOf(&mEnd);
  }
  TCaptureLog(TCaptureLog const&) = delete;
  TCaptureLog& operator=(TCaptureLog const&) = delete;

  int Count(std::string const& entry) const
  {
    int count = 0;
    for (std::string const& e : mLog)
      count += e == entry ? 1 : 0;
    return count;
  }

  std::vector<std::string> mLog;

private:
  void Begin() { mLog.push_back("begin"); }
  void Value() { mLog.push_back("value:" + ValueText(mObject.GetValue())); }
  void End() { mLog.push_back("end"); }

  Corvel::DataModel::TIConstCaptureValue<T>& mObject;
  Corvel::Core::TCommand<TCaptureLog> mBegin, mValue, mEnd;
};

// A headless window with a native parent widget for the widgets under test.
struct SNativeParent
{
  SNativeParent() { mParent.CreateNativeInView(mHost.mContent); }
  ~SNativeParent() { mParent.Destroy(); }
  SNativeParent(SNativeParent const&) = delete;
  SNativeParent& operator=(SNativeParent const&) = delete;

  Corvel::GUI::IWidget* Get() { return &mParent; }

  NativeWidgetTestSupport::SHostWindow mHost;
  NativeWidgetTestSupport::CTestWidget mParent;
};

} // namespace FineEditTestSupport
