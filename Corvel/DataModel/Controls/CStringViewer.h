#pragma once
// CStringViewer: a read-only view of a string object that can be moved to another string. Text viewers
// and tooltips are built on a placeholder string and connected to the real one afterwards.
//
// The string is not owned and must outlive the viewer. No locks: used on the widgets' thread.

#include "Corvel/Core/TIConnect.h"
#include "Corvel/DataModel/Controls/CBaseStringViewer.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

class CStringViewer : public CBaseStringViewer, public virtual Core::TIConnect<Objects::IConstCaptureString>
{
public:
  // string must not be null.
  explicit CStringViewer(Objects::IConstCaptureString* string) : CBaseStringViewer(string) {}
  ~CStringViewer() override = default;

  // Shows string from now on and re-reads its text; null is ignored.
  void Connect(Objects::IConstCaptureString* string) override { SetString(string); }
};

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
