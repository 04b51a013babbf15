#pragma once
// CCaptureStringLink: makes one string object follow another. The destination keeps its own copy of the
// source's text; gestures, enable and pause are the base link's.

#include "Corvel/DataModel/TCaptureObjectLink.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CCaptureStringLink : public TCaptureObjectLink<IConstCaptureString, ICaptureString>
{
public:
  explicit CCaptureStringLink(IConstCaptureString* source = nullptr, ICaptureString* destination = nullptr);
  ~CCaptureStringLink() override;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
