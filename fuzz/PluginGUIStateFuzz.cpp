// The plug-in editor's state reader ("GUI" item of the plug-in state): an XML document read by editors
// without a view, with and without a data-path object, as a complete and as an incremental stream; the
// state written back must read into another editor with the same skin choice and preset-modified flag.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FuzzSupport.h"
#include "Platform/AppKit/AppKit.h"
#include "tests/Audio/Plugin/GUI/SkinGUITestFakes.h"

using namespace Corvel;

namespace {

class CIncrementalXml : public Serialization::CXmlDataObject
{
public:
  CIncrementalXml() : CXmlDataObject("GUI") {}
  bool IsIncremental() const override { return true; }
};

void Check(bool condition)
{
  if (!condition)
    std::abort();
}

void ReadAndRoundTrip(Serialization::IReadDataStream const& stream,
                      Audio::Plugin::IPluginGUIConnections const* connections)
{
  Audio::Plugin::CAudioPluginSkinGUI editor;
  editor.SetConnections(connections);
  Check(editor.DeSerialize(stream));
  Serialization::CXmlDataObject written("GUI");
  Check(editor.Serialize(written));

  Audio::Plugin::CAudioPluginSkinGUI other;
  other.SetConnections(connections);
  other.SetUseGlobalSkin(!editor.GetUseGlobalSkin());
  Check(other.DeSerialize(written));
  Check(other.GetUseGlobalSkin() == editor.GetUseGlobalSkin());
  Check(other.IsPresetModified() == editor.IsPresetModified());
  other.SetConnections(nullptr);
  editor.SetConnections(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  Platform::AppKit::SetHeadless(true);
  Serialization::CXmlDataObject complete("GUI");
  if (!complete.Parse(text.c_str(), text.size()))
    return 0;
  CIncrementalXml incremental;
  incremental.Parse(text.c_str(), text.size());

  SkinGUITestFakes::CFakeDataPath paths("/data/Skins/", "/user/Skins/");
  Audio::Plugin::CGUIConnections connections;
  connections.dataPath = &paths;
  Audio::Plugin::IPluginGUIConnections const* const variants[] = {nullptr, &connections};
  for (Audio::Plugin::IPluginGUIConnections const* with : variants)
  {
    ReadAndRoundTrip(complete, with);
    ReadAndRoundTrip(incremental, with);
  }
  return 0;
}
