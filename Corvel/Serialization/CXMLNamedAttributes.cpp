#include "Corvel/Serialization/CXMLNamedAttributes.h"

#include <type_traits>

#include <xercesc/util/TransService.hpp>

#include "Corvel/Serialization/XercesPlatform.h"

namespace Corvel {
namespace AppEngine {
namespace {

static_assert(std::is_same<XMLCh, char16_t>::value, "Xerces-C must use char16_t as XMLCh");

} // namespace

CXMLNamedAttributes::CXMLNamedAttributes() {}

CXMLNamedAttributes::~CXMLNamedAttributes() {}

void CXMLNamedAttributes::SetXMLValue(char16_t const* name, char16_t const* value)
{
  if (name == nullptr)
    return;
  // Xerces reports failures (no transcoding service, a malformed surrogate pair) by exceptions; the
  // attribute is then not stored.
  try
  {
    if (!Serialization::EnsureXercesInitialized())
      return;
    xercesc::TranscodeToStr transcodedName(name, "UTF-8");
    const char* const name8 = reinterpret_cast<char const*>(transcodedName.str());
    if (value == nullptr)
    {
      SetValue(name8, nullptr);
      return;
    }
    xercesc::TranscodeToStr transcodedValue(value, "UTF-8");
    SetValue(name8, reinterpret_cast<char const*>(transcodedValue.str()));
  }
  catch (...)
  {
  }
}

} // namespace AppEngine
} // namespace Corvel
