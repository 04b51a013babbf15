// The stored MIDI CC assignment of a parameter: read from an XML document into an output and an input
// setting, then checked: every field kept lies in its range, and the setting written back reads the same.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Corvel/Audio/Plugin/CMIDICCSetting.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FuzzSupport.h"

using Corvel::Audio::Plugin::CInputMIDICCSetting;
using Corvel::Audio::Plugin::CMIDICCSetting;
using Corvel::Serialization::CXmlDataObject;

namespace {

void Require(bool condition, char const* what)
{
  if (condition)
    return;
  std::fprintf(stderr, "midi_cc_setting: %s\n", what);
  std::abort();
}

// Compares the limits with ==, so they must survive being written as text and parsed again
// exactly, not just within a tolerance.
bool Same(CMIDICCSetting const& a, CMIDICCSetting const& b)
{
  return a.GetChannel() == b.GetChannel() && a.GetNumber() == b.GetNumber() &&
         a.IsMidiEnabled() == b.IsMidiEnabled() && a.IsAutomationEnabled() == b.IsAutomationEnabled() &&
         a.GetCurve() == b.GetCurve() && a.GetType() == b.GetType() && a.GetMin() == b.GetMin() &&
         a.GetMax() == b.GetMax();
}

void Check(CMIDICCSetting& setting, CXmlDataObject const& xml)
{
  // The result is ignored: the checks below must hold even if the read is refused.
  setting.DeSerialize(xml);
  Require(setting.GetChannel() >= 0 && setting.GetChannel() <= 16, "channel out of range");
  Require(setting.GetNumber() >= 0 && setting.GetNumber() <= 127, "number out of range");
  // The name look-up serves as a membership test, since a null name marks a value outside the
  // known set.
  Require(CMIDICCSetting::GetCurveName(setting.GetCurve()) != nullptr, "unknown curve kept");
  Require(CMIDICCSetting::GetTypeName(setting.GetType()) != nullptr, "unknown type kept");

  CXmlDataObject stored("Setting");
  Require(setting.Serialize(stored), "a read setting does not write");
  char* text = nullptr;
  Require(stored.Print(text), "the written setting does not print");
  CXmlDataObject reparsed("Setting");
  // The result is kept so that the text can be freed before the check.
  const bool parsed = reparsed.Parse(text, std::char_traits<char>::length(text));
  delete[] text;
  Require(parsed, "the written setting does not parse");
  // The copy's channel is changed first, so 5 becomes 0 and 0 becomes 1. A read that left the
  // channel alone would then fail the comparison.
  CMIDICCSetting reread(setting);
  reread.SetChannel(setting.GetChannel() == 0 ? 1 : 0);
  Require(reread.DeSerialize(reparsed), "the written setting does not read");
  Require(Same(reread, setting), "the written setting reads differently");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  CXmlDataObject xml("Fuzz");
  if (!xml.Parse(text.c_str(), text.size()))
    return 0;
  // Each class gets its own object and reads the same document, so the first check cannot
  // influence the second.
  CMIDICCSetting output;
  Check(output, xml);
  CInputMIDICCSetting input;
  Check(input, xml);
  return 0;
}
