#pragma once
// The INI data object: the items of an object are the keys of one section of a SimpleIni document, and a
// child object is the section named by the parent's section, "/" and the item name (root Settings with a
// child io gives the sections Settings and Settings/io). Section and key names compare without regard to
// ASCII case, as SimpleIni compares them.
//
// Values are texts: booleans 1 or 0, integers in decimal, floats with 11 and doubles with 20 significant
// digits in the general notation (C locale whatever the process locale), texts with XML character
// escaping, byte blocks in Base64. A stored value that does not parse as the kind read (a bool "yes", a
// number "12abc", a data value that is not Base64) is a failed read that leaves the destination as it was.
// A null or empty text stores no key. Item names that cannot be stored in an INI file (empty, with a line
// break, "=", "[" or "]", starting with ";" or "#", with surrounding blanks; "/" in a child object's
// name) are refused. With a message log set, each stored value refused as unreadable adds one error naming
// its section and key (an empty value counts as missing, not as unreadable).
//
// CIniBaseDataObject is a view of one section of a document it does not own; CIniDataObject owns the
// document and is the view of its root section. The owner loads and saves the document with SimpleIni's
// own operations (GetDocument); the data object never touches files. One thread at a time. IsIncremental
// is false and there is no applicative context.

// SimpleIni is used header-only (its member definitions come with SI_IMPLEMENTATION), without its
// Unicode converters: texts are stored as the UTF-8 bytes given.
#ifndef SI_NO_CONVERSION
#define SI_NO_CONVERSION
#endif
#ifndef SI_IMPLEMENTATION
#define SI_IMPLEMENTATION
#endif
#include <SimpleIni.h>

#include <string>

#include "Corvel/Core/IMessageLog.h"
#include "Corvel/Core/THolder.h"
#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Serialization {

// Case-insensitive names, 8-bit text stored as it is.
using CIniDocument = CSimpleIniTempl<char, SI_GenericNoCase<char>, SI_ConvertA<char>>;

class CIniBaseDataObject : public virtual IReadWriteDataStream
{
public:
  // The view of the section parentSection + "/" + name (just name for an empty parent) of document.
  CIniBaseDataObject(char const* name, char const* parentSection, CIniDocument* document);
  CIniBaseDataObject(CIniBaseDataObject const&) = delete;
  CIniBaseDataObject& operator=(CIniBaseDataObject const&) = delete;

  using IReadDataStream::ReadData;

  bool IsIncremental() const override;
  bool ReadBool(char const* name, bool& value) const override;
  bool ReadInt(char const* name, int& value) const override;
  bool ReadInt64(char const* name, std::int64_t& value) const override;
  bool ReadFloat(char const* name, float& value) const override;
  bool ReadDouble(char const* name, double& value) const override;
  // Sets text only on success; an empty value gives null.
  bool ReadString(char const* name, char*& text) const override;
  bool ReadData(char const* name, unsigned char*& data, std::uint32_t& size) const override;
  bool ReadData64(char const* name, unsigned char*& data, std::uint64_t& size) const override;
  bool ReadObject(char const* name, IDeSerialize& object) const override;
  bool ReadDataInto(char const* name, unsigned char* buffer, std::uint64_t& size) const override;
  ~CIniBaseDataObject() override;

  // A key of that name with a value in this section, or a child section of that name.
  virtual bool HasItem(char const* name) const;

  bool WriteBool(char const* name, bool const& value) override;
  bool WriteInt(char const* name, int const& value) override;
  bool WriteInt64(char const* name, std::int64_t const& value) override;
  bool WriteFloat(char const* name, float const& value) override;
  bool WriteDouble(char const* name, double const& value) override;
  bool WriteString(char const* name, char const* text) override;
  bool WriteData(char const* name, void const* data, std::uint64_t size) override;
  // Creates the child section, even for a child that stores nothing of its own, then lets it write.
  bool WriteObject(char const* name, ISerialize const& object) override;
  Containers::IConstNamedAttributes const* GetApplicativeContext() const override;

  // Deletes the key of that name, or else the child section of that name with every section below it.
  virtual bool RemoveItem(char const* name);
  // Removes this object from the document: its key in the parent section, or else its section with every
  // section below it.
  virtual void Clear();

  char const* GetSection() const { return mSection.c_str(); }
  // The log that unreadable stored values are reported to (not owned; null for none), also used by the
  // views of the child objects made from this one.
  void SetMessageLog(Core::IMessageLog* log) { mLog = log; }
  Core::IMessageLog* GetMessageLog() const { return mLog; }

protected:
  CIniDocument* GetDocumentPointer() const { return mDocument; }

private:
  // The stored value of a key of this section, or null.
  char const* FindValue(char const* name) const;
  std::string ChildSection(char const* name) const;
  // Deletes section and every section whose name begins with section + "/".
  void DeleteSectionTree(std::string const& section);
  bool StoreValue(char const* name, char const* value);
  // Reports a stored value that cannot be read as kind; returns false, the read's result.
  bool RefuseValue(char const* name, char const* text, char const* kind) const;

  std::string mName;
  std::string mParentSection;
  std::string mSection;
  CIniDocument* mDocument;
  Core::IMessageLog* mLog = nullptr;
};

class CIniDataObject : private Core::THolder<CIniDocument>, public CIniBaseDataObject
{
public:
  // An empty document (8-bit storage, one value per key) viewed at the section rootName.
  explicit CIniDataObject(char const* rootName);
  ~CIniDataObject() override;

  // The document, for the owner's LoadFile, LoadData, SaveFile and Save.
  CIniDocument& GetDocument() { return GetHeld(); }
  CIniDocument const& GetDocument() const { return GetHeld(); }
};

} // namespace Serialization
} // namespace Corvel
