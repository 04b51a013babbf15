#pragma once
// CParamTextEnumValueBuilderString: a writable string whose text, a ";"-separated list of item names,
// becomes the enumeration converter of a parameter description (skins bind one to a parameter to name its
// values). The first item stands for the description's minimum (rounded half away from zero), also after
// the minimum changes. An empty text installs the saved converter instead, when the builder has one.
//
// The builder owns its enumeration and the saved converter and lends them to the description (mode 0).
// When it lets the description go (Disconnect, destruction) while the description still uses one of them,
// the description gets its default converter back, so it never keeps a deleted converter.

#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "Corvel/DataModel/Objects/CEnumToText.h"
#include "Corvel/DataModel/Objects/IParamInfo.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CParamTextEnumValueBuilderString : public CCaptureString,
                                         public virtual TICaptureObjectWrapper<char const*, IConstStringInfo>
{
public:
  // paramInfo is not owned and may be null; savedConverter (owned, may be null) is installed at once.
  CParamTextEnumValueBuilderString(IParamInfo* paramInfo, IParamValueToText* savedConverter);
  ~CParamTextEnumValueBuilderString() override;

  void SetCaseSensitive(bool caseSensitive);
  // Stops following the description and forgets it.
  void Disconnect() override;

protected:
  // Stores text, rebuilds the enumeration and installs the converter the text calls for.
  void StoreValue(char const* text) override;

private:
  void OnInfoChanged();
  int GetFirstValueOf(IConstParamInfo const& info) const;

  CEnumToText* mEnumToText;
  IParamValueToText* mSavedConverter;
  IParamInfo* mParamInfo;
  Core::TCommand<CParamTextEnumValueBuilderString> mInfoListener;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
