#pragma once
// CMultipleCaptureStringLink: joins the texts of several string objects, in source order, with the
// separator between two consecutive texts, and writes the result into every destination.

#include "Corvel/Core/CCharString.h"
#include "Corvel/DataModel/TMultipleCaptureObjectLink.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CMultipleCaptureStringLink : public TMultipleCaptureObjectLink<IConstCaptureString, ICaptureString>
{
public:
  // Empty separator.
  CMultipleCaptureStringLink();
  ~CMultipleCaptureStringLink() override;

  // Null counts as the empty text.
  void SetSeparator(char const* separator);
  char const* GetSeparator() const { return mSeparator.GetText(); }

protected:
  void Update(IConstCaptureString* changed) override;

private:
  Core::CCharString mSeparator;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
