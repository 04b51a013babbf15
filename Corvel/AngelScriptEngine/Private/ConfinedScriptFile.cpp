#include "Corvel/AngelScriptEngine/Private/ConfinedScriptFile.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <angelscript/scriptfile.h>

#include "Corvel/AngelScriptEngine/CASEngine.h"
#include "Corvel/AngelScriptEngine/Private/ScriptMemory.h"
#include "Corvel/AngelScriptEngine/Private/ScriptPaths.h"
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
  std::string folder;
  auto const refuse = [&](std::string const& reason) {
    const std::string text = "Cannot open file '" + path + "': " + reason;
    engine->WriteMessage(section != nullptr ? section : "", row, column, asMSGTYPE_WARNING, text.c_str());
    return -1;
  };
  if (!wrapper->ResolveScriptFilePath(path, section, resolved, &folder))
    return refuse("outside the folders of the skin's scripts");
  // Opened here beneath the folder that allows it, without waiting, and handed over only when it is a regular
  // file: the add-on opens the /proc name of this descriptor, which leads to the file checked whatever the path
  // comes to stand for. A link swapped in after the check never leads outside; a file written is no link and
  // has no other name, so no write reaches a file elsewhere.
  if (mode != "r" && mode != "w" && mode != "a")
    return -1;
  const bool reading = mode == "r";
  const int flags = reading ? O_RDONLY : O_WRONLY | O_CREAT | O_NOFOLLOW;
  const int descriptor = OpenInsideFolder(resolved, folder, flags | O_NONBLOCK | O_NOCTTY, 0666);
  if (descriptor < 0)
  {
    const int error = errno;
    if (!reading && error == ELOOP)
      return refuse("a link; not written");
    const std::string reason = BeneathRefusal(error, "the folders of the skin's scripts");
    return reason.empty() ? -1 : refuse(reason);
  }
  struct stat status;
  const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  if (!regular || (!reading && status.st_nlink > 1))
  {
    ::close(descriptor);
    return refuse(regular ? "the file has another name (a hard link); not written" : "not a regular file");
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

constexpr std::size_t kReadSliceBytes = std::size_t(256) << 10;

// Returns up to length bytes read from file (up to and including the first line feed, with toLineFeed), read in
// slices that the memory budget admits one by one, with the text read so far charged to it; the run's clock is
// read after each. A read refused or stopped leaves the file where it was and returns the empty text.
void ReturnRead(asIScriptGeneric* generic, std::size_t length, bool toLineFeed)
{
  CScriptFile* const file = static_cast<CScriptFile*>(generic->GetObject());
  const int start = file->GetPos();
  std::string text;
  bool whole = true;
  while (text.size() < length)
  {
    // Lines are read in growing slices: a short one reads little past its end.
    const std::size_t slice =
        std::min(length - text.size(), toLineFeed ? std::min(std::max<std::size_t>(text.size(), 256), kReadSliceBytes)
                                                  : kReadSliceBytes);
    const std::string read = file->ReadString(static_cast<unsigned>(slice));
    const std::size_t lineFeed = toLineFeed ? read.find('\n') : std::string::npos;
    const std::size_t used = lineFeed == std::string::npos ? read.size() : lineFeed + 1;
    if (!AppendString(text, read.data(), used) || PastRunDeadline())
    {
      whole = false;
      break;
    }
    if (used < read.size())
      file->MovePos(-static_cast<int>(read.size() - used));
    if (read.size() < slice || lineFeed != std::string::npos)
      break;
  }
  if (!whole)
  {
    file->SetPos(start);
    CreditString(text);
    text.clear();
  }
  // The copy returned is admitted with this text still charged.
  SetReturnString(generic, text);
  CreditString(text);
}

// Reads at most what is left of the file, once the memory budget admits it.
void ReadStringGeneric(asIScriptGeneric* generic)
{
  CScriptFile* const file = static_cast<CScriptFile*>(generic->GetObject());
  std::size_t length = generic->GetArgDWord(0);
  const int size = file->GetSize();
  const int position = file->GetPos();
  const std::size_t left = size > position && position >= 0 ? std::size_t(size - position) : 0;
  length = std::min(length, left);
  ReturnRead(generic, AdmitStringBytes(length) ? length : 0, false);
}

void ReadLineGeneric(asIScriptGeneric* generic)
{
  ReturnRead(generic, std::string::npos, true);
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
  engine->RegisterObjectMethod("file", "string @readString(uint)", asFUNCTION(ReadStringGeneric), asCALL_GENERIC);
  engine->RegisterObjectMethod("file", "string @readLine()", asFUNCTION(ReadLineGeneric), asCALL_GENERIC);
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
