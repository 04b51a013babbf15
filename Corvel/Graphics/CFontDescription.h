#pragma once
// CFontDescription: a font description as a copyable value with a changed event that fires after every
// effective change. Two descriptions are equal when face name, height, weight, italic flag and escapement
// are; width, quality, underline and the style flag are not compared.

#include <string>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Graphics/IFont.h"

namespace Corvel {
namespace Graphics {

class CFontDescription : public virtual IFontDescription
{
public:
  CFontDescription();
  CFontDescription(CFontDescription const& other);
  explicit CFontDescription(IFontDescription const& other);
  CFontDescription& operator=(CFontDescription const& other);
  ~CFontDescription() override;

  void SetFaceName(char const* name) override;
  char const* GetFaceName() const override;
  void SetWidth(int32_t width) override;
  int32_t GetWidth() const override;
  void SetHeight(int32_t height) override;
  int32_t GetHeight() const override;
  void SetQuality(int32_t quality) override;
  int32_t GetQuality() const override;
  void SetWeight(int32_t weight) override;
  int32_t GetWeight() const override;
  void SetItalic(bool italic) override;
  bool IsItalic() const override;
  void SetUnderline(bool underline) override;
  bool IsUnderline() const override;
  void SetStyleFlag(bool flag) override;
  bool GetStyleFlag() const override;
  void SetEscapement(float escapement) override;
  float GetEscapement() const override;

  // Copies all fields unless other is equal; then fires the changed event once.
  virtual void Assign(IFontDescription const& other);
  virtual void Assign(CFontDescription const& other);

  Core::IEventProvider& GetChangedEvent() { return mChangedEvent; }

  // Equality of the compared fields.
  static bool IsEqual(IFontDescription const& a, IFontDescription const& b);

protected:
  // Copies every field without notifying.
  void CopyFields(IFontDescription const& other);

private:
  std::string mFaceName;
  int32_t mWidth;
  int32_t mHeight;
  int32_t mQuality;
  int32_t mWeight;
  bool mItalic;
  bool mUnderline;
  bool mStyleFlag;
  float mEscapement;
  Core::CEventProvider mChangedEvent;
};

} // namespace Graphics
} // namespace Corvel
