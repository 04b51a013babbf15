#pragma once
// CSkinInfo: what the SKIN root of a skin says about itself and how its load is reported.

#include "Corvel/Core/CCharString.h"

namespace Corvel {
namespace AppEngine {

struct CSkinInfo
{
  Core::CCharString mAuthor;
  Core::CCharString mName;
  Core::CCharString mComment;
  Core::CCharString mSkinLanguageVersion;
  Core::CCharString mEngineLanguageVersion;
  bool mShowWarnings = true;
  bool mShowInfo = false;
  bool mShowLoadReport = true;
};

} // namespace AppEngine
} // namespace Corvel
