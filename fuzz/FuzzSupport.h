#pragma once
// Shared pieces of the fuzz targets: the input as a text, an XML document parsed from it, and a probe
// that reads through a data stream everything a stored document may hold (scalars, byte blocks, child
// objects and typed pointers of every interface the type registry serves), using what it reads.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Corvel {
namespace DataModel {
namespace Objects {
class IDynamicPropertyValue;
} // namespace Objects
} // namespace DataModel
namespace Math {
class IBinaryFunction;
class IConstant;
class IFunction;
} // namespace Math
namespace Serialization {
class IDeSerialize;
class IReadDataStream;
class ISerialize;
} // namespace Serialization
} // namespace Corvel

namespace CorvelFuzz {

// The input bytes as a text (any zero byte ends what C-string readers see).
inline std::string ToText(std::uint8_t const* data, std::size_t size)
{
  return std::string(reinterpret_cast<char const*>(data), size);
}

// Reads the usual item names as every scalar kind and byte block, every typed pointer kind under them,
// and child objects down to depth levels; created objects are evaluated, cloned, written out and deleted.
void ProbeStream(Corvel::Serialization::IReadDataStream const& stream, int depth = 2);

// Uses an object read or built from the input: evaluates it over a spread of points (from -1e300 to
// 1e300), clones it, and writes it and its clone through the type serializer into XML and memory.
void Exercise(Corvel::Math::IFunction const& function);
void Exercise(Corvel::Math::IBinaryFunction const& function);
void Exercise(Corvel::Math::IConstant const& constant);
void Exercise(Corvel::DataModel::Objects::IDynamicPropertyValue const& value);

// Reads one typed pointer of each registered interface from the child name of stream and uses it.
void ProbeTypedPointers(Corvel::Serialization::IReadDataStream const& stream, char const* name);

// Unless condition holds, prints "target: what" to stderr and aborts.
void Require(bool condition, char const* target, char const* what);

// Writes object into a new XML document, prints and parses it, and reads it back into into; aborts (naming
// target) when the written document does not print or does not parse.
void XmlRoundTrip(Corvel::Serialization::ISerialize const& object, Corvel::Serialization::IDeSerialize& into,
                  char const* target);

// A new empty folder made from pattern (as mkdtemp takes it), removed at exit; "" when none could be made.
std::string MakeTemporaryFolder(char const* pattern);

} // namespace CorvelFuzz
