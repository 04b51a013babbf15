#pragma once
// Recorded element trees (templates, repeat bodies, recorded content) and their instances. An instance
// replays the recorded elements into an element handler, with its parameters replacing "$name$" in the
// recorded attribute values; it pauses at a TEMPLATE_INNER_CONTENT point, where the children of the
// using element go.

#include "Corvel/Containers/IConstNamedAttributes.h"
#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace AppEngine {

class IParserElementHandler;

class IParsedTemplateInstance
{
public:
  // Replays up to the end of the template or up to its content point; true when the end was reached.
  virtual bool Continue() = 0;
  // newText receives text with the instance's parameters substituted ("$" rule), a new array that the
  // caller frees with delete[].
  virtual void Substitute(char const* text, char*& newText) = 0;
  virtual ~IParsedTemplateInstance() {}
};

class IParsedTemplate
{
public:
  // A new instance (owned by the caller) whose parameters are the template's defaults overridden by
  // every given attribute; nothing is replayed yet.
  virtual IParsedTemplateInstance* Instantiate(Containers::IConstNamedAttributes const& attributes,
                                               IParserElementHandler& handler) = 0;
  // The number of live instances.
  virtual int GetInstanceCount() const = 0;
  virtual ~IParsedTemplate() {}
};

class IParsedTemplatesMap : public virtual Serialization::ISerializable
{
public:
  // The template of that name, or null.
  virtual IParsedTemplate* Find(char const* name) = 0;
  // The template of that name removed from the map (the caller owns it), or null.
  virtual IParsedTemplate* Take(char const* name) = 0;
  ~IParsedTemplatesMap() override {}
};

} // namespace AppEngine
} // namespace Corvel
