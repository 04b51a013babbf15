// The PNG reader: any bytes decoded as a PNG file; a decoded image is turned into an image and measured.

#include <cstddef>
#include <cstdint>

#include "Corvel/Graphics/BitmapContext.h"
#include "Corvel/Graphics/CImage.h"
#include "Corvel/Graphics/NativeImage.h"
#include "Corvel/Graphics/PNGReader.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  bool hasAlpha = false;
  Corvel::Core::CCharString error;
  Corvel::Graphics::NativeContextRef context = Corvel::Graphics::ReadPNGData(data, size, &hasAlpha, &error);
  if (context == nullptr)
    return 0;
  Corvel::Graphics::NativeImageRef image = Corvel::Graphics::CreateImageFromContext(context);
  (void)Corvel::Graphics::GetNativeImageSize(image);
  Corvel::Graphics::ReleaseNative(image);
  return 0;
}
