#pragma once
// The load report of a CVML document: what the log of a load says, put into one text for the person
// who loads the skin. An error report lists every error (and warnings and infos as asked); a warning
// report every warning (and infos as asked); a load without errors or shown warnings adds the info
// "Skin loading successful" to the log and reports the infos when asked.

#include <string>

#include "Corvel/Core/CSkinAccount.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"

namespace Corvel {
namespace AppEngine {

struct SLoadReport
{
  // Message box styles: 2 error, 3 warning, anything else information.
  static constexpr int kErrorStyle = 2;
  static constexpr int kWarningStyle = 3;
  static constexpr int kInformationStyle = 1;

  // Whether the report is to be shown at all.
  bool mShow = false;
  int mStyle = kInformationStyle;
  std::string mTitle;
  std::string mText;
};

// Composes the report of log for the file (its last path component names it; "the skin" without one).
SLoadReport ComposeLoadReport(CoreUtilities::CMemMessageLog& log, bool showWarnings, bool showInfo, char const* file);

// Composes the report of log and, when there is one to show, shows it in a message box of its style over
// the parent window (may be null); true when it showed one. Like ComposeLoadReport it adds "Skin loading
// successful" to a clean log.
bool ShowLoadReport(CoreUtilities::CMemMessageLog& log, void* parent, bool showWarnings, bool showInfo,
                    char const* file);

// The report of a part of a skin (a sub-skin, a collection item) loaded from file (may be null): when the
// top-level skin takes its parts' reports (its account's part report log), each error, and each warning when
// asked, is one line there ("file: text"); otherwise it is shown as ShowLoadReport shows it.
void ShowPartLoadReport(Core::CSkinAccount const* account, CoreUtilities::CMemMessageLog& log, bool showWarnings,
                        bool showInfo, char const* file);

} // namespace AppEngine
} // namespace Corvel
