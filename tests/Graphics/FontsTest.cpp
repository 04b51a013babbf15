/*
 * Checks font descriptions, their conversion to and from native CoreText fonts, and the ways a
 * native font is owned. Descriptions hold heights in pixels and native fonts hold points, so sizes
 * are checked across the 96 to 72 ratio. A CFont has a native font of its own, whereas CSharedFont
 * objects take theirs from a CFontManager that counts uses per description. The last test covers
 * the default and system fonts.
 */
#include "Corvel/Graphics/CFont.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Platform/CoreText/CoreText.h"

#include "Corvel/Core/ICommand.h"
#include "Corvel/Graphics/FontConversion.h"

namespace Corvel {
namespace Graphics {
namespace FontsTestUnit {
namespace {

class CountingCommand : public Core::ICommand
{
public:
  void Execute() override { ++mCount; }
  int mCount = 0;
};

CFontDescription Describe(char const* face, int32_t height, int32_t weight)
{
  CFontDescription description;
  description.SetFaceName(face);
  description.SetHeight(height);
  description.SetWeight(weight);
  return description;
}

TEST(FontConversion, PointsAndPixelsAndTraits)
{
  CTFontRef twelve = CTFontCreateWithName("DejaVu Sans", 12.0, nullptr);
  ASSERT_NE(nullptr, twelve);
  CFontDescription read;
  // Underline and width are preset to show that reading a native font overwrites them instead of
  // leaving old values behind.
  read.SetUnderline(true);
  read.SetWidth(9);
  ReadFontDescription(twelve, read);
  // 12 points * 96 / 72 = 16 pixels.
  EXPECT_EQ(16, read.GetHeight());
  EXPECT_STREQ("DejaVu Sans", read.GetFaceName());
  EXPECT_EQ(400, read.GetWeight());
  EXPECT_FALSE(read.IsItalic());
  EXPECT_FALSE(read.IsUnderline());
  EXPECT_EQ(0, read.GetWidth());
  EXPECT_EQ(2, read.GetQuality());
  CTFontRelease(twelve);

  struct SCase
  {
    int32_t mWeight;
    bool mItalic;
    CTFontSymbolicTraits mTraits;
  };
  // Of these weights only 700 asks for the bold trait; 600 and 800 yield none. Italic adds its own
  // trait independently of the weight.
  SCase const cases[] = {{400, false, 0}, {600, false, 0}, {700, false, kCTFontBoldTrait},
                         {800, false, 0}, {400, true, kCTFontItalicTrait}, {700, true, kCTFontBoldTrait | kCTFontItalicTrait}};
  for (SCase const& c : cases)
  {
    CFontDescription description = Describe("DejaVu Sans", 16, c.mWeight);
    description.SetItalic(c.mItalic);
    NativeFontRef native = CreateNativeFont(description);
    ASSERT_NE(nullptr, native);
    EXPECT_DOUBLE_EQ(12.0, CTFontGetSize(native)) << c.mWeight;
    EXPECT_EQ(c.mTraits, CTFontGetSymbolicTraits(native)) << "weight " << c.mWeight << " italic " << c.mItalic;
    ReleaseNativeFont(native);
  }
  // Underlined and plain: through the trait copy with no traits, an equivalent font.
  CFontDescription underlined = Describe("DejaVu Sans", 16, 400);
  underlined.SetUnderline(true);
  NativeFontRef native = CreateNativeFont(underlined);
  ASSERT_NE(nullptr, native);
  EXPECT_EQ(0u, CTFontGetSymbolicTraits(native));
  ReleaseNativeFont(native);
}

TEST(CFontDescription, SettersAndAssignNotifyEffectiveChangesOnly)
{
  CFontDescription description = Describe("DejaVu Sans", 16, 400);
  CountingCommand changed;
  description.GetChangedEvent().AddListener(&changed);
  description.SetHeight(16);
  description.SetEscapement(0.0f);
  // NaN compares unequal to every number, so a plain inequality test would take it for a change;
  // the value must stay 0 with no event.
  description.SetEscapement(std::nanf(""));
  EXPECT_EQ(0, changed.mCount);
  EXPECT_EQ(0.0f, description.GetEscapement());

  CFontDescription other(description);
  other.SetUnderline(true);
  other.SetQuality(3);
  // Assign copies nothing when the compared fields are equal, so the underline set in the other
  // description does not arrive.
  description.Assign(other);
  EXPECT_EQ(0, changed.mCount) << "width, quality, underline and style flag are not compared";
  EXPECT_FALSE(description.IsUnderline());

  other.SetItalic(true);
  // Italic is compared, so now the whole description is copied, including the underline held back
  // before, with a single event.
  description.Assign(other);
  EXPECT_EQ(1, changed.mCount);
  EXPECT_TRUE(description.IsItalic());
  EXPECT_TRUE(description.IsUnderline());
  description.GetChangedEvent().RemoveAllListenersOf(&changed);
}

TEST(CFont, NativeFontFollowsTheDescriptionLazily)
{
  CFont font(Describe("DejaVu Sans", 16, 400));
  NativeFontRef first = font.GetNativeFont();
  ASSERT_NE(nullptr, first);
  // Without a change in between, the same native font is handed out again.
  EXPECT_EQ(first, font.GetNativeFont());
  font.SetWeight(700);
  NativeFontRef bold = font.GetNativeFont();
  EXPECT_EQ(kCTFontBoldTrait, CTFontGetSymbolicTraits(bold));

  std::unique_ptr<IFont> clone(font.Clone());
  EXPECT_EQ(700, clone->GetWeight());
  // A clone gets a native font of its own, unlike the clone of a CSharedFont.
  EXPECT_NE(bold, clone->GetNativeFont());

  CFont detached(Describe("DejaVu Sans", 20, 400));
  NativeFontRef owned = detached.DetachNativeFont();
  ASSERT_NE(nullptr, owned);
  // 20 pixels * 72 / 96 = 15 points.
  EXPECT_DOUBLE_EQ(15.0, CTFontGetSize(owned));
  // Detaching gives the native font away for good: neither a second detach nor a plain request
  // creates another.
  EXPECT_EQ(nullptr, detached.DetachNativeFont());
  EXPECT_EQ(nullptr, detached.GetNativeFont());

  // Hands the detached font on, which is why the test does not release it. The height is read back
  // from the font, 15 points giving 20 pixels.
  CFont adopted(owned);
  EXPECT_EQ(20, adopted.GetHeight());
  EXPECT_EQ(owned, adopted.GetNativeFont());
}

TEST(CFontManager, SharedFontsShareOneNativeFontPerDescription)
{
  CFontManager manager;
  CFontDescription const description = Describe("DejaVu Sans", 16, 400);
  {
    CSharedFont a(manager, description);
    // Held by pointer so that it can be destroyed while the first font lives on.
    std::unique_ptr<CSharedFont> b(new CSharedFont(manager, description));
    NativeFontRef native = a.GetNativeFont();
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(native, b->GetNativeFont());
    EXPECT_EQ(2, manager.GetUseCount(description));
    b.reset();
    // Destroying one user gives back one use; the native font stays for the other.
    EXPECT_EQ(1, manager.GetUseCount(description));
    EXPECT_EQ(native, a.GetNativeFont());

    // A new face releases the old entry (its last user) and acquires one for the new face.
    a.SetFaceName("DejaVu Serif");
    a.GetNativeFont();
    EXPECT_EQ(0, manager.GetUseCount(description));
    // The font itself serves as the description to look up, now with the new face.
    EXPECT_EQ(1, manager.GetUseCount(a));
    std::unique_ptr<IFont> clone(a.Clone());
    EXPECT_EQ(a.GetNativeFont(), clone->GetNativeFont());
    // The clone shares the native font and counts as a further use.
    EXPECT_EQ(2, manager.GetUseCount(a));
  }
  // Both shared fonts ended with the block and returned their uses. The manager is declared
  // outside it because it must outlive them.
  EXPECT_EQ(0, manager.GetUseCount(Describe("DejaVu Serif", 16, 400)));
  manager.ReleaseNativeFont(description); // unknown: ignored
}

TEST(Fonts, DefaultFontIsTheUserInterfaceFont)
{
  IFont& font = GetDefaultFont();
  EXPECT_STRNE("", font.GetFaceName());
  // 13 * 96 / 72 is 17.33, which becomes 17.
  EXPECT_EQ(17, font.GetHeight()); // 13 points
  EXPECT_EQ(400, font.GetWeight());
  EXPECT_NE(nullptr, font.GetNativeFont());
  NativeFontRef ui = GetSystemUIFont();
  EXPECT_DOUBLE_EQ(13.0, CTFontGetSize(ui));
  // The caller must release this font, whereas one obtained from GetNativeFont is left to its
  // IFont.
  ReleaseNativeFont(ui);
  // Relies on no font file being at this path; unregistering it afterwards must do no harm.
  EXPECT_FALSE(RegisterFontFile("/tmp/any.ttf"));
  UnregisterFontFile("/tmp/any.ttf");
}

} // namespace
} // namespace FontsTestUnit
} // namespace Graphics
} // namespace Corvel
