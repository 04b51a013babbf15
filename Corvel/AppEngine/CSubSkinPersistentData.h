#pragma once
// CSubSkinPersistentData: the saved form of a persistent sub-skin (a CVML_WIDGET whose content can change
// at run time): which source it shows (a file path, or an inline CVML text) and the saved values of the
// sub-skin model's persistent objects. It is the value of the sub-skin's custom property
// "<id>.persistent_data", so it travels through presets, plug-in state, undo history and the clipboard.
//
// Stored form, in this order: "srcType" text ("file" or "string"), "src" text, "state" object (CModelState).
//
// A record read from stored data is outside input: an inline text carries whole CVML with scripts. Before a
// record is applied to a sub-skin, SubSkinRecordToApply decides what may actually be loaded.

#include "Corvel/Core/CCharString.h"
#include "Corvel/DataModel/Objects/IDynamicPropertyValue.h"
#include "Corvel/Serialization/ModelState/CModelState.h"

namespace Corvel {
namespace AppEngine {

class CSubSkinPersistentData : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
  static constexpr char const* kClassID = "{C01F507E-1AD7-494C-819F-CD269B04257B}";

  enum ESourceType
  {
    kFileSource = 0,
    kTextSource = 1
  };

  CSubSkinPersistentData();
  // Copies all three fields, the state deeply.
  CSubSkinPersistentData(CSubSkinPersistentData const& other);
  CSubSkinPersistentData& operator=(CSubSkinPersistentData const& other);
  ~CSubSkinPersistentData() override;

  // This record for its class identifier, else null.
  Runtime::IDynamicObject* GetMember(char const* key) override;
  Runtime::IDynamicObject* GetMember(char const* key) const override;
  DataModel::Objects::IDynamicPropertyValue* Clone() const override;
  // Always false: every assignment of a record counts as a change.
  bool IsEqual(DataModel::Objects::IDynamicPropertyValue const& other) const override;
  char const* GetClassID() const override { return kClassID; }
  // Writes the three items; the AND of the writes.
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  // "srcType" sets the type only when it is exactly "file" or "string"; "src" replaces the source when
  // present; "state" is read into the state. True when "src" and "state" were both read, else the stream's
  // incremental flag.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  int GetSourceType() const { return mSourceType; }
  char const* GetSource() const { return mSource.GetText(); }
  CModelState const& GetState() const { return mState; }
  CModelState& GetState() { return mState; }
  // A type other than kFileSource or kTextSource is ignored.
  void SetSourceType(int type);
  void SetSource(char const* source) { mSource = source != nullptr ? source : ""; }
  void SetState(CModelState const& state) { mState = state; }

  // The stored name of a source type ("file", "string").
  static char const* GetSourceTypeName(int type);

private:
  int mSourceType;
  Core::CCharString mSource;
  CModelState mState;
};

// What a sub-skin loads when value (a stored custom-property value, may be null) is applied to it.
// A CSubSkinPersistentData of a file source is taken as it is (the sub-skin confines file paths itself). One
// of a text source is taken only when its text equals the CVML text the element declared; any other text,
// and a value of another type, gives the declared source with no saved values: the declared "src" as a file
// when it is not empty, else the declared inline text (possibly empty) as a text source.
CSubSkinPersistentData SubSkinRecordToApply(DataModel::Objects::IDynamicPropertyValue const* value,
                                            char const* declaredSource, char const* declaredInnerCVML);

} // namespace AppEngine
} // namespace Corvel
