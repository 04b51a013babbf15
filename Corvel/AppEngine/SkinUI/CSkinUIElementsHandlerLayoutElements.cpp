// The elements that structure a skin: LOAD_FONT, the layout groups, tables, the image group box, the plain
// WIDGET container and WINDOW.

#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"

#include <cstring>
#include <memory>
#include <string>

#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/Core/StringFunctions.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageGroupBox.h"
#include "Corvel/GUI/CPlainContainers.h"
#include "Corvel/GUI/LightWidgets/CSimpleLightWidgets.h"
#include "Corvel/Graphics/C2DEmptyGraphics.h"
#include "Corvel/Graphics/CFont.h"
#include "Corvel/Graphics/IBitmap.h"
#include "Corvel/Graphics/IImage.h"
#include "Corvel/Layout/CGroupLayoutCell.h"
#include "Corvel/Layout/CTableLayoutCell.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"

namespace Corvel {
namespace AppEngine {

using Containers::IConstNamedAttributes;

namespace CSkinUIElementsHandlerLayoutElementsUnit {
namespace {

// The requested size of a widget element: "width" and "height", -1 when absent.
struct SRequestedSize
{
  // The value -1 doubles as the mark for an absent side, so width="-1" in the skin reads the same
  // as no width at all.
  explicit SRequestedSize(IConstNamedAttributes const& attributes)
      : mWidth(Containers::GetIntAttribute(attributes, "width", -1)),
        mHeight(Containers::GetIntAttribute(attributes, "height", -1))
  {
  }
  // Negative sides become 0 for AddWidget: a missing width with height="40" gives 0 by 40. The
  // caller must pass the automatic flags separately, from mWidth and mHeight.
  Core::C2DSize GetClampedSize() const { return Core::C2DSize(mWidth < 0 ? 0 : mWidth, mHeight < 0 ? 0 : mHeight); }
  bool IsComplete() const { return mWidth != -1 && mHeight != -1; }

  int mWidth;
  int mHeight;
};

// A row height: "NN%" (the number before a final "%") gives a relative height, any other number an integer
// height. False when the text reads as neither.
bool ReadRowHeight(char const* text, Layout::CTableLayoutCell::SRowSettings& settings)
{
  // This test also protects the look at the last character below, which needs at least one.
  if (text == nullptr || text[0] == '\0')
    return false;
  std::size_t const length = std::strlen(text);
  if (text[length - 1] == '%')
  {
    std::string const number(text, length - 1);
    double value = 0.0;
    if (Core::StrToDouble(number.c_str(), value) == 0)
      return false;
    // "25%" is read as 25 and stored as 0.25 in mRelativeHeight; mHeight is left as it was.
    // Without the percent sign, "25" sets mHeight to 25 and leaves mRelativeHeight alone.
    settings.mRelativeHeight = static_cast<float>(value * 0.01);
    return true;
  }
  int value = 0;
  if (Core::StrToInt(text, value, 10) == 0)
    return false;
  settings.mHeight = value;
  return true;
}

} // namespace
} // namespace CSkinUIElementsHandlerLayoutElementsUnit

using namespace CSkinUIElementsHandlerLayoutElementsUnit;

void CSkinUIElementsHandler::RegisterLayoutElements()
{
  // LOAD_FONT has no close handler, so its open must not push a style or a level: nothing would
  // pop it.
  RegisterElement("LOAD_FONT", &CSkinUIElementsHandler::OpenLoadFont, nullptr);
  RegisterElement("COLUMN", &CSkinUIElementsHandler::OpenColumn, &CSkinUIElementsHandler::CloseColumn);
  RegisterElement("ROW", &CSkinUIElementsHandler::OpenRow, &CSkinUIElementsHandler::CloseRow);
  RegisterElement("CELL", &CSkinUIElementsHandler::OpenCell, &CSkinUIElementsHandler::CloseCell);
  RegisterElement("LAYER_STACK", &CSkinUIElementsHandler::OpenLayerStack, &CSkinUIElementsHandler::CloseLayerStack);
  RegisterElement("TABLE", &CSkinUIElementsHandler::OpenTable, &CSkinUIElementsHandler::CloseTable);
  RegisterElement("TABLE_ROW", &CSkinUIElementsHandler::OpenTableRow, &CSkinUIElementsHandler::CloseTableRow);
  RegisterElement("IMAGE_GROUP_BOX", &CSkinUIElementsHandler::OpenImageGroupBox, &CSkinUIElementsHandler::CloseElement);
  RegisterElement("WINDOW", &CSkinUIElementsHandler::OpenWindow, &CSkinUIElementsHandler::CloseWindow);
  RegisterElement("WIDGET", &CSkinUIElementsHandler::OpenWidget, &CSkinUIElementsHandler::CloseElement);
}

bool CSkinUIElementsHandler::OpenLoadFont(IConstNamedAttributes const& attributes)
{
  char* path = nullptr;
  if (mParser != nullptr)
  {
    char const* parts[] = {"file"};
    path = mParser->FindFileInList(attributes, CSkinParser::CNamePartList(1, parts), true);
    // A path that names no existing file is released and treated like a missing attribute, so both
    // cases end in the message below.
    if (path != nullptr && !mParser->IsExistingFile(path))
    {
      delete[] path;
      path = nullptr;
    }
  }
  // This branch also catches the absence of a parser, which is why the code after it can use
  // mParser without another test.
  if (path == nullptr)
  {
    AddMessage(0, "Cannot load font. \"file\" attribute missing.");
    return false;
  }
  // The path is an array owned by this function; from here on it is released on every return, with
  // delete[].
  std::unique_ptr<char[]> const owned(path);
  // The font is read from the file the skin's rule opened beneath the allowed folder.
  bool refused = false;
  int const file = mParser->OpenToRead(path, true, refused);
  // A refused file ends here without a further message, before any font already registered under
  // this path is touched.
  if (refused)
    return false;
  // An earlier registration under the same path is removed first, so loading a font again replaces
  // it.
  Graphics::UnregisterFontFile(path);
  bool const registered = file >= 0 && Graphics::RegisterFontFile(path, file);
  if (mSkinData != nullptr)
    mSkinData->AddFontFile(path);
  if (!registered)
    AddMessage(0, std::string("Could not load font ") + path);
  return registered;
}

bool CSkinUIElementsHandler::OpenColumn(IConstNamedAttributes const& attributes)
{
  return OpenGroupCell(attributes, 1);
}

bool CSkinUIElementsHandler::OpenRow(IConstNamedAttributes const& attributes)
{
  return OpenGroupCell(attributes, 0);
}

bool CSkinUIElementsHandler::OpenCell(IConstNamedAttributes const& attributes)
{
  // These are the numbers the dedicated elements pass to OpenGroupCell: 0 for ROW, 1 for COLUMN, 2
  // for LAYER_STACK. A missing or unknown layout_type gives a column.
  int layoutType = 1;
  if (Containers::AttributeEquals(attributes, "layout_type", "row"))
    layoutType = 0;
  else if (Containers::AttributeEquals(attributes, "layout_type", "layer_stack"))
    layoutType = 2;
  return OpenGroupCell(attributes, layoutType);
}

bool CSkinUIElementsHandler::OpenLayerStack(IConstNamedAttributes const& attributes)
{
  return OpenGroupCell(attributes, 2);
}

// The group closes only pop the element's levels; they skip CloseElement because a group cell has
// no widget of its own to close.
bool CSkinUIElementsHandler::CloseColumn()
{
  return PopElement();
}

bool CSkinUIElementsHandler::CloseRow()
{
  return PopElement();
}

bool CSkinUIElementsHandler::CloseCell()
{
  return PopElement();
}

bool CSkinUIElementsHandler::CloseLayerStack()
{
  return PopElement();
}

bool CSkinUIElementsHandler::OpenTable(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  int const margin = Containers::GetIntAttribute(attributes, "margin", 0);
  // The plain margin fills in for a missing direction: margin="6" with h_margin="2" gives 2
  // horizontally and 6 vertically.
  int const hMargin = Containers::GetIntAttribute(attributes, "h_margin", margin);
  int const vMargin = Containers::GetIntAttribute(attributes, "v_margin", margin);
  int const spacing = Containers::GetIntAttribute(attributes, "spacing", 0);
  int hSpacing = Containers::GetIntAttribute(attributes, "h_spacing", -1);
  int vSpacing = Containers::GetIntAttribute(attributes, "v_spacing", -1);
  // Here -1 means not given, so h_spacing="-1" also falls back to the common spacing.
  if (hSpacing == -1)
    hSpacing = spacing;
  if (vSpacing == -1)
    vSpacing = spacing;

  Layout::CTableLayoutCell* const table = new Layout::CTableLayoutCell(0, 0, hMargin, vMargin, hSpacing, vSpacing);
  // The table goes on the stack at the open so that the TABLE_ROW elements inside find it through
  // GetCurrentTable. CloseTable must remove it again.
  mTables.push_back(table);
  ParseGroupCellAttributes(*table, attributes);

  SRequestedSize const size(attributes);
  table->SetAutoWidth(size.mWidth == -1);
  table->SetAutoHeight(size.mHeight == -1);
  // The requested size keeps -1 for an open side, unlike the widgets' size, which is clamped to 0.
  table->SetRequestedSize(Core::C2DSize(size.mWidth, size.mHeight));
  return AddCell(table, attributes);
}

bool CSkinUIElementsHandler::CloseTable()
{
  // Once the inner table is popped, later rows of an enclosing table go to that table again.
  PopTable();
  return PopElement();
}

bool CSkinUIElementsHandler::OpenTableRow(IConstNamedAttributes const& attributes)
{
  // Pushed first: the close pops the style whatever the open did.
  ParseTextStyle(attributes);
  Layout::CTableLayoutCell* const table = GetCurrentTable();
  if (table == nullptr)
  {
    AddMessage(0, "Cannot TABLE_ROW element outside a TABLE element.");
    return false;
  }
  Layout::CTableLayoutCell::SRowSettings settings;
  // The result is deliberately unused: a missing or unreadable height leaves the default settings,
  // and the row is still added.
  ReadRowHeight(attributes.GetValue("height"), settings);
  settings.mFlex = Containers::GetFloatAttribute(attributes, "flex", 0.0f);
  table->AddRow(settings);
  // Only rows of the table held in mState are passed to the skin data; rows of other tables are
  // not. The row must be added first, so that GetCurrentRow gives the new one.
  if (table == mState.mTableCell && mSkinData != nullptr)
    mSkinData->AddRootRow(table->GetCurrentRow());
  return true;
}

// A row pushes only a text style, so its close takes back one font and one colour and does not
// call PopElement. The tests matter because pop_back on an empty container is undefined.
bool CSkinUIElementsHandler::CloseTableRow()
{
  if (!mFonts.empty())
    mFonts.pop_back();
  if (!mTextColors.empty())
    mTextColors.pop_back();
  return true;
}

bool CSkinUIElementsHandler::OpenImageGroupBox(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  DataModel::GUIWidgets::CGUIImageGroupBox* const box = new DataModel::GUIWidgets::CGUIImageGroupBox();
  DataModel::GUIWidgets::CImageGroupBoxGraphics& drawer = box->GetImageGroupBoxGraphics();
  for (int piece = 0; piece < DataModel::GUIWidgets::CImageGroupBoxGraphics::kPiecesCount; ++piece)
  {
    Graphics::ISharedImage* image = nullptr;
    Graphics::ISharedBitmap* mask = nullptr;
    bool const alpha = LoadImageWithMasks(
        attributes, {"image", DataModel::GUIWidgets::CImageGroupBoxGraphics::GetPieceSuffix(piece)}, image, mask);
    // A piece without an image is left out, so a skin may supply only some of them.
    if (image != nullptr)
    {
      if (alpha)
        drawer.SetAlphaImage(piece, *image, mask, 255);
      else
        drawer.SetNormalImage(piece, *image, mask);
    }
    // Deleting a null pointer does nothing, so a piece without an image or mask needs no test
    // here.
    delete image;
    delete mask;
  }
  if (Containers::AttributeEquals(attributes, "stretch", "true"))
    drawer.SetFillMode(DataModel::GUIWidgets::CImageGroupBoxGraphics::kFillStretch);

  SRequestedSize const size(attributes);
  bool const result = AddWidget(box, attributes, false, size.GetClampedSize(), size.mWidth == -1,
                                size.mHeight == -1, true, 1);
  // The drawer is sized directly only when both sides were given; with one side open, no size is
  // set here.
  if (size.IsComplete())
    drawer.SetSize(Core::C2DSize(size.mWidth, size.mHeight));
  return result;
}

bool CSkinUIElementsHandler::OpenWidget(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  Graphics::C2DEmptyGraphics* const drawer =
      new Graphics::C2DEmptyGraphics(true, Containers::AttributeEquals(attributes, "mouse_sensitive", "true"));
  GUI::LightWidgets::CGraphicsLightWidget* const widget = new GUI::LightWidgets::CGraphicsLightWidget(drawer, 1);

  SRequestedSize const size(attributes);
  bool const result = AddWidget(widget, attributes, false, size.GetClampedSize(), size.mWidth == -1,
                                size.mHeight == -1, true, 1);
  if (size.IsComplete())
    drawer->SetSize(Core::C2DSize(size.mWidth, size.mHeight));
  return result;
}

bool CSkinUIElementsHandler::OpenWindow(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes, true);
  GUI::CGenericWindow* const window = new GUI::CGenericWindow();
  bool result = ReadWindowFlags(*window, attributes);
  // The window is added before its content is opened, and CloseWindow undoes the two levels in
  // reverse. Both steps run even if reading the flags failed.
  result = AddWindow(window, attributes) && result;
  return OpenWindowContent("WINDOW", attributes, &CSkinUIElementsHandler::OpenWidget) && result;
}

// Opens the widget that fills a window, using the handler passed in. The sides are bounded in a
// copy of the attributes, so the window's own are unchanged, and a side is rewritten only when its
// bound differs from the value read.
bool CSkinUIElementsHandler::OpenWindowContent(char const* element, IConstNamedAttributes const& attributes,
                                               bool (CSkinUIElementsHandler::*open)(IConstNamedAttributes const&))
{
  Containers::CNamedAttributes content = MakeWindowContentAttributes(attributes);
  for (char const* side : {"width", "height"})
  {
    int const value = Containers::GetIntAttribute(content, side, -1);
    int const bounded = BoundWindowSide(element, side, value);
    if (bounded != value)
      content.SetValue(side, std::to_string(bounded).c_str());
  }
  bool const result = (this->*open)(content);
  // The cell is watched only after the content handler has run, and this happens whatever that
  // handler returned.
  WatchWindowCell(element);
  return result;
}

bool CSkinUIElementsHandler::CloseWindow()
{
  if (!IsTemplateBuild())
    PopOpenList();
  // The content, then the window.
  for (int level = 0; level < 2; ++level)
  {
    CloseElement();
    PopElement();
  }
  return true;
}

} // namespace AppEngine
} // namespace Corvel
