// The skin widget's saved state ("version", "state"): an XML document read by a widget without a view, as
// a complete and as an incremental stream (DeSerialize and LoadState), then written back and read again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Corvel/AppEngine/SkinUI/CGUISkinWidget.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FuzzSupport.h"
#include "Platform/AppKit/AppKit.h"

using namespace Corvel;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  Serialization::CXmlDataObject xml("Fuzz");
  if (!xml.Parse(text.c_str(), text.size()))
    return 0;
  Platform::AppKit::SetHeadless(true);
  AppEngine::CGUISkinWidget widget;
  widget.DeSerialize(xml);
  AppEngine::CModelState state;
  widget.LoadState(xml, state);
  widget.RestoreModelState(state, true);
  Serialization::CXmlDataObject stored("State");
  widget.Serialize(stored);
  widget.DeSerialize(stored);
  return 0;
}
