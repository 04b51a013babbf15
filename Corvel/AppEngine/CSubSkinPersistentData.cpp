/*
 * Carries a sub-skin's source and model state through copying, writing and reading, and picks what
 * is loaded when a stored value comes back. Serialize and DeSerialize work on the same three
 * items, and an absent item leaves the source fields as they were. SubSkinRecordToApply then
 * weighs such a record against the content the element declared and returns a separate copy, so
 * neither input changes.
 */
#include "Corvel/AppEngine/CSubSkinPersistentData.h"

#include <cstring>

#include "Corvel/Runtime/TStaticFactory.h"

CORVEL_REGISTER_OBJECT_CLASS(Corvel::AppEngine::CSubSkinPersistentData,
                             Corvel::DataModel::Objects::IDynamicPropertyValue);

namespace Corvel {
namespace AppEngine {

namespace {

char const* const kSubSkinFileTypeName = "file";
char const* const kSubSkinTextTypeName = "string";

// Turns null into an empty text, so callers can compare it or look at its first character without
// a check of their own.
char const* SubSkinText(char const* text)
{
  return text != nullptr ? text : "";
}

} // namespace

CSubSkinPersistentData::CSubSkinPersistentData() : mSourceType(kFileSource), mSource(""), mState() {}

// The interfaces named here are virtual bases, which start afresh in the new object; only the
// three fields are taken from other.
CSubSkinPersistentData::CSubSkinPersistentData(CSubSkinPersistentData const& other)
    : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
      Serialization::ISerializable(), Serialization::ITypeSerializable(), DataModel::Objects::IDynamicPropertyValue(),
      mSourceType(other.mSourceType), mSource(other.mSource), mState(other.mState)
{
}

CSubSkinPersistentData& CSubSkinPersistentData::operator=(CSubSkinPersistentData const& other)
{
  mSourceType = other.mSourceType;
  mSource = other.mSource;
  mState = other.mState;
  return *this;
}

CSubSkinPersistentData::~CSubSkinPersistentData() = default;

Runtime::IDynamicObject* CSubSkinPersistentData::GetMember(char const* key)
{
  if (key == nullptr || std::strcmp(key, kClassID) != 0)
    return nullptr;
  DataModel::Objects::IDynamicPropertyValue* self = this;
  return self;
}

Runtime::IDynamicObject* CSubSkinPersistentData::GetMember(char const* key) const
{
  return const_cast<CSubSkinPersistentData*>(this)->GetMember(key);
}

DataModel::Objects::IDynamicPropertyValue* CSubSkinPersistentData::Clone() const
{
  return new CSubSkinPersistentData(*this);
}

bool CSubSkinPersistentData::IsEqual(DataModel::Objects::IDynamicPropertyValue const&) const
{
  return false;
}

char const* CSubSkinPersistentData::GetSourceTypeName(int type)
{
  return type == kTextSource ? kSubSkinTextTypeName : kSubSkinFileTypeName;
}

void CSubSkinPersistentData::SetSourceType(int type)
{
  if (type == kFileSource || type == kTextSource)
    mSourceType = type;
}

bool CSubSkinPersistentData::Serialize(Serialization::IWriteDataStream& stream) const
{
  // &= on bool evaluates its right side even when result is already false, so "src" and "state"
  // are still attempted after a failed "srcType".
  bool result = stream.WriteString("srcType", GetSourceTypeName(mSourceType));
  result &= stream.WriteString("src", mSource.GetText());
  result &= stream.WriteObject("state", mState);
  return result;
}

bool CSubSkinPersistentData::DeSerialize(Serialization::IReadDataStream const& stream)
{
  char* type = nullptr;
  if (stream.ReadString("srcType", type) && type != nullptr)
  {
    // The match is exact and case-sensitive: "File" or an unknown word leaves the type the record
    // already had.
    if (std::strcmp(type, kSubSkinFileTypeName) == 0)
      mSourceType = kFileSource;
    else if (std::strcmp(type, kSubSkinTextTypeName) == 0)
      mSourceType = kTextSource;
  }
  delete[] type;

  char* source = nullptr;
  const bool sourceRead = stream.ReadString("src", source);
  if (sourceRead)
    mSource = SubSkinText(source);
  delete[] source;

  // Read even when "src" was missing, so an incremental stream holding only "state" updates the
  // state, keeps the old source and returns true.
  const bool stateRead = stream.ReadObject("state", mState);
  if (sourceRead && stateRead)
    return true;
  return stream.IsIncremental();
}

CSubSkinPersistentData SubSkinRecordToApply(DataModel::Objects::IDynamicPropertyValue const* value,
                                            char const* declaredSource, char const* declaredInnerCVML)
{
  CSubSkinPersistentData const* const record =
      value != nullptr ? dynamic_cast<CSubSkinPersistentData const*>(value->GetMember(CSubSkinPersistentData::kClassID))
                       : nullptr;
  if (record != nullptr)
  {
    if (record->GetSourceType() != CSubSkinPersistentData::kTextSource)
      return *record;
    // With declared text "A", a stored "A" keeps its saved state, while a stored "B" falls through
    // to the declared content with a fresh state; null counts as empty text.
    if (std::strcmp(record->GetSource(), SubSkinText(declaredInnerCVML)) == 0)
      return *record;
  }
  CSubSkinPersistentData declared;
  if (SubSkinText(declaredSource)[0] != '\0')
  {
    declared.SetSourceType(CSubSkinPersistentData::kFileSource);
    declared.SetSource(declaredSource);
  }
  else
  {
    declared.SetSourceType(CSubSkinPersistentData::kTextSource);
    declared.SetSource(SubSkinText(declaredInnerCVML));
  }
  return declared;
}

} // namespace AppEngine
} // namespace Corvel
