#pragma once
// The XML data object: the data object behind every XML file and XML text of the system (presets, plug-in
// state, global settings, object files, model state, the object clipboard), kept in a tinyxml2 document.
// Documents are read by pugixml, in time linear in their size, into the same nodes tinyxml2's parser made
// (see CXmlDataObject.cpp); tinyxml2 prints them.
//
// CXmlBaseDataObject is a view on one element. Its item mode decides where items live:
//   mode 0 (every document of the system): scalars, texts and Base64 data are attributes of the element,
//          named by the item; child objects are child elements named by the item;
//   mode 1: every item is a child element named by the item, its value the element's text;
//   mode 2: typed child elements "BOOL", "INTEGER", "INTEGER64", "FLOAT", "DOUBLE", "STRING", "DATA" and
//          "OBJECT" carrying the item name in their attribute "name".
// Numbers are written and read in the C locale: integers in decimal, booleans as 1 or 0, floats with 11
// and doubles with 20 significant digits (printf's %g rules). Texts are stored as the UTF-8 bytes given.
//
// In modes 0 and 1 an item name is an attribute or element name, so it must be a valid XML name (a
// letter, "_", ":" or a byte of 128 and above first, then also digits, "-" and "."); a write under any
// other name is refused, since the document could not be read back.
//
// A read of a number that is not there or does not fit the type fails and leaves the destination as it
// was; a data item whose text is not Base64 fails the same way.
//
// CXmlDataObject owns the document (through CXmlDocHolder, built before the view and destroyed after it)
// and loads, parses, saves and prints it. One thread at a time.

#include <memory>

#include "Corvel/Serialization/IDataStream.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

namespace Corvel {
namespace Serialization {

class CXmlBaseDataObject : public virtual IReadWriteDataStream
{
public:
  static constexpr int kAttributesMode = 0;
  static constexpr int kElementsMode = 1;
  static constexpr int kTypedElementsMode = 2;

  // A view on element (null: no element; every read and write fails) with an item mode and a context.
  CXmlBaseDataObject(tinyxml2::XMLElement* element, int itemMode,
                     Containers::IConstNamedAttributes const* context);

  using IReadDataStream::ReadData;

  bool IsIncremental() const override;
  bool ReadBool(char const* name, bool& value) const override;
  bool ReadInt(char const* name, int& value) const override;
  bool ReadInt64(char const* name, std::int64_t& value) const override;
  bool ReadFloat(char const* name, float& value) const override;
  bool ReadDouble(char const* name, double& value) const override;
  bool ReadString(char const* name, char*& text) const override;
  bool ReadData(char const* name, unsigned char*& data, std::uint32_t& size) const override;
  bool ReadData64(char const* name, unsigned char*& data, std::uint64_t& size) const override;
  bool ReadObject(char const* name, IDeSerialize& object) const override;
  bool ReadDataInto(char const* name, unsigned char* buffer, std::uint64_t& size) const override;
  Containers::IConstNamedAttributes const* GetApplicativeContext() const override;
  ~CXmlBaseDataObject() override;

  // An item of that name exists (mode 0: an attribute or a child element).
  virtual bool HasItem(char const* name) const;

  bool WriteBool(char const* name, bool const& value) override;
  bool WriteInt(char const* name, int const& value) override;
  bool WriteInt64(char const* name, std::int64_t const& value) override;
  bool WriteFloat(char const* name, float const& value) override;
  bool WriteDouble(char const* name, double const& value) override;
  bool WriteString(char const* name, char const* text) override;
  bool WriteData(char const* name, void const* data, std::uint64_t size) override;
  bool WriteObject(char const* name, ISerialize const& object) override;

  // Removes the attribute (mode 0) and the first matching child element. False without element.
  virtual bool RemoveItem(char const* name);
  // Removes every child node and, in mode 0, every attribute.
  virtual void Clear();

  int GetItemMode() const { return mItemMode; }

protected:
  void Bind(tinyxml2::XMLElement* element) { mElement = element; }
  tinyxml2::XMLElement* GetElement() const { return mElement; }

private:
  tinyxml2::XMLElement* FindChild(char const* name) const;
  // The stored text of a scalar item, or null.
  char const* FindValueText(char const* name) const;
  bool CanWrite(char const* name) const;
  bool WriteText(char const* name, char const* kindTag, char const* text);

  tinyxml2::XMLElement* mElement;
  int mItemMode;
  Containers::IConstNamedAttributes const* mContext;
};

class CXmlDocHolder
{
protected:
  CXmlDocHolder();
  ~CXmlDocHolder();
  CXmlDocHolder(CXmlDocHolder const&) = delete;
  CXmlDocHolder& operator=(CXmlDocHolder const&) = delete;

  std::unique_ptr<tinyxml2::XMLDocument> mDocument;
};

class CXmlDataObject : private CXmlDocHolder, public CXmlBaseDataObject
{
public:
  // A document with the XML declaration and one empty root element of that name, bound in itemMode.
  CXmlDataObject(char const* rootName, int itemMode = kAttributesMode);
  ~CXmlDataObject() override;

  // Empties the document and loads the file; binds the view to its first element, whatever its name.
  // False (and no element) for a missing or unreadable file, one that is no regular file (never waited
  // for) or larger than kMaxFileBytes, or an XML error (also a document declaring entities or nesting
  // elements more than 500 deep).
  // As large as the largest state document a plug-in writes (256 MB), with room.
  static constexpr std::size_t kMaxFileBytes = 257u << 20;
  bool LoadFile(char const* path);
  // The same from a text of length bytes in memory.
  bool Parse(char const* text, std::size_t length);
  // Prints the document with indentation into the file (created or truncated); true when written.
  bool SaveFile(char const* path) const;
  // Prints the document compactly into a new text owned by the caller (delete[]); always true.
  bool Print(char*& text) const;

  // The name of the bound root element, or null when none is bound. Callers check it before reading
  // a loaded document.
  char const* GetRootName() const;
};

} // namespace Serialization
} // namespace Corvel
