// Curve graphs and scales as a skin author writes them, through the skin snapshot: a curve graph asked for
// a logarithmic y scale draws its curve (logarithmic where the axis allows it, linear on an axis that
// starts at or crosses 0, such as a dB axis), a scale's value_format formats its labels, and the labels at
// the ends of a ruler or curve scale are drawn inside the widget.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "System/TemporaryFolder.h"
#include "skin_snapshot/SkinSnapshot.h"

namespace CurveScalesSnapshotTestUnit {
namespace {

using namespace Corvel::AppEngine;

uint32_t const kBackground = 0x000000;

class CurveScalesSnapshot : public TemporaryFolderTest
{
protected:
  // Loads a skin of width x height on a black background whose model holds the curve c (formula, x 20 ..
  // 22000 Hz, y attributes as given) and the parameter p (-24 .. 24 dB), with body as its content.
  void Load(std::string const& yAxis, char const* formula, int width, int height, std::string const& body)
  {
    std::ofstream(PathOf("skin.xml")) << "<SKIN width='" << width << "' height='" << height
                                      << "' background_color='#000000' text_color='#FFFFFF' font_size='9'>\n"
                                      << "  <MODEL><FORMULA_CURVE id='c' formula='" << formula
                                      << "' x_min='20' x_max='22000' x_unit='Hz' " << yAxis << "/>"
                                      << "<PARAM id='p' min='-24' max='24' default='0' unit='dB'/></MODEL>\n  "
                                      << body << "\n</SKIN>\n";
    ASSERT_TRUE(mSnapshot.Load(PathOf("skin.xml").c_str())) << mSnapshot.GetReport();
  }

  std::vector<SSnapshotTextBox> Boxes()
  {
    std::vector<SSnapshotTextBox> boxes;
    EXPECT_TRUE(mSnapshot.PaintTextBoxes(boxes));
    for (SSnapshotTextBox& box : boxes)
      while (!box.mText.empty() && box.mText.back() == ' ')
        box.mText.pop_back();
    return boxes;
  }

  CSkinSnapshot mSnapshot;
};

// A constant curve on a graph 200 x 101: the curve's row in the middle column is where its value lies on
// the axis (row 100 at the bottom), and nothing else is drawn there.
TEST_F(CurveScalesSnapshot, ALogarithmicYScaleDrawsTheCurve)
{
  struct
  {
    char const* mName;
    char const* mYAxis;
    char const* mFormula;
    int mRow;
  } const cases[] = {
      // log(10 / 0.001) / log(1000 / 0.001) = 4 / 6 of the height.
      {"positive axis: logarithmic", "y_min='0.001' y_max='1000'", "10", 33},
      {"dB axis across 0: linear", "y_min='-60' y_max='60' y_unit='dB'", "0", 50},
      {"axis from 0: linear", "y_min='0' y_max='100'", "25", 75},
      {"negative axis: logarithmic", "y_min='-1000' y_max='-0.001'", "-1", 50},
  };
  for (auto const& c : cases)
  {
    SCOPED_TRACE(c.mName);
    Load(c.mYAxis, c.mFormula, 200, 101,
         "<CURVE_GRAPH curve_id='c' x_scale='log' y_scale='log' width='200' height='101' color='#FFFFFF'/>");
    SSnapshotImage image;
    ASSERT_TRUE(mSnapshot.Paint(image));
    int brightest = -1;
    uint32_t level = 0;
    for (int y = 0; y < 101; ++y)
    {
      uint32_t const green = (image.RGB(100, y) >> 8) & 0xFF;
      if (green > level)
      {
        level = green;
        brightest = y;
      }
      if (y < c.mRow - 1 || y > c.mRow + 1)
      {
        EXPECT_EQ(kBackground, image.RGB(100, y)) << "row " << y;
      }
    }
    EXPECT_GT(level, 0x80u);
    EXPECT_NEAR(c.mRow, brightest, 1);
  }
}

// value_format formats the labels of the x scale, the y scale and the ruler (the number, then the unit).
TEST_F(CurveScalesSnapshot, TheValueFormatFormatsTheLabels)
{
  struct
  {
    char const* mName;
    char const* mElement;
    std::vector<std::string> mTexts;
  } const cases[] = {
      {"x scale", "<CURVE_XSCALE curve_id='c' x_scale='log' x_positions_count='4' value_format='.0' width='300' "
                  "height='14'/>",
       {"20 Hz", "206 Hz", "2131 Hz", "22000 Hz"}},
      {"y scale", "<CURVE_YSCALE curve_id='c' y_positions_count='3' value_format='+.1' width='300' height='100'/>",
       {"+0.0 dB", "+60.0 dB", "-60.0 dB"}},
      {"ruler", "<RULER param_info_id='p.info' positions_count='3' value_format='+.0' width='300'/>",
       {"+0 dB", "+24 dB", "-24 dB"}},
      {"no format: the axis's own texts", "<RULER param_info_id='p.info' positions_count='3' width='300'/>",
       {"0.0 dB", "24.0 dB", "-24.0 dB"}},
  };
  for (auto const& c : cases)
  {
    SCOPED_TRACE(c.mName);
    Load("y_min='-60' y_max='60' y_unit='dB'", "0", 300, 100, c.mElement);
    std::vector<std::string> texts;
    for (SSnapshotTextBox const& box : Boxes())
      texts.push_back(box.mText);
    EXPECT_EQ(c.mTexts, texts);
  }
}

// Every label of a ruler or curve scale filling the window lies inside it, those at the ends included, and
// none is lost.
TEST_F(CurveScalesSnapshot, EndLabelsAreDrawnInside)
{
  struct
  {
    char const* mName;
    char const* mElement;
    int mWidth;
    int mHeight;
    std::size_t mLabels;
  } const cases[] = {
      {"x scale", "<CURVE_XSCALE curve_id='c' x_positions_count='5' width='200' height='14'/>", 200, 14, 5},
      {"x scale, centred", "<CURVE_XSCALE curve_id='c' x_positions_count='5' text_h_align='center' width='200' "
                           "height='14'/>",
       200, 14, 5},
      {"y scale", "<CURVE_YSCALE curve_id='c' y_positions_count='5' width='60' height='100'/>", 60, 100, 5},
      {"y scale, centred", "<CURVE_YSCALE curve_id='c' y_positions_count='5' text_v_align='center' width='60' "
                           "height='100'/>",
       60, 100, 5},
      {"vertical ruler, centred", "<RULER param_info_id='p.info' orientation='vertical' positions_count='9' "
                                  "value_format='+.0' text_v_align='center' width='40' height='140'/>",
       40, 140, 9},
      {"horizontal ruler with margins", "<RULER param_info_id='p.info' positions_count='5' margin='3' width='200' "
                                        "height='14'/>",
       200, 14, 5},
  };
  for (auto const& c : cases)
  {
    SCOPED_TRACE(c.mName);
    Load("y_min='-60' y_max='60' y_unit='dB'", "0", c.mWidth, c.mHeight, c.mElement);
    std::vector<SSnapshotTextBox> const boxes = Boxes();
    EXPECT_EQ(c.mLabels, boxes.size());
    for (SSnapshotTextBox const& box : boxes)
    {
      EXPECT_GE(box.mX, 0) << box.mText;
      EXPECT_GE(box.mY, 0) << box.mText;
      EXPECT_LE(box.mX + box.mWidth, c.mWidth) << box.mText;
      EXPECT_LE(box.mY + box.mHeight, c.mHeight) << box.mText;
    }
  }
}

} // namespace
} // namespace CurveScalesSnapshotTestUnit
