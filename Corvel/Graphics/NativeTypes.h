#pragma once
// Opaque handles of the platform's 2D library objects that the toolkit passes around: drawing contexts
// (bitmap contexts among them) and images. Only the platform layer sees their definitions.

struct CGContext;
struct CGImage;

namespace Corvel {
namespace Graphics {

typedef ::CGContext* NativeContextRef;
typedef ::CGImage* NativeImageRef;

} // namespace Graphics
} // namespace Corvel
