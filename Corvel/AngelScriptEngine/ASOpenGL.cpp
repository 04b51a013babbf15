/*
 * Registers OpenGL with a script engine from tables: type aliases first, because the function
 * declarations name types such as GLenum, then constants, then functions. Calls that would read a
 * pointer to several parameters go through wrappers that take a script array instead. A wrapper
 * works out from the parameter name how many values OpenGL will read, checks that the array holds
 * them, and only then passes its storage on.
 */
#include "Corvel/AngelScriptEngine/ASOpenGL.h"

#include <cstdint>

#include <GL/gl.h>
#include <angelscript/scriptarray.h>

namespace Corvel {
namespace AngelScriptEngine {

using namespace AngelScript;

namespace {

struct SConstant
{
  char const* mDeclaration;
  std::uint32_t mValue;
};

struct SFunction
{
  char const* mDeclaration;
  asSFuncPtr mFunction;
};

char const* const kTypedefs[][2] = {
    {"GLenum", "uint"},     {"GLboolean", "uint8"}, {"GLbitfield", "uint"},  {"GLbyte", "int8"},
    {"GLshort", "int16"},   {"GLint", "int"},       {"GLsizei", "int"},      {"GLubyte", "uint8"},
    {"GLushort", "uint16"}, {"GLuint", "uint"},     {"GLfloat", "float"},    {"GLclampf", "float"},
    {"GLdouble", "double"}, {"GLclampd", "double"},
};

#include "Corvel/AngelScriptEngine/Private/OpenGLTables.inc"

// The values OpenGL reads for a light or material parameter; 4 (the most any of them reads) for a name it
// does not know.
int LightValuesCount(GLenum pname)
{
  switch (pname)
  {
  case GL_SPOT_DIRECTION:
    return 3;
  case GL_SPOT_EXPONENT:
  case GL_SPOT_CUTOFF:
  case GL_CONSTANT_ATTENUATION:
  case GL_LINEAR_ATTENUATION:
  case GL_QUADRATIC_ATTENUATION:
    return 1;
  // GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR and GL_POSITION end up here as well: each takes four
  // values.
  default:
    return 4;
  }
}

int MaterialValuesCount(GLenum pname)
{
  switch (pname)
  {
  case GL_SHININESS:
    return 1;
  case GL_COLOR_INDEXES:
    return 3;
  // The default covers the four-component colours and unknown names. Asking for too many elements
  // only refuses a short array, while asking for too few would let OpenGL read past its end.
  default:
    return 4;
  }
}

// The first element of values when it holds at least count elements; otherwise null, with the script
// exception "Index out of bounds" (raised by the array itself when it is empty).
void const* Elements(CScriptArray const& values, int count)
{
  void const* const first = values.At(0);
  if (first == nullptr)
    return nullptr;
  // For GL_SPOT_DIRECTION count is 3: an array of 2 fails here, while one of 5 passes and its last
  // two elements are not read.
  if (values.GetSize() < static_cast<asUINT>(count))
  {
    // Outside a script run there is no context to raise the exception on, so only the null return
    // tells the caller.
    if (asIScriptContext* const context = asGetActiveContext())
      context->SetException("Index out of bounds");
    return nullptr;
  }
  return first;
}

void LightfvOfArray(GLenum light, GLenum pname, CScriptArray const& values)
{
  if (void const* const first = Elements(values, LightValuesCount(pname)))
    glLightfv(light, pname, static_cast<GLfloat const*>(first));
}

void LightivOfArray(GLenum light, GLenum pname, CScriptArray const& values)
{
  if (void const* const first = Elements(values, LightValuesCount(pname)))
    glLightiv(light, pname, static_cast<GLint const*>(first));
}

void MaterialfvOfArray(GLenum face, GLenum pname, CScriptArray const& values)
{
  if (void const* const first = Elements(values, MaterialValuesCount(pname)))
    glMaterialfv(face, pname, static_cast<GLfloat const*>(first));
}

void MaterialivOfArray(GLenum face, GLenum pname, CScriptArray const& values)
{
  if (void const* const first = Elements(values, MaterialValuesCount(pname)))
    glMaterialiv(face, pname, static_cast<GLint const*>(first));
}

} // namespace

void RegisterOpenGL(asIScriptEngine* engine)
{
  for (auto const& alias : kTypedefs)
    engine->RegisterTypedef(alias[0], alias[1]);
  // The engine stores a pointer to mValue, not a copy, so the table has to outlive the engine.
  for (auto const& constant : kConstants)
    engine->RegisterGlobalProperty(constant.mDeclaration, const_cast<std::uint32_t*>(&constant.mValue));
  for (auto const& function : kFunctions)
    engine->RegisterGlobalFunction(function.mDeclaration, function.mFunction, asCALL_CDECL);
  // The element type declared here is what makes the cast in the wrapper valid: the array holds
  // GLfloat, an alias of float, and the wrapper reads GLfloat.
  engine->RegisterGlobalFunction("void glLightfv(GLenum light, GLenum pname, const array<GLfloat>& ) ",
                                 asFUNCTION(LightfvOfArray), asCALL_CDECL);
  engine->RegisterGlobalFunction("void glLightiv(GLenum light, GLenum pname, const array<GLint>& ) ",
                                 asFUNCTION(LightivOfArray), asCALL_CDECL);
  engine->RegisterGlobalFunction("void glMaterialfv(GLenum light, GLenum pname, const array<GLfloat>& ) ",
                                 asFUNCTION(MaterialfvOfArray), asCALL_CDECL);
  engine->RegisterGlobalFunction("void glMaterialiv(GLenum light, GLenum pname, const array<GLint>& ) ",
                                 asFUNCTION(MaterialivOfArray), asCALL_CDECL);
}

} // namespace AngelScriptEngine
} // namespace Corvel
