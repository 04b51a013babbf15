#pragma once
// Named attributes filled from the XML parser's attribute strings: the skin loader copies every attribute
// of a CVML element into one of these. The parser's 16-bit character strings are transcoded to UTF-8 by
// Xerces-C's transcoder.

#include "Corvel/Containers/CNamedAttributes.h"

namespace Corvel {
namespace AppEngine {

class CXMLNamedAttributes : public Containers::CNamedAttributes
{
public:
  CXMLNamedAttributes();
  ~CXMLNamedAttributes() override;

  // Transcodes name and value (the parser's XMLCh strings) to UTF-8 and stores them as SetValue does:
  // an existing name gets the new value, a new name is inserted. A null name does nothing.
  virtual void SetXMLValue(char16_t const* name, char16_t const* value);
};

} // namespace AppEngine
} // namespace Corvel
