#pragma once
// An observer of the texts the draw surfaces draw, with their boxes in the device space of the surface's
// context (tools that compare pictures compare texts by their boxes). One observer per process, set and
// cleared on the drawing thread around a paint; null (the default) costs one test per text drawn.

namespace Corvel {
namespace Graphics {

class ITextDrawObserver
{
public:
  // The box is the area the text was drawn in, or the text's own extent when drawn at a point.
  virtual void OnTextDrawn(char const* text, double x, double y, double width, double height) = 0;
  virtual ~ITextDrawObserver() {}
};

void SetTextDrawObserver(ITextDrawObserver* observer);
ITextDrawObserver* GetTextDrawObserver();

} // namespace Graphics
} // namespace Corvel
