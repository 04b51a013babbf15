/*
 * Checks the helpers that read groups of skin attributes: font settings applied on top of an
 * inherited font, window flags packed into one integer, and the attributes a window hands down to
 * its content. The tables pair attribute text with the expected result, including signs,
 * percentages, huge numbers and unknown words.
 */
#include "Corvel/AppEngine/SkinUIAttributeGroups.h"

#include <gtest/gtest.h>

#include <string>

#include "Corvel/Graphics/CFontDescription.h"
#include "Corvel/GUI/CPlainContainers.h"

namespace SkinUIAttributeGroupsTestUnit {
namespace {

namespace AppEngine = Corvel::AppEngine;
namespace Containers = Corvel::Containers;
namespace Graphics = Corvel::Graphics;

Containers::CNamedAttributes Attributes(std::initializer_list<std::pair<char const*, char const*>> pairs)
{
  Containers::CNamedAttributes attributes;
  for (auto const& pair : pairs)
    attributes.SetValue(pair.first, pair.second);
  return attributes;
}

// An inherited font of height 12 and width 8.
Graphics::CFontDescription InheritedFont()
{
  // Height and width differ so that a result computed from the wrong one shows up.
  Graphics::CFontDescription font;
  font.SetHeight(12);
  font.SetWidth(8);
  return font;
}

// font_height and font_width change only their own measure and take a signed percentage from the
// inherited value: +10% of 12 adds 1.2 and gives 13, and -50% of 8 leaves 4. A height may turn
// negative, as in 12 - 100 = -88, down to -4096.
TEST(ParseFontTest, SizesAgainstTheInheritedFont)
{
  struct SRow
  {
    char const* name;
    char const* text;
    int height;
    int width;
  };
  // font_size sets the height and resets the width to 0, except for an unsigned percentage, which
  // scales both: 150% gives 18 and 12. With a sign the number is added even if % follows, so +10%
  // gives 12 + 10 = 22, and the height stops at 0.
  SRow const rows[] = {
      {"font_size", "12", 12, 0},
      {"font_size", "150%", 18, 12},
      {"font_size", "-2", 10, 0},
      {"font_size", "-100", 0, 0},
      {"font_size", "+10%", 22, 0},
      {"font_size", "pt", 12, 8},  // no digit: untouched
      {"font_height", "-100", -88, 8},
      {"font_height", "+10%", 13, 8},
      {"font_height", "50%", 6, 8},
      {"font_height", "20", 20, 8},
      {"font_width", "+4", 12, 12},
      {"font_width", "-50%", 12, 4},
      // Large numbers are computed in 64 bits and limited.
      {"font_size", "2000000000%", 4096, 4096},
      {"font_size", "+2147483647", 4096, 0},
      {"font_size", "99999999999999999999", 4096, 0},
      {"font_height", "+2147483647", 4096, 8},
      {"font_height", "-2147483647", -4096, 8},
      {"font_height", "-2147483647%", -4096, 8},
      {"font_width", "2147483647%", 12, 4096},
  };
  for (SRow const& row : rows)
  {
    // ParseFont changes the font in place, so each row needs a new one.
    Graphics::CFontDescription font = InheritedFont();
    AppEngine::ParseFont(font, Attributes({{row.name, row.text}}));
    EXPECT_EQ(row.height, font.GetHeight()) << row.name << " " << row.text;
    EXPECT_EQ(row.width, font.GetWidth()) << row.name << " " << row.text;
  }
}

// One font is carried through the whole test, so each call builds on the state left by the one
// before.
TEST(ParseFontTest, StyleAttributes)
{
  Graphics::CFontDescription font = InheritedFont();
  font.SetWeight(400);
  AppEngine::ParseFont(font, Attributes({{"font_face", "Sans"},
                                         {"font_weight", "bold"},
                                         {"text_decoration", "underline"},
                                         {"font_style", "italic"},
                                         {"font_quality", "cleartype"},
                                         {"font_escapement", "12.5"}}));
  EXPECT_STREQ("Sans", font.GetFaceName());
  EXPECT_EQ(700, font.GetWeight());
  EXPECT_TRUE(font.IsUnderline());
  EXPECT_TRUE(font.IsItalic());
  EXPECT_EQ(2, font.GetQuality());
  EXPECT_FLOAT_EQ(12.5f, font.GetEscapement());
  EXPECT_EQ(12, font.GetHeight());

  // Unknown words change nothing.
  AppEngine::ParseFont(font, Attributes({{"font_weight", "600"}, {"font_quality", "smooth"}, {"font_style", "x"}}));
  // The number 600 is not taken as a weight word, so the 700 set by bold remains.
  EXPECT_EQ(700, font.GetWeight());
  EXPECT_EQ(2, font.GetQuality());
  EXPECT_TRUE(font.IsItalic());

  struct SQuality
  {
    char const* text;
    int quality;
  };
  for (SQuality const& row : {SQuality{"anti_alias", 1}, SQuality{"no_anti_alias", 3}, SQuality{"default", 0}})
  {
    AppEngine::ParseFont(font, Attributes({{"font_quality", row.text}}));
    EXPECT_EQ(row.quality, font.GetQuality()) << row.text;
  }
  AppEngine::ParseFont(font, Attributes({{"font_weight", "normal"}, {"text_decoration", "none"},
                                         {"font_style", "normal"}}));
  EXPECT_EQ(400, font.GetWeight());
  EXPECT_FALSE(font.IsUnderline());
  EXPECT_FALSE(font.IsItalic());
}

TEST(WindowFlagsTest, FlagsFromAttributes)
{
  struct SRow
  {
    char const* name;
    char const* text;
    int flags;
  };
  // The default 55 is 1 + 2 + 4 + 16 + 32, and each attribute has its own bit: enable_close false
  // clears 1 and gives 54, borderless true sets 8 and gives 63. The words no and yes are not
  // recognised and leave 55.
  SRow const rows[] = {
      {nullptr, nullptr, 55},
      {"enable_close", "false", 54},
      {"enable_close", "no", 55},
      {"enable_minimize", "false", 53},
      {"enable_maximize", "false", 51},
      {"borderless", "true", 63},
      {"borderless", "yes", 55},
      {"enable_sys_menu", "false", 39},
      {"enable_titlebar", "false", 23},
      {"floating", "true", 119},
      {"enable_resize", "true", 183},
  };
  for (SRow const& row : rows)
  {
    Containers::CNamedAttributes attributes;
    if (row.name != nullptr)
      attributes.SetValue(row.name, row.text);
    EXPECT_EQ(row.flags, AppEngine::ReadWindowFlags(attributes)) << (row.name ? row.name : "(none)");
  }
  Corvel::GUI::CGenericWindow window;
  // Starting from 255 shows that the flags are replaced, not merged with the old ones.
  window.SetFlags(255);
  EXPECT_TRUE(AppEngine::ReadWindowFlags(window, Attributes({})));
  EXPECT_EQ(55, window.GetFlags());
}

// The content drops the window's display, visibility, opacity and position, keeps its width, and
// is mouse sensitive even when the window's attribute says false.
TEST(WindowContentAttributesTest, ContentOfWindowW)
{
  Containers::CNamedAttributes const content = AppEngine::MakeWindowContentAttributes(
      Attributes({{"id", "w"}, {"display", "false"}, {"visible", "true"}, {"opacity", "0.5"}, {"h_position", "1"},
                  {"v_position", "2"}, {"width", "300"}, {"mouse_sensitive", "false"}}));
  EXPECT_STREQ("w.content", content.GetValue("id"));
  for (char const* name : {"display", "visible", "opacity", "h_position", "v_position"})
    EXPECT_EQ(nullptr, content.GetValue(name)) << name;
  EXPECT_STREQ("true", content.GetValue("mouse_sensitive"));
  EXPECT_STREQ("300", content.GetValue("width"));

  // An empty id stays empty and gets no suffix.
  Containers::CNamedAttributes const anonymous = AppEngine::MakeWindowContentAttributes(Attributes({{"id", ""}}));
  EXPECT_STREQ("", anonymous.GetValue("id"));
  EXPECT_STREQ("true", anonymous.GetValue("mouse_sensitive"));
}

} // namespace
} // namespace SkinUIAttributeGroupsTestUnit
