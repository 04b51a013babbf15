#pragma once
// COpenGLWidgetBase: a native widget whose view draws with OpenGL. It chooses a pixel format (4, then 2
// samples, then a plain double-buffered one), keeps an NSOpenGLContext attached to its view (attached at
// the first "lockFocus" after the view was made or changed), and calls SetupGL after every attachment and
// frame change and PaintGL for every redraw, each with the context current. Main thread only.

#include "Corvel/Core/CCharString.h"
#include "Corvel/GUI/OSX/CWidget.h"

namespace Corvel {
namespace GUI {
namespace OpenGL {

class COpenGLWidgetBase : public CWidget
{
public:
  COpenGLWidgetBase();
  // Clears the context's drawable and releases it.
  ~COpenGLWidgetBase() override;

  Class CreateObjCClass(Class baseClass, char const* className) override;
  bool CreateNative(IWidget* parent) override;
  bool OnNativeCreate(IWindowCreateEvent const& event) override;
  void OnNativeDraw(Private::COSXNativeDrawEvent& event) override;
  void OnFrameChanged() override;
  void OnNativeMovedToWindow(INativeEvent& event) override;
  void OnNativeDestroy(INativeEvent& event) override;

  // Viewport, projection and state for the current size. Requires: the context is current.
  virtual void SetupGL() = 0;
  // Draws one frame. Requires: the context is current.
  virtual void PaintGL() = 0;

  void MakeCurrent();
  void ClearCurrent();
  char const* GetGLVendor() const { return mVendor; }
  char const* GetGLRenderer() const { return mRenderer; }
  char const* GetGLVersion() const { return mVersion; }
  // The NSOpenGLContext, or null before the view exists or when no pixel format could be made.
  id GetContext() const { return mContext; }

  // The view's "lockFocus": attaches the context to the view when it is not attached yet.
  void OnLockFocus(INativeEvent& event);

private:
  void CreateContext();

  id mContext;
  Core::CCharString mVendor;
  Core::CCharString mVersion;
  Core::CCharString mRenderer;
};

} // namespace OpenGL
} // namespace GUI
} // namespace Corvel
