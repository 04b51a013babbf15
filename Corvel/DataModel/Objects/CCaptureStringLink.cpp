/*
 * Adds no behaviour of its own: the constructor passes both string objects to the base link, which
 * does the rest.
 */
#include "Corvel/DataModel/Objects/CCaptureStringLink.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CCaptureStringLink::CCaptureStringLink(IConstCaptureString* source, ICaptureString* destination)
    : TCaptureObjectLink<IConstCaptureString, ICaptureString>(source, destination)
{
}

CCaptureStringLink::~CCaptureStringLink() = default;

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
