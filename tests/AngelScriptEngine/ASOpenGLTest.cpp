// The OpenGL script binding: its declarations on the engine, and its calls on a real Mesa context (made
// through EGL without a window; the calls are skipped with a message when no EGL display can be made).

#include "Corvel/AngelScriptEngine/ASOpenGL.h"

#include <cstring>
#include <memory>
#include <string>

#include <link.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "AngelScriptEngine/ScriptTestSupport.h"

namespace ASOpenGLTestUnit {
namespace {

using namespace Corvel::AngelScriptEngine;
using namespace Corvel::AngelScriptEngine::Testing;

// Fixture for tests that need the binding. The extension goes on after the base SetUp, because
// EnableExtension refuses an engine that has not been initialised, and a failure there keeps the
// test body from running.
class ASOpenGLTest : public CScriptFixture
{
protected:
  void SetUp() override
  {
    CScriptFixture::SetUp();
    ASSERT_TRUE(mEngine.EnableExtension("OpenGL"));
  }
  // Compiles the snippet without executing it, so no OpenGL context is needed; the script is
  // deleted on return and what the compiler reported stays in mLog.
  bool Compiles(char const* snippet)
  {
    std::unique_ptr<IASScript> script(mEngine.CreateScript(snippet, &mLog, nullptr, 0));
    return script != nullptr;
  }
};

TEST_F(ASOpenGLTest, ConstantsReadTheirValues)
{
  struct SCase
  {
    char const* mExpression;
    unsigned mValue;
  };
  const SCase cases[] = {
      {"GL_LIGHT0", 16384u},
      {"GL_COLOR_BUFFER_BIT", 16384u},
      {"GL_ALL_ATTRIB_BITS", 0x000FFFFFu},
      {"GL_CLIENT_ALL_ATTRIB_BITS", 0xFFFFFFFFu},
      {"GL_LOGIC_OP", 0x0BF1u},
      {"GL_TEXTURE_COMPONENTS", 0x1003u},
      {"GL_VERSION_1_1", 1u},
      {"GL_EXT_paletted_texture", 1u},
      {"GL_POINTS + GL_ZERO + GL_FALSE + GL_NONE + GL_NO_ERROR", 0u},
      {"GL_TRIANGLES", 4u},
      {"GL_BGRA_EXT", 0x80E1u},
      {"GL_COLOR_INDEX16_EXT", 0x80E7u},
  };
  for (auto const& row : cases)
  {
    const std::string code = std::string("return ") + row.mExpression + ";";
    std::unique_ptr<IASScript> script(mEngine.CreateEvalScript(code.c_str(), AngelScript::asTYPEID_UINT32, &mLog));
    ASSERT_NE(script, nullptr) << row.mExpression << "\n" << mLog.All();
    // 12345 is no row's expected value, so an Evaluate that stores nothing fails the comparison.
    unsigned value = 12345u;
    EXPECT_TRUE(script->Evaluate(&value, AngelScript::asTYPEID_UINT32, &mLog)) << row.mExpression;
    EXPECT_EQ(value, row.mValue) << row.mExpression;
  }
  // The lookup gives a negative code when the declaration does not match, type included:
  // GL_COLOR_BUFFER_BIT must be a GLbitfield, while GL_ALL_ATTRIB_BITS must be a GLenum.
  EXPECT_EQ(mEngine.GetScriptEngine()->GetGlobalPropertyIndexByDecl("const GLbitfield GL_COLOR_BUFFER_BIT") >= 0,
            true);
  EXPECT_EQ(mEngine.GetScriptEngine()->GetGlobalPropertyIndexByDecl("const GLenum GL_ALL_ATTRIB_BITS") >= 0, true);
}

// Uses an engine of its own, since the fixture's already has the extension. The counts are taken
// between Init and EnableExtension, so whatever Init registers is left out of the differences.
TEST(ASOpenGLRegistrationTest, AddsTheTypedefsConstantsAndFunctions)
{
  CASEngine engine;
  ASSERT_TRUE(engine.Init(nullptr));
  AngelScript::asIScriptEngine* const script = engine.GetScriptEngine();
  const int typedefs = static_cast<int>(script->GetTypedefCount());
  const int properties = static_cast<int>(script->GetGlobalPropertyCount());
  const int functions = static_cast<int>(script->GetGlobalFunctionCount());
  CRecordingLog log;
  // Set before the extension is enabled, so messages the library writes during registration are
  // recorded and make the count below nonzero.
  engine.SetMessageSink(&log);
  ASSERT_TRUE(engine.EnableExtension("OpenGL"));
  EXPECT_EQ(static_cast<int>(script->GetTypedefCount()) - typedefs, 14);
  EXPECT_EQ(static_cast<int>(script->GetGlobalPropertyCount()) - properties, 572);
  EXPECT_EQ(static_cast<int>(script->GetGlobalFunctionCount()) - functions, 187);
  EXPECT_EQ(log.GetMessagesCount(), 0) << log.All();
  EXPECT_NE(script->GetGlobalFunctionByDecl("void glBegin(GLenum)"), nullptr);
  EXPECT_NE(script->GetGlobalFunctionByDecl("GLenum glGetError()"), nullptr);
  EXPECT_NE(script->GetGlobalFunctionByDecl("void glLightfv(GLenum, GLenum, const array<GLfloat>&)"), nullptr);
}

TEST_F(ASOpenGLTest, ConstantsAndPointerFunctionsAreOutOfReach)
{
  // A snippet that must compile comes first; without it, a Compiles that failed on everything
  // would satisfy the rows below.
  EXPECT_TRUE(Compiles("GLenum mode = GL_TRIANGLES; GLbitfield mask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;"))
      << mLog.All();
  struct SCase
  {
    char const* mSnippet;
  };
  // The first row assigns to a constant; the others call functions that take pointers in C and are
  // not offered to scripts.
  const SCase cases[] = {
      {"GL_TRIANGLES = 1;"},
      {"array<float> v = {1, 2, 3}; glVertex3fv(v);"},
      {"array<float> m(16); glGetFloatv(GL_MODELVIEW_MATRIX, m);"},
      {"glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, 0);"},
  };
  for (auto const& row : cases)
  {
    mLog.Clear();
    EXPECT_FALSE(Compiles(row.mSnippet)) << row.mSnippet;
    EXPECT_FALSE(mLog.Errors().empty()) << row.mSnippet;
  }
}

// Mesa's display, initialised once and kept for the process, as the platform keeps its own: terminating the
// last display unloads Mesa's driver, and what the driver allocated once for the process (its CPU detection
// reallocates a table on some processors) is then held by nothing and reported as a leak at exit.
EGLDisplay MesaDisplay()
{
  // The lambda runs on the first call and its result is kept, failure included: once
  // EGL_NO_DISPLAY is stored, later calls return it without trying again.
  static const EGLDisplay display = [] {
    auto const getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay made = EGL_NO_DISPLAY;
    if (getPlatformDisplay != nullptr)
      made = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    return made != EGL_NO_DISPLAY && eglInitialize(made, nullptr, nullptr) ? made : EGL_NO_DISPLAY;
  }();
  return display;
}

// A Mesa context current on this thread, without a window; Ready is false when none can be made.
class CEGLContext
{
public:
  CEGLContext()
  {
    if (mDisplay == EGL_NO_DISPLAY)
      return;
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig succeeds even when no configuration matches, so count is checked as well.
    // eglBindAPI has to come before eglCreateContext, which otherwise makes an OpenGL ES context.
    if (!eglBindAPI(EGL_OPENGL_API) || !eglChooseConfig(mDisplay, attributes, &config, 1, &count) || count < 1)
      return;
    mContext = eglCreateContext(mDisplay, config, EGL_NO_CONTEXT, nullptr);
    mReady = mContext != EGL_NO_CONTEXT && eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, mContext);
  }
  // Unbinds before destroying, since a context still current on a thread is only marked for
  // deletion. The display stays initialised for the next context.
  ~CEGLContext()
  {
    if (mDisplay == EGL_NO_DISPLAY)
      return;
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (mContext != EGL_NO_CONTEXT)
      eglDestroyContext(mDisplay, mContext);
  }
  bool Ready() const { return mReady; }

private:
  EGLDisplay mDisplay = MesaDisplay();
  EGLContext mContext = EGL_NO_CONTEXT;
  bool mReady = false;
};

// dl_iterate_phdr stops at the first nonzero callback result and returns it, so 1 means that a
// loaded object's path contains _dri.so, and 0 that the whole list was walked without a match.
bool MesaDriverLoaded()
{
  return dl_iterate_phdr(
             [](dl_phdr_info* info, std::size_t, void*) {
               return std::strstr(info->dlpi_name, "_dri.so") != nullptr ? 1 : 0;
             },
             nullptr) != 0;
}

// The inner block ends the context before the last check; the skip inside it leaves the whole
// test, not just the block.
TEST_F(ASOpenGLTest, MesaStaysLoadedOnceItsContextIsGone)
{
  {
    CEGLContext context;
    if (!context.Ready())
      GTEST_SKIP() << "no EGL display or OpenGL context could be made here";
    ASSERT_TRUE(MesaDriverLoaded()) << "the context was made without a driver named *_dri.so";
  }
  EXPECT_TRUE(MesaDriverLoaded());
}

TEST_F(ASOpenGLTest, ArrayWrappersReachOpenGLOnlyWithEnoughValues)
{
  CEGLContext context;
  if (!context.Ready())
    GTEST_SKIP() << "no EGL display or OpenGL context could be made here";

  // 9 marks a light position that no later call has replaced. The modelview matrix is still the
  // identity, so a position reads back as it was set.
  const GLfloat initial[4] = {9.0f, 9.0f, 9.0f, 9.0f};
  glLightfv(GL_LIGHT1, GL_POSITION, initial);
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  struct SCase
  {
    char const* mSnippet;
    bool mFinishes;
    GLfloat mExpected[4];
  };
  // Order matters: nothing resets the light between rows, so the refused arrays, empty and of
  // three values, must precede the ones that replace the 9s.
  const SCase cases[] = {
      {"array<GLfloat> p = {}; glLightfv(GL_LIGHT1, GL_POSITION, p);", false, {9.0f, 9.0f, 9.0f, 9.0f}},
      {"array<GLfloat> p = {1, 2, 3}; glLightfv(GL_LIGHT1, GL_POSITION, p);", false, {9.0f, 9.0f, 9.0f, 9.0f}},
      {"array<GLfloat> p = {1, 2, 3, 1}; glLightfv(GL_LIGHT1, GL_POSITION, p);", true, {1.0f, 2.0f, 3.0f, 1.0f}},
      {"array<GLint> p = {4, 5, 6, 1}; glLightiv(GL_LIGHT1, GL_POSITION, p);", true, {4.0f, 5.0f, 6.0f, 1.0f}},
  };
  for (auto const& row : cases)
  {
    mLog.Clear();
    std::unique_ptr<IASScript> script(mEngine.CreateScript(row.mSnippet, &mLog, nullptr, 0));
    ASSERT_NE(script, nullptr) << row.mSnippet << "\n" << mLog.All();
    EXPECT_EQ(script->Execute(&mLog), row.mFinishes) << row.mSnippet;
    if (!row.mFinishes)
    {
      ASSERT_EQ(mLog.Errors().size(), 1u) << mLog.All();
      EXPECT_EQ(mLog.Errors()[0].rfind("Exception: Index out of bounds", 0), 0u) << mLog.Errors()[0];
    }
    GLfloat position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetLightfv(GL_LIGHT1, GL_POSITION, position);
    for (int i = 0; i < 4; ++i)
      EXPECT_FLOAT_EQ(position[i], row.mExpected[i]) << row.mSnippet << " [" << i << "]";
  }

  // Shininess takes a single value, so an array of one is enough here where a position needs four.
  mLog.Clear();
  EXPECT_TRUE(Run("array<GLfloat> s = {32}; glMaterialfv(GL_FRONT, GL_SHININESS, s);"
                  "glEnable(GL_LIGHTING); glClearColor(0.25, 0.5, 0.75, 1.0);"))
      << mLog.All();
  GLfloat shininess = 0.0f;
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  EXPECT_FLOAT_EQ(shininess, 32.0f);
  EXPECT_EQ(glIsEnabled(GL_LIGHTING), GL_TRUE);
  GLfloat clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_FLOAT_EQ(clear[2], 0.75f);
  // OpenGL holds an error until glGetError reads it, so 0 covers the calls made since the check
  // before the table.
  EXPECT_EQ(EvalInt("int(glGetError())"), 0);
}

} // namespace
} // namespace ASOpenGLTestUnit
