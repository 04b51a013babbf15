#include "Corvel/AngelScriptEngine/Private/ConfinedScriptFile.h"

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <angelscript/scriptfile.h>

#include "Corvel/AngelScriptEngine/CASEngine.h"
#include "Corvel/AngelScriptEngine/Private/ScriptStringType.h"
#include "Corvel/AngelScriptEngine/ScriptStrings.h"

namespace Corvel {
namespace AngelScriptEngine {
namespace Private {

using namespace AngelScript;

namespace {

CScriptFile* CreateScriptFile()
{
  return new CScriptFile();
}

int OpenConfined(std::string const& path, std::string const& mode, CScriptFile* file)
{
  asIScriptContext* const context = asGetActiveContext();
  asIScriptEngine* const engine = context != nullptr ? context->GetEngine() : nullptr;
  CASEngine* const wrapper =
      engine != nullptr ? static_cast<CASEngine*>(engine->GetUserData(kWrapperUserData)) : nullptr;
  if (wrapper == nullptr)
    return -1;
  int column = 0;
  char const* section = nullptr;
  const int row = context->GetLineNumber(0, &column, &section);
  std::string resolved;
  if (!wrapper->ResolveScriptFilePath(path, section, resolved))
  {
    const std::string text = "Cannot open file '" + path + "': outside the folders of the skin's scripts";
    engine->WriteMessage(section != nullptr ? section : "", row, column, asMSGTYPE_WARNING, text.c_str());
    return -1;
  }
  // Opened here without waiting and handed over only when it is a regular file: the add-on opens the /proc name
  // of this descriptor, which leads to the file checked whatever the path comes to stand for.
  if (mode != "r" && mode != "w" && mode != "a")
    return -1;
  const int flags = mode == "r" ? O_RDONLY : O_WRONLY | O_CREAT;
  const int descriptor = ::open(resolved.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (descriptor < 0)
    return -1;
  struct stat status;
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
  {
    ::close(descriptor);
    const std::string text = "Cannot open file '" + path + "': not a regular file";
    engine->WriteMessage(section != nullptr ? section : "", row, column, asMSGTYPE_WARNING, text.c_str());
    return -1;
  }
  const int result = file->Open("/proc/self/fd/" + std::to_string(descriptor), mode);
  ::close(descriptor);
  return result;
}

// Called generically: the script strings are read by ReadScriptString.
void OpenConfinedGeneric(asIScriptGeneric* generic)
{
  const int result = OpenConfined(ReadScriptString(generic->GetArgAddress(0)),
                                  ReadScriptString(generic->GetArgAddress(1)),
                                  static_cast<CScriptFile*>(generic->GetObject()));
  generic->SetReturnDWord(static_cast<asDWORD>(result));
}

// Reads at most what is left of the file, once the memory budget admits it. Texts are returned through the
// generic convention: the engine's return storage for a native call need not be aligned for std::string.
void ReadStringGeneric(asIScriptGeneric* generic)
{
  CScriptFile* const file = static_cast<CScriptFile*>(generic->GetObject());
  asUINT length = generic->GetArgDWord(0);
  const int size = file->GetSize();
  const int position = file->GetPos();
  const std::size_t left = size > position && position >= 0 ? std::size_t(size - position) : 0;
  if (length > left)
    length = static_cast<asUINT>(left);
  std::string text;
  if (AdmitStringBytes(length))
    text = file->ReadString(length);
  generic->SetReturnObject(&text);
}

void ReadLineGeneric(asIScriptGeneric* generic)
{
  std::string text = static_cast<CScriptFile*>(generic->GetObject())->ReadLine();
  if (!AdmitStringBytes(text.size()))
    text.clear();
  generic->SetReturnObject(&text);
}

} // namespace

void RegisterConfinedScriptFile(asIScriptEngine* engine)
{
  engine->RegisterObjectType("file", 0, asOBJ_REF);
  engine->RegisterObjectBehaviour("file", asBEHAVE_FACTORY, "file @f()", asFUNCTION(CreateScriptFile), asCALL_CDECL);
  engine->RegisterObjectBehaviour("file", asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptFile, AddRef),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour("file", asBEHAVE_RELEASE, "void f()", asMETHOD(CScriptFile, Release),
                                  asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int open(const string &in, const string &in)",
                               asFUNCTION(OpenConfinedGeneric), asCALL_GENERIC);
  engine->RegisterObjectMethod("file", "int close()", asMETHOD(CScriptFile, Close), asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int getSize() const", asMETHOD(CScriptFile, GetSize), asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "bool isEndOfFile() const", asMETHOD(CScriptFile, IsEOF), asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "string readString(uint)", asFUNCTION(ReadStringGeneric), asCALL_GENERIC);
  engine->RegisterObjectMethod("file", "string readLine()", asFUNCTION(ReadLineGeneric), asCALL_GENERIC);
  engine->RegisterObjectMethod("file", "int64 readInt(uint)", asMETHOD(CScriptFile, ReadInt), asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "uint64 readUInt(uint)", asMETHOD(CScriptFile, ReadUInt), asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "float readFloat()", asMETHOD(CScriptFile, ReadFloat), asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "double readDouble()", asMETHOD(CScriptFile, ReadDouble), asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int writeString(const string &in)", asMETHOD(CScriptFile, WriteString),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int writeInt(int64, uint)", asMETHOD(CScriptFile, WriteInt),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int writeUInt(uint64, uint)", asMETHOD(CScriptFile, WriteUInt),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int writeFloat(float)", asMETHOD(CScriptFile, WriteFloat), asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int writeDouble(double)", asMETHOD(CScriptFile, WriteDouble),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int getPos() const", asMETHOD(CScriptFile, GetPos), asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int setPos(int)", asMETHOD(CScriptFile, SetPos), asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int movePos(int)", asMETHOD(CScriptFile, MovePos), asCALL_THISCALL);
  engine->RegisterObjectProperty("file", "bool mostSignificantByteFirst",
                                 asOFFSET(CScriptFile, mostSignificantByteFirst));
}

} // namespace Private
} // namespace AngelScriptEngine
} // namespace Corvel
