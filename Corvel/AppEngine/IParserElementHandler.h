#pragma once
// The door through which CVML elements enter the skin parser's dispatch: the XML reader calls it for the
// elements of a document, template and repeat instances for the elements they replay.

#include "Corvel/Containers/INamedAttributes.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"

namespace Corvel {
namespace AppEngine {

class IParserElementHandler
{
public:
  // The start of an element. The dispatch may rewrite the attribute values (defines, definitions) before
  // the element's handler sees them. False marks the parse as failed.
  virtual bool OnStartElement(char const* name, Containers::INamedAttributes& attributes) = 0;
  virtual bool OnEndElement(char const* name) = 0;
  // Replaces the "$NAME$" references to parameters in the values of a replayed element's attributes; false
  // when the element is not to be started.
  virtual bool SubstituteParameters(Containers::IConstNamedAttributes const& parameters,
                                    Containers::INamedAttributes& attributes)
  {
    Containers::ReplaceAttributeVariablesInValues(parameters, attributes, '$');
    return true;
  }
  virtual ~IParserElementHandler() {}
};

} // namespace AppEngine
} // namespace Corvel
