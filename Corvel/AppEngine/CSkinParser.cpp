/*
 * Reads skin documents in XML and turns their elements into calls of registered start and end
 * handlers, after working through includes, definitions, templates, variables and repeats.
 * ParseFile and ParseString bracket a parse with PrepareParse and FinishParse; in between,
 * ReadDocument drives a Xerces reader whose callbacks arrive at OnStartElement and OnEndElement.
 * An element is then recorded, expanded and sent round again, or dispatched to its handler, and
 * the end side has to take the same branch as the start side did. Included documents are read from
 * inside a callback of the outer reader and share its variables, depth counters and work bounds.
 * Passing one of the bounds sets mRefused, after which the remaining elements are dropped and the
 * reader loops stop.
 */
#include "Corvel/AppEngine/CSkinParser.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>
#include <locale>
#include <locale.h>
#include <sstream>
#include <strings.h>

#include <fcntl.h>
#include <unistd.h>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/framework/XMLPScanToken.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "Corvel/AppEngine/RootPaths.h"
#include "Corvel/AppEngine/SkinFileGate.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/Math/IConstant.h"
#include "Corvel/Serialization/CNamedAttributesSerializer.h"
#include "Corvel/Serialization/CXMLNamedAttributes.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"
#include "Corvel/Serialization/XercesPlatform.h"
#include "Corvel/SkinEngine/Formula/ParseFormula.h"
#include "Corvel/System/CFilePath.h"
#include "Corvel/System/FileSystem.h"
#include "Corvel/System/PathConfinement.h"
#include "Corvel/System/UserFolders.h"
#include "Corvel/System/UserGesture.h"

namespace Corvel {
namespace AppEngine {
namespace {

// Keys under which a REPEAT body and a content recording are stored in their recorders. Take has
// to be given the same key as AddTemplate.
char const kRepeatTemplateName[] = "RepeatTemplate";
char const kRecordedContentName[] = "RecordedContent";

// UTF-16 text of the reader as UTF-8 through the given UTF-8 transcoder (or a new one when null);
// empty when it cannot be transcoded.
std::string ToUtf8(XMLCh const* text, xercesc::XMLTranscoder* utf8)
{
  if (text == nullptr)
    return std::string();
  try
  {
    if (utf8 != nullptr)
    {
      xercesc::TranscodeToStr transcoded(text, utf8);
      // Copied with its length while the transcoding result, which owns the buffer, is still
      // alive.
      return std::string(reinterpret_cast<char const*>(transcoded.str()), transcoded.length());
    }
    xercesc::TranscodeToStr transcoded(text, "UTF-8");
    return std::string(reinterpret_cast<char const*>(transcoded.str()), transcoded.length());
  }
  catch (...)
  {
    // Thrown on from a reader callback, the failure would end the whole document as an internal
    // error in ReadDocument; empty text lets the parse go on.
    return std::string();
  }
}

// A number as the text a VARIABLE stores: whole numbers of the 32-bit range as integers, anything
// else with 20 significant digits, always in the C locale.
std::string FormatVariableNumber(double value)
{
  // The range test has to come before the cast, because converting an out-of-range double to int
  // is undefined. So 3.0 becomes "3", while 0.5, 3000000000.0 and a NaN take the stream below.
  if (std::floor(value) == value && value >= static_cast<double>(INT32_MIN) && value <= static_cast<double>(INT32_MAX))
    return std::to_string(static_cast<int>(value));
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  // Seventeen significant digits already identify a double, so 20 lose nothing when the text is
  // read back. The price is visible noise: 0.1 is stored as 0.10000000000000000555.
  stream.precision(20);
  stream << value;
  return stream.str();
}

// The local applications folder and the user's documents folder of this platform.
std::string GetApplicationsFolder()
{
  return "/usr/local/";
}

std::string GetUserDocumentsFolder()
{
  const std::string home = System::GetUserHomeFolder();
  // Without a home folder the result stays empty instead of becoming a relative "Documents/" path.
  if (home.empty())
    return std::string();
  System::CFilePath folder(home.c_str());
  folder.Append("Documents/");
  return folder.GetText();
}

// Every entity, internal DTD subsets' external references included, resolves to empty text.
class CEmptyEntityResolver : public xercesc::EntityResolver
{
public:
  xercesc::InputSource* resolveEntity(XMLCh const* const, XMLCh const* const systemId) override
  {
    // The reader takes over the returned source but not the buffer (last argument false), which is
    // why the buffer is static. Length 0 is what makes the entity empty.
    static XMLByte const kEmpty[1] = {0};
    return new xercesc::MemBufInputSource(kEmpty, 0, systemId != nullptr ? systemId : u"", false);
  }
};

// The reader's memory, bounded: an allocation past the bound throws Xerces' own out-of-memory exception,
// which ends the parse.
class CBoundedMemoryManager : public xercesc::MemoryManager
{
public:
  explicit CBoundedMemoryManager(std::size_t limit) : mLimit(limit) {}

  // Exceptions get their memory elsewhere, since they may have to be built when this bound is
  // already used up and may outlive this manager.
  xercesc::MemoryManager* getExceptionMemoryManager() override { return xercesc::XMLPlatformUtils::fgMemoryManager; }

  void* allocate(XMLSize_t size) override
  {
    // mUsed never passes mLimit, so this subtraction cannot wrap, whereas mUsed + size could. With
    // a limit of 100 and 90 in use, a request for 10 passes and one for 11 throws.
    if (size > mLimit - mUsed)
    {
      // Lets ReadDocument tell a reached bound from a failed malloc, as both throw the same
      // exception.
      mExceeded = true;
      throw xercesc::OutOfMemoryException();
    }
    // deallocate gets nothing but the pointer, so the size is kept in a header in front of the
    // block. The header itself is not counted against the bound.
    void* const block = std::malloc(size + kHeader);
    if (block == nullptr)
      throw xercesc::OutOfMemoryException();
    *static_cast<std::size_t*>(block) = size;
    mUsed += size;
    return static_cast<char*>(block) + kHeader;
  }

  void deallocate(void* p) override
  {
    if (p == nullptr)
      return;
    void* const block = static_cast<char*>(p) - kHeader;
    // Takes back exactly what allocate counted, read from the header before the block is freed.
    mUsed -= *static_cast<std::size_t*>(block);
    std::free(block);
  }

  bool IsExceeded() const { return mExceeded; }

private:
  // As wide as the strictest fundamental alignment, so that the address behind the header is
  // aligned as well as the one malloc returned.
  static constexpr std::size_t kHeader = alignof(std::max_align_t);
  std::size_t mLimit;
  std::size_t mUsed = 0;
  bool mExceeded = false;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The reader side: Xerces callbacks forwarded to the parser.

class CSkinParserXmlHandler : public xercesc::DefaultHandler
{
public:
  explicit CSkinParserXmlHandler(CSkinParser& parser) : mParser(parser) {}

  void startElement(XMLCh const* const, XMLCh const* const, XMLCh const* const qname,
                    xercesc::Attributes const& attributes) override
  {
    // Names and values are transcoded to UTF-8 (never to the process's code page) with one transcoder.
    xercesc::XMLTranscoder* const utf8 = GetUtf8Transcoder();
    CXMLNamedAttributes list;
    const XMLSize_t count = attributes.getLength();
    std::size_t delivered = 0;
    for (XMLSize_t i = 0; i < count; ++i)
    {
      const std::string attributeName = ToUtf8(attributes.getQName(i), utf8);
      const std::string value = ToUtf8(attributes.getValue(i), utf8);
      // Entity references inside attribute values are expanded by now, so the sizes of the values
      // show how far entities have grown.
      delivered += value.size();
      list.SetValue(attributeName.c_str(), value.c_str());
    }
    // Counted before the element is passed on: if this refuses the document, OnStartElement
    // already drops the element.
    mParser.CountDeliveredText(delivered);
    const std::string name = ToUtf8(qname, utf8);
    mParser.OnXmlStart(name.c_str(), list);
  }

  // Text between elements is not used by the parser. Its length, here in UTF-16 units, is counted
  // to notice entities that expand too far.
  void characters(XMLCh const* const, XMLSize_t const length) override { mParser.CountDeliveredText(length); }
  void ignorableWhitespace(XMLCh const* const, XMLSize_t const length) override
  {
    mParser.CountDeliveredText(length);
  }
  // Decides which message ReadDocument gives when the reader runs into its memory bound: entity
  // expansion or plain size.
  void internalEntityDecl(XMLCh const* const, XMLCh const* const) override { mEntitiesDeclared = true; }

  bool mEntitiesDeclared = false;

  void endElement(XMLCh const* const, XMLCh const* const, XMLCh const* const qname) override
  {
    const std::string name = ToUtf8(qname, GetUtf8Transcoder());
    mParser.OnEndElement(name.c_str());
  }

  // Defined below SXml, because it needs that type to be complete.
  void setDocumentLocator(xercesc::Locator const* const locator) override;

  void error(xercesc::SAXParseException const& exception) override
  {
    Report(Core::IMessageLog::kError, "line ", exception);
  }
  // The inherited version throws the exception. This one reports it, and OnXmlMessage marks the
  // parse as failed, so that ReadDocument still returns false.
  void fatalError(xercesc::SAXParseException const& exception) override
  {
    Report(Core::IMessageLog::kError, "Fatal error line ", exception);
  }
  // Reported as a warning, which OnXmlMessage does not count as a failure.
  void warning(xercesc::SAXParseException const& exception) override
  {
    Report(Core::IMessageLog::kWarning, "", exception);
  }

private:
  xercesc::XMLTranscoder* GetUtf8Transcoder()
  {
    // Made on first use, because the handler is constructed with the parser while the transcoding
    // service exists only once Xerces is initialized in PrepareParse. If none can be made, null is
    // returned and ToUtf8 creates a transcoder for each string.
    if (!mUtf8 && xercesc::XMLPlatformUtils::fgTransService != nullptr)
    {
      xercesc::XMLTransService::Codes code = xercesc::XMLTransService::Ok;
      mUtf8.reset(xercesc::XMLPlatformUtils::fgTransService->makeNewTranscoderFor("UTF-8", code, 16 * 1024));
    }
    return mUtf8.get();
  }

  void Report(int type, char const* prefix, xercesc::SAXParseException const& exception)
  {
    const std::string message = ToUtf8(exception.getMessage(), GetUtf8Transcoder());
    mParser.OnXmlMessage(type, prefix, static_cast<int>(exception.getLineNumber()), message.c_str());
  }

  CSkinParser& mParser;
  std::unique_ptr<xercesc::XMLTranscoder> mUtf8;
};

// Reader-side state of one parser, shared by nested documents. The handler and the resolver serve
// all of its readers, while mReader and mLocator follow the document being read at the moment.
struct CSkinParser::SXml
{
  explicit SXml(CSkinParser& parser) : mHandler(parser) {}

  CSkinParserXmlHandler mHandler;
  CEmptyEntityResolver mResolver;
  // Not owned here: ReadDocument creates and deletes the reader and puts the outer one back.
  xercesc::SAX2XMLReader* mReader = nullptr;
  // Belongs to the current reader, so it must not be used after that reader is deleted. While it
  // is null, GetCurrentLine gives 0.
  xercesc::Locator const* mLocator = nullptr;
  // The thread's locale before the parse, and the C locale used during it.
  locale_t mSavedLocale = static_cast<locale_t>(0);
  // Created by the first parse and kept for later ones until the parser is destroyed.
  locale_t mCLocale = static_cast<locale_t>(0);
  // Counts PrepareParse calls not yet matched by FinishParse. Includes do not raise it, as they go
  // through ParseFileInternal; a parse that a handler starts on this parser does.
  int mParseNesting = 0;
};

void CSkinParserXmlHandler::setDocumentLocator(xercesc::Locator const* const locator)
{
  // An included document brings a locator of its own, which is why ReadDocument and
  // ParseFileInternal save the outer one and restore it.
  mParser.mXml->mLocator = locator;
}

// ---------------------------------------------------------------------------------------------------------
// Construction and handlers

CSkinParser::CSkinParser(Core::IMessageLog* log)
    : mLog(log),
      mDefineParser(log),
      mTemplateParser("TEMPLATE", "TEMPLATE_INNER_CONTENT", log),
      mRepeatParser("REPEAT", nullptr, log),
      mXml(new SXml(*this))
{
  RegisterPreprocessorHandlers();
}

CSkinParser::~CSkinParser()
{
  // FinishParse normally leaves this list empty. Entries may hold null, for which delete does
  // nothing.
  for (SOpenInstance const& entry : mOpenInstances)
    delete entry.mInstance;
  if (mXml->mCLocale != static_cast<locale_t>(0))
    freelocale(mXml->mCLocale);
}

// Several of these elements have no end handler, which DispatchElementEnd accepts. A name with a
// start handler is also reserved: StartElement rejects it as the name of a definition.
void CSkinParser::RegisterPreprocessorHandlers()
{
  typedef Core::TArgReturnCommand<CSkinParser, bool, Containers::IConstNamedAttributes const&> CStart;
  typedef Core::TReturnCommand<CSkinParser, bool> CEnd;
  RegisterElementStartHandler("INCLUDE", new CStart(this, &CSkinParser::OnInclude));
  RegisterElementStartHandler("INCLUDE_ONCE", new CStart(this, &CSkinParser::OnIncludeOnce));
  RegisterElementStartHandler("DEFINE", new CStart(this, &CSkinParser::OnDefineStart));
  RegisterElementEndHandler("DEFINE", new CEnd(this, &CSkinParser::OnDefineEnd));
  RegisterElementStartHandler("UNDEFINE", new CStart(this, &CSkinParser::OnUndefineStart));
  RegisterElementEndHandler("UNDEFINE", new CEnd(this, &CSkinParser::OnUndefineEnd));
  RegisterElementStartHandler("TEMPLATE", new CStart(this, &CSkinParser::OnTemplateStart));
  RegisterElementEndHandler("TEMPLATE", new CEnd(this, &CSkinParser::OnTemplateEnd));
  RegisterElementStartHandler("VARIABLE", new CStart(this, &CSkinParser::OnVariable));
  RegisterElementStartHandler("LOCAL_VARIABLE", new CStart(this, &CSkinParser::OnLocalVariable));
  RegisterElementStartHandler("REPEAT", new CStart(this, &CSkinParser::OnRepeatStart));
  RegisterElementEndHandler("REPEAT", new CEnd(this, &CSkinParser::OnRepeatEnd));
}

// Takes ownership of the handler in either case: it is deleted at once for a null name and
// otherwise replaces, and thereby destroys, the one registered before. A null handler leaves an
// entry that dispatch treats as an unknown tag but that still reserves the name.
bool CSkinParser::RegisterElementStartHandler(char const* name, IStartHandler* handler)
{
  if (name == nullptr)
  {
    delete handler;
    return false;
  }
  mStartHandlers[name].reset(handler);
  return true;
}

bool CSkinParser::RegisterElementEndHandler(char const* name, IEndHandler* handler)
{
  if (name == nullptr)
  {
    delete handler;
    return false;
  }
  mEndHandlers[name].reset(handler);
  return true;
}

// Must not be called from inside a handler, because clearing the maps destroys the command that is
// running. Custom handlers have to be registered again afterwards.
bool CSkinParser::ResetElementHandlers()
{
  mStartHandlers.clear();
  mEndHandlers.clear();
  RegisterPreprocessorHandlers();
  return true;
}

// Neither PrepareParse nor FinishParse empties this cache, so a file created after a failed lookup
// stays missing for this parser until this is called.
void CSkinParser::ClearFileExistsCache()
{
  mFileExistsCache.clear();
}

// An empty name turns off the root check in StartOrdinaryElement.
void CSkinParser::SetRootElementName(char const* name)
{
  mRootElementName = name;
}

// Has to be called anew for each parse, because FinishParse clears the whole table, these values
// included.
void CSkinParser::AddDefine(char const* name, char const* value)
{
  if (name == nullptr || name[0] == '\0')
    return;
  mDefines.SetValue(name, value);
}

bool CSkinParser::HasStartHandler(char const* name) const
{
  return mStartHandlers.find(name) != mStartHandlers.end();
}

// The caller owns the returned object, which refers to this parser and must not outlive it. The
// parts argument is a bit mask of the groups to save or load.
CSkinParser::CPublicState* CSkinParser::CreatePublicState(int parts)
{
  return new CPublicState(*this, parts);
}

// While a template or a repeat is replayed this is the line the reader has reached, not the line
// of the recorded element, since recording stores no line.
int CSkinParser::GetCurrentLine() const
{
  if (mXml->mLocator == nullptr)
    return 0;
  return static_cast<int>(mXml->mLocator->getLineNumber());
}

void CSkinParser::AddMessage(int type, std::string const& text)
{
  if (mLog != nullptr)
    mLog->AddMessage(type, text.c_str(), 0);
}

// Both answers are remembered, absence too, as the file searches below may probe the same
// candidates again and again.
bool CSkinParser::IsExistingFile(char const* path)
{
  if (path == nullptr || path[0] == '\0')
    return false;
  auto const found = mFileExistsCache.find(path);
  if (found != mFileExistsCache.end())
    return found->second;
  const bool exists = System::FileExists(path);
  mFileExistsCache.emplace(path, exists);
  return exists;
}

// ---------------------------------------------------------------------------------------------------------
// Parsing

void CSkinParser::PrepareParse()
{
  // Comes before everything else that touches Xerces, since readers and transcoders need its
  // platform to be set up.
  Serialization::EnsureXercesInitialized();
  ResetRepeatState();
  mRepeatParser.Reset();
  mIncludedOnce.clear();
  mIncludeStack.clear();
  mDefinitionChain.clear();
  mRefusedElements.clear();
  mNestingDepth = 0;
  mNestingReported = false;
  // The bounds of the work hold for the whole load, parses started by its handlers included.
  if (mXml->mParseNesting == 0)
  {
    // A handler that starts another parse on this parser goes on with the same counts: after 900
    // elements, the first one of the inner parse is number 901.
    mStartedElements = 0;
    mRefused = false;
    mDeliveredBytes = 0;
    mBytesRead = 0;
    mSubstitutedBytes = 0;
    mDefinitionAttributes = 0;
    mIncludedFiles = 0;
  }
  mRootSeen = false;
  mInDefinitions = false;
  mInUndefinitions = false;
  mRecordingTemplate = false;
  mElementDepth = 0;
  // The only place that sets success again; failures during the parse can only clear it.
  mSuccess = true;

  const std::string applications = GetApplicationsFolder();
  // Set for every parse because FinishParse empties the table. A value that AddDefine stored under
  // one of these names is replaced here.
  mDefines.SetValue("_SYSTEM_TYPE_", "Mac");
  mDefines.SetValue("_PROGRAM_FILES_PATH_", applications.c_str());
  mDefines.SetValue("_PROGRAM_FILES_PATH_X86_", applications.c_str());
  mDefines.SetValue("_PROGRAM_FILES_PATH_X64_", applications.c_str());
  mDefines.SetValue("_USER_DOCUMENTS_PATH_", GetUserDocumentsFolder().c_str());
  mDefines.SetValue("_PROCESSOR_ARCHITECTURE_", "x64");

  // Numbers are read and written in the C locale on this thread only; other threads keep theirs.
  if (mXml->mParseNesting++ == 0)
  {
    if (mXml->mCLocale == static_cast<locale_t>(0))
      mXml->mCLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    mXml->mSavedLocale = static_cast<locale_t>(0);
    // Keeps the thread's previous locale, which is never null here, so a non-null mSavedLocale
    // tells FinishParse that there is something to restore. As uselocale works per thread,
    // FinishParse has to run on the same thread.
    if (mXml->mCLocale != static_cast<locale_t>(0))
      mXml->mSavedLocale = uselocale(mXml->mCLocale);
  }
}

void CSkinParser::FinishParse()
{
  // From here on everything the document declared is dropped, so that definitions, templates and
  // variables do not leak into the next parse. Null entries stand for template uses with nothing
  // left to replay.
  for (SOpenInstance const& entry : mOpenInstances)
    delete entry.mInstance;
  mOpenInstances.clear();
  mActiveInstances.clear();
  mDefineParser.Clear();
  mTemplateParser.Reset();
  mRepeatParser.Reset();
  ResetRepeatState();
  mDefines.Clear();
  mIncludedOnce.clear();
  mLocalVariables.clear();
  mIncludeStack.clear();
  mDefinitionChain.clear();
  mRefusedElements.clear();
  // A recording that a broken document never ended ends with the parse.
  mRecorder.reset();
  mRecordingOwner = nullptr;
  mRecordingDepth = 0;
  mRootSeen = false;
  mInDefinitions = false;
  mInUndefinitions = false;
  mRecordingTemplate = false;
  mCurrentFolder.Clear(false);
  mElementDepth = 0;
  mNestingDepth = 0;
  // Only the outermost parse gives the thread its locale back; an inner one would otherwise leave
  // the rest of the outer parse reading numbers in the user's locale.
  if (--mXml->mParseNesting == 0 && mXml->mSavedLocale != static_cast<locale_t>(0))
  {
    uselocale(mXml->mSavedLocale);
    mXml->mSavedLocale = static_cast<locale_t>(0);
  }
}

bool CSkinParser::ParseFile(char const* path)
{
  System::CNoUserGestureScope noGesture;  // what a document load fires is no user's input
  PrepareParse();
  System::CFilePath filePath(path);
  filePath.Normalize();
  // A folder restored through CPublicState is tried first; the process's current folder below is
  // the fallback for a path that is still relative.
  if (!filePath.IsAbsolute())
    filePath.MakeAbsolute(mCurrentFolder.GetText());
  // A document opened by a relative path is taken from the process's current folder: its folder, "$_DIR_$"
  // and the paths made from them are absolute.
  std::error_code error;
  std::filesystem::path const working = std::filesystem::current_path(error);
  // The error_code form of current_path does not throw; when it fails, the path simply stays
  // relative.
  if (!filePath.IsAbsolute() && !error)
    filePath = System::CFilePath((working / filePath.GetText()).lexically_normal().string().c_str());
  char* const folder = filePath.GetParentFolder();
  // GetParentFolder returns an allocated string and Adopt takes it over, so nothing is deleted
  // here, unlike in SetFileDefines.
  mCurrentFolder.Adopt(folder);
  // Unless CPublicState supplied the list, it is built anew: the document's own folder first, then
  // those added with AddReadFolder.
  if (mIncludeStack.empty() && !mReadFoldersInherited)
  {
    mReadFolders.clear();
    if (mCurrentFolder.GetLength() > 0)
      mReadFolders.push_back(mCurrentFolder.GetText());
    mReadFolders.insert(mReadFolders.end(), mOwnerFolders.begin(), mOwnerFolders.end());
  }
  // The inherited list serves one parse; the next one builds its own again.
  mReadFoldersInherited = false;
  // From now on an empty folder list is consulted like any other. Without this flag MayRead and
  // OpenToRead skip the check when the list is empty.
  mConfined = true;
  const bool result = ParseFileInternal(filePath.GetText());
  FinishParse();
  return result;
}

bool CSkinParser::ParseString(char const* text)
{
  // Returns before PrepareParse, so the state and the locale are untouched and no FinishParse is
  // due.
  if (text == nullptr)
    return false;
  System::CNoUserGestureScope noGesture;
  PrepareParse();
  // Text without a file reads only in the folders its owner named (and the product's).
  if (mIncludeStack.empty() && !mReadFoldersInherited)
    mReadFolders = mOwnerFolders;
  mReadFoldersInherited = false;
  mConfined = true;
  // mCurrentFolder is not set on this path, so relative paths in the text depend on a folder
  // restored through CPublicState.
  const bool result = ReadDocument(text, std::strlen(text));
  FinishParse();
  return result;
}

// Called when a file is entered and again when it is left, so that $_FILE_$ and $_DIR_$ follow the
// file being read. An INCLUDE therefore does not change what they mean for the elements after it.
void CSkinParser::SetFileDefines()
{
  System::CFilePath file(mCurrentFile.GetText());
  file.ToForwardSlashes();
  mDefines.SetValue("_FILE_", file.GetText());
  char* const folder = file.GetParentFolder();
  mDefines.SetValue("_DIR_", folder);
  delete[] folder;
}

// Reads one file within the running parse, both the main document of ParseFile and included ones.
// It returns false when the file is skipped or refused, which for an include also fails the whole
// parse through StartElement.
bool CSkinParser::ParseFileInternal(char const* path)
{
  const Core::CCharString keptFile(mCurrentFile);
  xercesc::Locator const* const keptLocator = mXml->mLocator;
  System::CFilePath normalized(path);
  normalized.Normalize();
  mCurrentFile = normalized.GetText();
  SetFileDefines();

  bool result = false;
  const std::string shownPath = path != nullptr ? path : "";
  // Nothing to add in this branch, because MayRead has already logged the refusal.
  if (!MayRead(normalized.GetText()))
  {
  }
  else if (!IsExistingFile(path))
  {
    AddMessage(Core::IMessageLog::kError, shownPath + ": file does not exist");
  }
  else
  {
    // The canonical path makes a file recognizable under another spelling or through a link. If it
    // cannot be resolved, the normalized path serves as the key.
    char* const canonical = System::ResolveCanonicalPath(normalized.GetText(), nullptr);
    const std::string key = canonical != nullptr ? canonical : normalized.GetText();
    delete[] canonical;
    bool cycle = false;
    // The stack holds the files open right now. If a.xml includes b.xml and that includes a.xml,
    // the stack is a, b and the key a is found. Including the same file twice in a row is fine, as
    // it has been popped in between.
    for (std::string const& open : mIncludeStack)
      cycle = cycle || open == key;
    if (cycle)
      AddMessage(Core::IMessageLog::kError, shownPath + ": the file includes itself; include skipped");
    else if (static_cast<int>(mIncludeStack.size()) >= kMaxIncludeDepth)
      AddMessage(Core::IMessageLog::kError, shownPath + ": includes nested too deeply; include skipped");
    else if (!mRefused)
    {
      // The main document counts as well. Exactly kMaxIncludedFiles files are accepted and the
      // next one refuses the document.
      if (++mIncludedFiles > kMaxIncludedFiles)
      {
        Refuse("more than " + std::to_string(kMaxIncludedFiles) + " files are included");
      }
      else
      {
        // One read of a regular file within what is left of the bound: a FIFO or device is refused at once.
        std::string content;
        // What is left of the shared byte bound, with 0 instead of an unsigned wrap: with a bound
        // of 100 and 70 bytes read, this file may have 30. ReadDocument adds the bytes to the
        // count.
        const std::size_t left = mBytesRead < kMaxBytesRead ? kMaxBytesRead - mBytesRead : 0;
        bool refused = false;
        const System::EReadResult read = ReadFile(normalized.GetText(), left, content, false, refused);
        // OpenToRead has already logged this refusal, and the result is kReadCannotOpen as well,
        // so this test has to come before the others.
        if (refused)
        {
        }
        else if (read == System::kReadTooLarge)
          Refuse("more than " + std::to_string(kMaxBytesRead) + " bytes of documents are read");
        else if (read != System::kReadDone)
          AddMessage(Core::IMessageLog::kError, shownPath + ": " + System::ReadResultText(read));
        else
        {
          // On the stack only while the content is read. ReadDocument catches what the reader and
          // the handlers throw, so the pop is reached.
          mIncludeStack.push_back(key);
          result = ReadDocument(content.data(), content.size());
          mIncludeStack.pop_back();
        }
      }
    }
  }

  // Back to the including file, for the messages and file variables of its remaining elements.
  mCurrentFile = keptFile;
  mXml->mLocator = keptLocator;
  SetFileDefines();
  return result;
}

// Reads one document with a reader of its own, for an include from inside a callback of the outer
// reader. What the nested read changes is saved first and put back at the end. The result is false
// if anything in the whole parse has failed so far, not just in this document.
bool CSkinParser::ReadDocument(char const* text, std::size_t size)
{
  xercesc::SAX2XMLReader* const keptReader = mXml->mReader;
  xercesc::Locator const* const keptLocator = mXml->mLocator;
  const int keptNesting = mNestingDepth;
  xercesc::SAX2XMLReader* reader = nullptr;
  xercesc::SecurityManager securityManager;
  securityManager.setEntityExpansionLimit(kMaxEntityExpansions);
  // Declared outside the try block because the reader returns its memory here when it is deleted;
  // the manager has to outlive it. Each nested document gets a bound of its own.
  CBoundedMemoryManager memory(kMaxReaderMemory);
  const bool keptEntitiesDeclared = mXml->mHandler.mEntitiesDeclared;
  mXml->mHandler.mEntitiesDeclared = false;
  bool failed = false;
  // Added before reading, since CountDeliveredText measures the delivered text against this
  // number.
  mBytesRead += size;
  // ParseFileInternal has limited its read already; for the text of ParseString this is the only
  // size check.
  if (mBytesRead > kMaxBytesRead)
    Refuse("more than " + std::to_string(kMaxBytesRead) + " bytes of documents are read");
  if (!mRefused)
  try
  {
    reader = xercesc::XMLReaderFactory::createXMLReader(&memory);
    mXml->mReader = reader;
    // Documents are outside input: no validation, no external DTD, no schema loading, every entity
    // resolved to empty text, entity expansion limited.
    reader->setFeature(xercesc::XMLUni::fgSAX2CoreValidation, false);
    reader->setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
    reader->setFeature(xercesc::XMLUni::fgXercesSchema, false);
    reader->setFeature(xercesc::XMLUni::fgXercesLoadSchema, false);
    // The reader keeps just the pointer, so the local object has to live until the reader is
    // deleted.
    reader->setProperty(xercesc::XMLUni::fgXercesSecurityManager, &securityManager);
    reader->setEntityResolver(&mXml->mResolver);
    reader->setContentHandler(&mXml->mHandler);
    reader->setErrorHandler(&mXml->mHandler);
    reader->setDeclarationHandler(&mXml->mHandler);
    // Read token by token, so that a refusal stops the reader at once.
    auto const readAll = [this, reader](xercesc::InputSource const& source) {
      xercesc::XMLPScanToken token;
      // A false result means that the scan could not start, so there is no token to go on with.
      if (!reader->parseFirst(source, token))
        return;
      while (!mRefused && reader->parseNext(token))
      {
      }
      // Ends a token scan that was left before the end of the document.
      if (mRefused)
        reader->parseReset(token);
    };
    // The text is not copied, so the caller's buffer has to stay valid until the document has been
    // read.
    xercesc::MemBufInputSource source(reinterpret_cast<XMLByte const*>(text), size, u"", false);
    readAll(source);
  }
  catch (xercesc::OutOfMemoryException const&)
  {
    // Three causes share this exception: malloc failed, or the bound was reached with or without
    // entities declared in the document.
    if (!memory.IsExceeded())
      AddMessage(Core::IMessageLog::kError, "Out of memory");
    else if (mXml->mHandler.mEntitiesDeclared)
      Refuse("entities expand to more than " + std::to_string(kMaxEntityExpansionBytes) + " bytes");
    else
      Refuse("the XML reader needs more than " + std::to_string(kMaxReaderMemory) + " bytes");
    failed = true;
  }
  catch (...)
  {
    // Exceptions thrown by element handlers end up here too, so that the callers still reach
    // FinishParse.
    AddMessage(Core::IMessageLog::kError, "Internal error");
    failed = true;
  }
  // Done after the try block so that it happens on all paths; the pointer is still null if the
  // creation failed.
  delete reader;
  failed = failed || mRefused;
  mXml->mHandler.mEntitiesDeclared = keptEntitiesDeclared;
  mXml->mReader = keptReader;
  mXml->mLocator = keptLocator;
  // A document that ended early leaves elements open: they close with it.
  mNestingDepth = keptNesting;
  // The end tags of these elements will not come any more. Left in the list, a depth of 5 would
  // swallow the end of a later, valid element at depth 5.
  while (!mRefusedElements.empty() && mRefusedElements.back() > mNestingDepth)
    mRefusedElements.pop_back();
  if (failed)
    mSuccess = false;
  return mSuccess && !failed;
}

std::string CSkinParser::GetRelativeCurrentFile() const
{
  System::CFilePath file(mCurrentFile.GetText());
  if (mCurrentFolder.GetLength() > 0)
  {
    const int length = mCurrentFolder.GetLength();
    // Cuts the folder off to keep messages short: with the folder "/skins/", the file
    // "/skins/a/b.xml" is shown as "a/b.xml". The comparison ignores case; a file elsewhere keeps
    // its full path.
    if (file.GetLength() >= length && strncasecmp(file.GetText(), mCurrentFolder.GetText(), length) == 0)
      return std::string(file.GetText() + length);
  }
  return file.GetText();
}

void CSkinParser::OnXmlMessage(int type, char const* prefix, int line, char const* message)
{
  std::string text = prefix;
  text += std::to_string(line);
  text += ": ";
  text += message;
  text += " (";
  text += GetRelativeCurrentFile();
  text += ")";
  AddMessage(type, text);
  if (type == Core::IMessageLog::kError)
    mSuccess = false;
}

void CSkinParser::OnXmlStart(char const* name, Containers::INamedAttributes& attributes)
{
  // Set for elements that come from the reader. Base types of definitions pass through
  // StartElement instead and leave it alone, so it keeps the tag as written in the document.
  mCurrentElementName = name;
  OnStartElement(name, attributes);
}

// ---------------------------------------------------------------------------------------------------------
// Dispatch

void CSkinParser::Refuse(std::string const& what)
{
  // Comes before the early return because a nested PrepareParse sets mSuccess to true again while
  // mRefused stays set. The message is logged once per load.
  mSuccess = false;
  if (mRefused)
    return;
  mRefused = true;
  AddMessage(Core::IMessageLog::kError,
             "Line " + std::to_string(GetCurrentLine()) + ": " + what + "; the document is refused");
}

void CSkinParser::CountDeliveredText(std::size_t bytes)
{
  mDeliveredBytes += bytes;
  // Text that stands in the document itself is roughly covered by the bytes read, so the allowance
  // on top is in effect what entities may add. With 1,000 bytes read, up to 1,000 plus the
  // allowance passes.
  if (mDeliveredBytes > mBytesRead + kMaxEntityExpansionBytes)
    Refuse("entities expand to more than " + std::to_string(kMaxEntityExpansionBytes) + " bytes");
}

bool CSkinParser::CountStartedElement()
{
  if (mRefused)
    return false;
  // With a limit of 3 the third element passes and the fourth refuses the document. OnRepeatEnd
  // calls this for its iterations too.
  if (++mStartedElements <= mElementLimit)
    return true;
  mRefused = true;
  AddMessage(Core::IMessageLog::kError, "Line " + std::to_string(GetCurrentLine()) +
                                            ": the document expands to more than " + std::to_string(mElementLimit) +
                                            " elements and is refused");
  mSuccess = false;
  return false;
}

bool CSkinParser::OnStartElement(char const* name, Containers::INamedAttributes& attributes)
{
  if (mRefused || !CountStartedElement())
    return false;
  // Raised even for an element refused here, because its end tag arrives as well and OnEndElement
  // lowers the depth again.
  if (++mNestingDepth > kMaxElementNesting)
  {
    // Reported once per parse; otherwise each further element at this depth would add a message.
    if (!mNestingReported)
    {
      mNestingReported = true;
      AddMessage(Core::IMessageLog::kError, "Line " + std::to_string(GetCurrentLine()) +
                                                ": elements nested more than " +
                                                std::to_string(kMaxElementNesting) + " levels deep are refused");
    }
    mSuccess = false;
    return false;
  }
  return StartElement(name, attributes);
}

bool CSkinParser::StartElement(char const* name, Containers::INamedAttributes& attributes)
{
  bool result = true;
  // The order of these modes matters. Inside a REPEAT everything is recorded, TEMPLATE and DEFINE
  // included, and takes effect when the body is replayed. A REPEAT inside a TEMPLATE is recorded
  // in turn, because its handler does not run and mRecordingRepeat stays false.
  if (mRecordingRepeat)
  {
    mRepeatParser.RecordStart(name, attributes);
  }
  else if (mInDefinitions)
  {
    // Counted so that EndElement can tell the end of a definition from the end of the DEFINE
    // element itself.
    ++mElementDepth;
    // Definitions are looked up before handlers, so one with the name of a handled element would
    // hide that handler.
    if (HasStartHandler(name))
    {
      AddMessage(Core::IMessageLog::kError,
                 std::string(name) +
                     ": you cannot redefine reserved elements. Please choose another name for your definition");
      result = false;
    }
    else if (SubstituteDefines(attributes))
    {
      // Known variables have been replaced by now, so the definition keeps the values they had at
      // this point, even if a variable changes later.
      mDefineParser.Define(name, attributes);
    }
    else
    {
      result = false;
    }
  }
  else if (mRecordingTemplate)
  {
    // Attributes are recorded as written, with their variables still in place.
    mTemplateParser.RecordStart(name, attributes);
  }
  else if (mInUndefinitions)
  {
    ++mElementDepth;
    mDefineParser.Undefine(name);
  }
  else
  {
    result = StartOrdinaryElement(name, attributes);
  }
  // One failed element fails the parse for good, although the elements after it are still
  // processed.
  mSuccess = mSuccess && result;
  return result;
}

// The steps have a fixed order: root check, definition, variables, template, recording, handler.
// Definitions are resolved first, so a base type may itself be a template, and recorded content is
// already free of both. EndElement has to undo exactly the step that was taken here.
bool CSkinParser::StartOrdinaryElement(char const* name, Containers::INamedAttributes& attributes)
{
  // Root check.
  if (mRootElementName.GetLength() > 0)
  {
    if (!mRootSeen)
    {
      // Set once per parse, not per file. The outermost element of an included document therefore
      // meets the other branch and must not carry the root name.
      mRootSeen = true;
      if (mRootElementName != name)
      {
        AddMessage(Core::IMessageLog::kError,
                   std::string("Invalid file: root element must be '") + mRootElementName.GetText() + "'");
        // The element never reached a handler and did not raise mElementDepth, so its end tag has
        // to be dropped. OnEndElement recognizes it by this depth.
        mRefusedElements.push_back(mNestingDepth);
        return false;
      }
    }
    else if (mRootElementName == name)
    {
      AddMessage(Core::IMessageLog::kError,
                 std::string("Invalid file: '") + mRootElementName.GetText() + "' is reserved for root element");
      mRefusedElements.push_back(mNestingDepth);
      return false;
    }
  }

  // Defined element: dispatched as its base type with the definition's defaults.
  char const* const definedBase = mDefineParser.GetBaseType(name);
  if (definedBase != nullptr)
  {
    const std::string baseType = definedBase;
    // With A defined as B and B as A, the start of A puts A on the chain; B then has the base type
    // A, which is found there. The message shows A -> B -> A. A definition based on itself is
    // caught by the name comparison below.
    bool circular = static_cast<int>(mDefinitionChain.size()) >= kMaxDefinitionChain;
    for (std::string const& link : mDefinitionChain)
      circular = circular || link == baseType;
    circular = circular || baseType == name;
    if (circular)
    {
      std::string chain;
      for (std::string const& link : mDefinitionChain)
        chain += link + " -> ";
      chain += std::string(name) + " -> " + baseType;
      AddMessage(Core::IMessageLog::kError,
                 std::string(mDefinitionChain.empty() ? name : mDefinitionChain.front().c_str()) +
                     ": element definitions lead back to themselves (" + chain + "); element skipped");
      mRefusedElements.push_back(mNestingDepth);
      return false;
    }
    // Summed over all uses in the load and checked before expanding, so that a long chain or many
    // uses cannot multiply the attributes without end.
    mDefinitionAttributes += static_cast<std::size_t>(mDefineParser.GetAttributeCount(name));
    if (mDefinitionAttributes > kMaxDefinitionAttributes)
    {
      Refuse("element definitions produce more than " + std::to_string(kMaxDefinitionAttributes) + " attributes");
      // No entry in mRefusedElements is needed, because OnEndElement ignores all ends once the
      // document is refused.
      return false;
    }
    mDefineParser.ExpandElement(name, attributes);
    mDefinitionChain.push_back(name);
    // Goes through StartElement rather than OnStartElement: the base type is still the same
    // element, with one end tag, and must not count again towards the element and nesting limits.
    const bool result = StartElement(baseType.c_str(), attributes);
    mDefinitionChain.pop_back();
    return result;
  }

  // Runs at the end of the definition chain, so variables are replaced once, in the element's own
  // attributes and the merged defaults together.
  if (!SubstituteDefines(attributes))
    return false;

  // Template use.
  CTemplateRootNode* const usedTemplate = mTemplateParser.GetTemplates().FindRoot(name);
  if (usedTemplate != nullptr)
  {
    if (usedTemplate->GetInstanceCount() >= kMaxTemplateInstances)
    {
      AddMessage(Core::IMessageLog::kWarning, std::string("Recursion detected: '") + name +
                                                  " has been recursively instantiated more than 128 times.");
      // The end tag of this use still comes. The null entry gives EndElement something to pop;
      // without it, the end would close the enclosing instance of the same template.
      mOpenInstances.push_back(SOpenInstance{name, nullptr});
      return false;
    }
    // One level deeper during the replay, so that local variables set directly in the template end
    // with it.
    ++mElementDepth;
    IParsedTemplateInstance* instance = usedTemplate->Instantiate(attributes, *this);
    // The null marks where a template's scope begins. SubstituteText looks back no further than
    // this, so the parameters of an enclosing template stay invisible inside this one.
    mActiveInstances.push_back(nullptr);
    mActiveInstances.push_back(instance);
    // True means that nothing is left to replay and the instance can go. Otherwise it stays open
    // while the children of the element are handled, and EndElement calls Continue again for the
    // rest.
    if (instance->Continue())
    {
      RemoveActiveInstance(instance);
      delete instance;
      instance = nullptr;
    }
    --mElementDepth;
    // Has to follow the decrement, because it drops the variables that lie deeper than
    // mElementDepth.
    RemoveLocalVariables();
    // Pushed even when the instance is already gone, so that the end tag finds its entry.
    mOpenInstances.push_back(SOpenInstance{name, instance});
    return true;
  }

  if (mRecorder)
  {
    // Counts the recorded elements still open. At 0 the next end belongs to the element that began
    // the recording and has to reach its handler.
    ++mRecordingDepth;
    mRecorder->RecordStart(name, attributes);
    return true;
  }

  // Raised before the handler runs, so a handler sees the depth of its own element. OnDefineStart
  // and SetVariable rely on that.
  ++mElementDepth;
  return DispatchElementStart(name, attributes);
}

bool CSkinParser::DispatchElementStart(char const* name, Containers::IConstNamedAttributes const& attributes)
{
  auto const found = mStartHandlers.find(name);
  if (found == mStartHandlers.end() || !found->second)
  {
    // An unknown tag is no failure, and its children are still processed.
    AddMessage(Core::IMessageLog::kInformation, std::string("Skipping '") + name + "': unknown tag");
    return true;
  }
  return found->second->Execute(attributes);
}

// Having no end handler is normal, for instance for INCLUDE and VARIABLE, and counts as success.
bool CSkinParser::DispatchElementEnd(char const* name)
{
  auto const found = mEndHandlers.find(name);
  if (found == mEndHandlers.end() || !found->second)
    return true;
  return found->second->Execute();
}

bool CSkinParser::OnEndElement(char const* name)
{
  if (mRefused)
    return true;
  // The depth of the element that ends here, the same number that OnStartElement gave it.
  const int depth = mNestingDepth--;
  // The start of this element was refused for its nesting and changed nothing but the depth.
  if (depth > kMaxElementNesting)
    return true;
  // An element refused at depth 4 is matched by the end that arrives at depth 4; ends of its
  // children at depth 5 do not match and are processed.
  if (!mRefusedElements.empty() && mRefusedElements.back() == depth)
  {
    mRefusedElements.pop_back();
    return true;
  }
  return EndElement(name);
}

bool CSkinParser::EndElement(char const* name)
{
  bool result = true;
  const std::string elementName = name != nullptr ? name : "";
  // Ends inside the body are recorded, but the end of the REPEAT itself has to fall through to
  // OnRepeatEnd. It is told apart by no recorded element being open, or by being a REPEAT end with
  // no inner REPEAT open.
  if (mRecordingRepeat && mRepeatParser.GetOpenNodesCount() > 1 &&
      !(elementName == "REPEAT" && mRepeatParser.GetNesting() == 0))
  {
    mRepeatParser.RecordEnd(name);
    return true;
  }
  // The same distinction for TEMPLATE, whose own end has to reach OnTemplateEnd.
  if (mRecordingTemplate && mTemplateParser.GetOpenNodesCount() != 1 &&
      (elementName != "TEMPLATE" || mTemplateParser.GetNesting() > 0))
  {
    mTemplateParser.RecordEnd(name);
    return true;
  }
  // Between DEFINE tags a name may already be defined, but there it is being defined again, not
  // used, so its end must not be led to the base type.
  char const* const definedBase =
      (mInDefinitions || mInUndefinitions) ? nullptr : mDefineParser.GetBaseType(name);
  if (definedBase != nullptr)
  {
    // A circular chain was refused at the start; its end is dropped the same way.
    const std::string baseType = definedBase;
    bool circular = static_cast<int>(mDefinitionChain.size()) >= kMaxDefinitionChain || baseType == elementName;
    for (std::string const& link : mDefinitionChain)
      circular = circular || link == baseType;
    if (!circular)
    {
      mDefinitionChain.push_back(elementName);
      // Walks down to the base type as the start did, so that the end handler of the base type
      // runs and the depth is lowered once.
      EndElement(baseType.c_str());
      mDefinitionChain.pop_back();
    }
    return true;
  }
  // Template uses close in the reverse order of opening, so the last entry is the one for this end
  // if the names agree.
  if (mTemplateParser.GetTemplates().FindRoot(name) != nullptr && !mOpenInstances.empty() &&
      mOpenInstances.back().mName == elementName)
  {
    IParsedTemplateInstance* const instance = mOpenInstances.back().mInstance;
    // Popped before Continue, because the replay may open and close further template uses on the
    // same list.
    mOpenInstances.pop_back();
    if (instance != nullptr)
    {
      // Replays what was still pending when the start tag was handled, now that the children are
      // done.
      instance->Continue();
      RemoveActiveInstance(instance);
      delete instance;
    }
    return true;
  }
  // At depth 0 the end belongs to the owner of the recording and goes on to its end handler.
  if (mRecorder && mRecordingDepth >= 1)
  {
    --mRecordingDepth;
    mRecorder->RecordEnd(name);
    return true;
  }
  // Inside DEFINE and UNDEFINE the elements are definitions, whose starts never reached a handler: only
  // the DEFINE or UNDEFINE element's own end does.
  const bool definitionElement = (mInDefinitions || mInUndefinitions) && mElementDepth != mDefinitionsDepth;
  // Example: a DEFINE at depth 3 stores 3. A definition inside raises the depth to 4, so its end
  // is not dispatched and brings it back to 3; then the end of DEFINE matches and reaches
  // OnDefineEnd.
  if (!definitionElement)
    result = DispatchElementEnd(name);
  // Lowered after the end handler has run, so that the handler can still use the local variables
  // of its element.
  --mElementDepth;
  RemoveLocalVariables();
  mSuccess = mSuccess && result;
  return result;
}

bool CSkinParser::SubstituteDefines(Containers::INamedAttributes& attributes)
{
  return SubstituteValues(mDefines, attributes);
}

// Shares the size bounds with SubstituteDefines, so template parameters and variables draw on the
// same total.
bool CSkinParser::SubstituteParameters(Containers::IConstNamedAttributes const& parameters,
                                       Containers::INamedAttributes& attributes)
{
  return !mRefused && SubstituteValues(parameters, attributes);
}

bool CSkinParser::SubstituteValues(Containers::IConstNamedAttributes const& source,
                                   Containers::INamedAttributes& attributes)
{
  // Since results are collected first, a refusal in the middle leaves the attributes as they were.
  std::vector<std::pair<Core::CCharString, Core::CCharString>> changed;
  std::size_t elementBytes = 0;
  {
    std::unique_ptr<Containers::IConstValueIterator<char const*>> names(attributes.CreateNamesIterator());
    std::unique_ptr<Containers::IConstValueIterator<char const*>> values(attributes.CreateValuesIterator());
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    {
      char const* const value = values->GetValue();
      // Most of the cost is avoided here: a value without a '$' can hold no variable.
      if (value == nullptr || std::strchr(value, '$') == nullptr)
        continue;
      Core::CCharString text(value);
      if (!Containers::ReplaceAttributeVariables(source, text, '$'))
        continue;
      const std::size_t length = static_cast<std::size_t>(text.GetLength());
      // Counts the whole resulting text, not just the inserted part. The first bound covers this
      // element, the second the whole load, so values that keep doubling through variables are
      // stopped by either.
      elementBytes += length;
      mSubstitutedBytes += length;
      if (elementBytes > kMaxElementSubstitutionBytes)
      {
        Refuse("substitutions in one element produce more than " + std::to_string(kMaxElementSubstitutionBytes) +
               " bytes");
        return false;
      }
      if (mSubstitutedBytes > kMaxSubstitutionBytes)
      {
        Refuse("substitutions produce more than " + std::to_string(kMaxSubstitutionBytes) + " bytes");
        return false;
      }
      changed.emplace_back(Core::CCharString(names->GetValue()), std::move(text));
    }
  }
  // Stored after the walk: the attributes must not change while their iterators are in use.
  for (auto const& pair : changed)
    attributes.SetValue(pair.first.GetText(), pair.second.GetText());
  return true;
}

void CSkinParser::RemoveLocalVariables()
{
  // Variables are added as the depth grows, so the deepest are at the end and the loop may stop at
  // the first one that stays.
  while (!mLocalVariables.empty() && mLocalVariables.back().mDepth > mElementDepth)
  {
    mDefines.RemoveValue(mLocalVariables.back().mName.c_str());
    mLocalVariables.pop_back();
  }
}

void CSkinParser::RemoveActiveInstance(IParsedTemplateInstance* instance)
{
  // Searched from the end, where the innermost and most recently added instance lies.
  for (std::size_t i = mActiveInstances.size(); i > 0; --i)
  {
    if (mActiveInstances[i - 1] != instance)
      continue;
    std::size_t first = i - 1;
    // A template instance sits above its scope marker; a repeat iteration has none.
    if (first > 0 && mActiveInstances[first - 1] == nullptr)
      --first;
    // With the list null, T, R, removing the iteration R erases just R, as T stands before it.
    // Removing the template T afterwards erases the null and T together.
    mActiveInstances.erase(mActiveInstances.begin() + static_cast<std::ptrdiff_t>(first),
                           mActiveInstances.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void CSkinParser::SubstituteText(char const* text, char*& newText)
{
  Core::CCharString result(text);
  std::size_t first = mActiveInstances.size();
  // Finds the start of the innermost template scope; without a marker the whole list counts.
  while (first > 0 && mActiveInstances[first - 1] != nullptr)
    --first;
  for (std::size_t i = first; i < mActiveInstances.size(); ++i)
  {
    char* substituted = nullptr;
    mActiveInstances[i]->Substitute(result.GetText(), substituted);
    result.Adopt(substituted);
  }
  // Variables come last: a parameter wins over a variable of the same name, and variables that a
  // parameter's value brings in are still replaced.
  Containers::ReplaceAttributeVariables(mDefines, result, '$');
  // A new string that the caller has to free.
  newText = result.Duplicate();
}

// ---------------------------------------------------------------------------------------------------------
// Content recording

void CSkinParser::BeginContentRecording(void* owner)
{
  // One recording at a time: a request during another is ignored and the first owner keeps it.
  if (mRecorder)
    return;
  mRecorder.reset(new CTemplateParser(nullptr, nullptr, nullptr));
  Containers::CNamedAttributes noAttributes;
  mRecorder->AddTemplate(kRecordedContentName, noAttributes);
  mRecordingOwner = owner;
  // The element of the owner is already open and not counted, so that its end is not recorded.
  mRecordingDepth = 0;
}

IParsedTemplate* CSkinParser::EndContentRecording(void*& owner)
{
  owner = nullptr;
  if (!mRecorder)
    return nullptr;
  mRecorder->EndTemplate();
  // Taken out before the recorder is destroyed, which would otherwise take the template with it.
  // The caller owns the result.
  IParsedTemplate* const recorded = mRecorder->GetTemplatesMap().Take(kRecordedContentName);
  mRecorder.reset();
  owner = mRecordingOwner;
  mRecordingOwner = nullptr;
  mRecordingDepth = 0;
  return recorded;
}

// ---------------------------------------------------------------------------------------------------------
// Pre-processor handlers

bool CSkinParser::OnInclude(Containers::IConstNamedAttributes const& attributes)
{
  // Relative paths start at mCurrentFolder, the folder of the document given to ParseFile, not at
  // that of the including file. For the latter a document can write $_DIR_$.
  char* const path = Containers::GetPathAttribute(attributes, "file", mCurrentFolder.GetText());
  const std::string file = path != nullptr ? path : "";
  delete[] path;
  return ParseFileInternal(file.c_str());
}

bool CSkinParser::OnIncludeOnce(Containers::IConstNamedAttributes const& attributes)
{
  char* const path = Containers::GetPathAttribute(attributes, "file", mCurrentFolder.GetText());
  const std::string file = path != nullptr ? path : "";
  delete[] path;
  // Remembered before reading, so a file that includes itself once ends quietly and a failed one
  // is not tried again. Files read through INCLUDE are not in this set.
  if (!mIncludedOnce.insert(file).second)
    return true;
  return ParseFileInternal(file.c_str());
}

bool CSkinParser::OnDefineStart(Containers::IConstNamedAttributes const&)
{
  mInDefinitions = true;
  // The handler runs at the depth of the DEFINE element itself, which EndElement compares with to
  // find its end.
  mDefinitionsDepth = mElementDepth;
  return true;
}

bool CSkinParser::OnDefineEnd()
{
  mInDefinitions = false;
  return true;
}

bool CSkinParser::OnUndefineStart(Containers::IConstNamedAttributes const&)
{
  mInUndefinitions = true;
  mDefinitionsDepth = mElementDepth;
  return true;
}

bool CSkinParser::OnUndefineEnd()
{
  mInUndefinitions = false;
  return true;
}

bool CSkinParser::OnTemplateStart(Containers::IConstNamedAttributes const& attributes)
{
  // Set even if BeginTemplate fails, so that the content is recorded rather than dispatched as
  // ordinary elements.
  mRecordingTemplate = true;
  return mTemplateParser.BeginTemplate(attributes);
}

bool CSkinParser::OnTemplateEnd()
{
  if (mRecordingTemplate)
    mTemplateParser.EndTemplate();
  mRecordingTemplate = false;
  return true;
}

bool CSkinParser::SetVariable(Containers::IConstNamedAttributes const& attributes, bool local)
{
  char const* const id = attributes.GetValue("id");
  if (id == nullptr || id[0] == '\0')
  {
    AddMessage(Core::IMessageLog::kError, "mandatory id for VARIABLE attribute empty or missing");
    return false;
  }
  // Looked up before the value is stored, as it decides both the warning and whether the variable
  // may become local.
  const bool existed = mDefines.GetValue(id) != nullptr;
  if (existed && !Containers::AttributeEquals(attributes, "override", "true"))
    AddMessage(Core::IMessageLog::kWarning,
               std::string(id) + " variable already in use. New definition will overwrite previous one.");
  char const* const formula = attributes.GetValue("formula");
  if (formula != nullptr)
  {
    // A formula takes precedence over a "value" attribute. If it is invalid, an earlier value of
    // the variable stays as it was.
    std::unique_ptr<Math::IConstant> constant(Math::ParseConstantFormula(formula));
    if (!constant)
    {
      AddMessage(Core::IMessageLog::kError, std::string(id) + ":'" + formula + "' is an invalid formula.");
      return false;
    }
    mDefines.SetValue(id, FormatVariableNumber(constant->GetValue()).c_str());
  }
  else
  {
    mDefines.SetValue(id, attributes.GetValue("value"));
  }
  // In a PANEL at depth 2 the handler runs at depth 3 and stores 2. The variable survives its own
  // end, since 2 is not above 2, and goes when the PANEL closes and the depth falls to 1. One that
  // existed before is not registered, because removing it would take the outer variable away.
  if (local && !existed)
    mLocalVariables.push_back(SLocalVariable{mElementDepth - 1, id});
  return true;
}

bool CSkinParser::OnVariable(Containers::IConstNamedAttributes const& attributes)
{
  return SetVariable(attributes, false);
}

bool CSkinParser::OnLocalVariable(Containers::IConstNamedAttributes const& attributes)
{
  return SetVariable(attributes, true);
}

void CSkinParser::ResetRepeatState()
{
  mRepeatCount = 0;
  mRepeatStart = 0;
  mRepeatIndexList.clear();
  mRepeatIndexName.clear();
  mRecordingRepeat = false;
}

bool CSkinParser::ReadRepeatInteger(Containers::IConstNamedAttributes const& attributes, char const* name, int& value)
{
  value = 0;
  char const* const text = attributes.GetValue(name);
  // A missing or empty attribute is valid and means 0.
  if (text == nullptr || text[0] == '\0')
    return true;
  char* end = nullptr;
  errno = 0;
  const long integer = std::strtol(text, &end, 10);
  // Only a text that is a number from start to end is taken here; anything else, such as one with
  // trailing characters, is tried as a formula.
  if (end != text && *end == '\0')
  {
    // Values outside the int range are clamped: "3000000000" becomes 2147483647.
    value = integer > INT32_MAX ? INT32_MAX : integer < INT32_MIN ? INT32_MIN : static_cast<int>(integer);
    return true;
  }
  std::unique_ptr<Math::IConstant> constant(Math::ParseConstantFormula(text));
  if (!constant)
  {
    AddMessage(Core::IMessageLog::kError,
               "Line " + std::to_string(GetCurrentLine()) + ":'" + text + "' is an invalid formula.");
    return false;
  }
  // Cuts towards zero: 2.9 gives 2 and -2.9 gives -2. The limits are compared before the cast
  // below, because converting a NaN or an out-of-range double to int is undefined.
  const double number = std::trunc(constant->GetValue());
  if (std::isnan(number))
    value = 0;
  else
    value = number >= static_cast<double>(INT32_MAX)   ? INT32_MAX
            : number <= static_cast<double>(INT32_MIN) ? INT32_MIN
                                                       : static_cast<int>(number);
  return true;
}

bool CSkinParser::OnRepeatStart(Containers::IConstNamedAttributes const& attributes)
{
  int count = 0;
  int start = 0;
  const bool countValid = ReadRepeatInteger(attributes, "count", count);
  const bool startValid = ReadRepeatInteger(attributes, "start", start);
  char const* const indexList = attributes.GetValue("index_list");
  mRepeatIndexList = indexList != nullptr ? indexList : "";
  if (indexList != nullptr && attributes.GetValue("count") != nullptr)
    AddMessage(Core::IMessageLog::kWarning, "REPEAT: index_list attribute overrides count attribute");
  // Set even if a number was invalid, so that the body is still recorded instead of being
  // dispatched once as ordinary elements. The false result fails the parse.
  mRecordingRepeat = true;
  Containers::CNamedAttributes noAttributes;
  mRepeatParser.AddTemplate(kRepeatTemplateName, noAttributes);
  char const* const indexName = attributes.GetValue("index_name");
  mRepeatIndexName = indexName != nullptr ? indexName : "index";
  mRepeatCount = count;
  mRepeatStart = start;
  return countValid && startValid;
}

bool CSkinParser::OnRepeatEnd()
{
  if (!mRecordingRepeat)
    return true;
  mRepeatParser.EndTemplate();
  // Switched off before the replay, or the replayed elements would be recorded again.
  mRecordingRepeat = false;
  std::unique_ptr<IParsedTemplate> body(mRepeatParser.GetTemplatesMap().Take(kRepeatTemplateName));
  const int count = mRepeatCount;
  // Wider than int because start + i may pass its range: with a start of 2147483647 the second
  // iteration gets 2147483648.
  const long long start = mRepeatStart;
  const std::string indexList = mRepeatIndexList;
  const std::string indexName = mRepeatIndexName;
  // All values are in locals now. The body may contain another REPEAT, whose replay uses this
  // recorder and these members for itself.
  mRepeatParser.Reset();
  ResetRepeatState();
  if (!body)
    return true;

  // Every iteration counts against the element limit, also one of an empty body.
  auto runIteration = [&](std::string const& value) {
    if (!CountStartedElement())
      return;
    // Gives the iteration a level of its own, so that its local variables are gone before the next
    // one starts.
    ++mElementDepth;
    Containers::CNamedAttributes parameters;
    parameters.SetValue(indexName.c_str(), value.c_str());
    std::unique_ptr<IParsedTemplateInstance> instance(body->Instantiate(parameters, *this));
    // Pushed without a scope marker, so that the parameters of the enclosing template and of outer
    // repeats stay visible in the body.
    mActiveInstances.push_back(instance.get());
    // One call is enough, since the repeat parser is constructed without an inner content element
    // at which a replay could pause.
    instance->Continue();
    // Taken off the list before the instance is destroyed, so that no dangling pointer stays
    // behind.
    RemoveActiveInstance(instance.get());
    instance.reset();
    --mElementDepth;
    RemoveLocalVariables();
  };
  if (indexList.empty())
  {
    // A start of 5 and a count of 3 give the index values 5, 6 and 7. A count of 0 or less runs
    // nothing.
    for (int i = 0; i < count && !mRefused; ++i)
      runIteration(std::to_string(start + i));
  }
  else
  {
    std::size_t begin = 0;
    while (!mRefused)
    {
      // Empty parts count: "a;;b" runs with "a", an empty text and "b", and a trailing separator
      // adds one more empty run.
      const std::size_t separator = indexList.find(';', begin);
      runIteration(indexList.substr(begin, separator == std::string::npos ? std::string::npos : separator - begin));
      if (separator == std::string::npos)
        break;
      begin = separator + 1;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------------------
// Resource lookup

char* CSkinParser::GetAttributeFilePath(Containers::IConstNamedAttributes const& attributes, char const* name,
                                        char const* suffix, char const* insertion)
{
  if (name == nullptr)
    return nullptr;
  std::string attributeName = name;
  if (suffix != nullptr)
    attributeName += suffix;
  // Example: with the name "image", the suffix "_hover" and the insertion "_h", the attribute
  // image_hover is used if present. Otherwise image="a.png" gives "a_h.png". Whether the file
  // exists is not tested here.
  char* const path = Containers::GetPathAttribute(attributes, attributeName.c_str(), mCurrentFolder.GetText());
  if (path != nullptr)
    return Readable(path);
  if (insertion == nullptr)
    return nullptr;
  char* const basePath = Containers::GetPathAttribute(attributes, name, mCurrentFolder.GetText());
  if (basePath == nullptr)
    return nullptr;
  System::CFilePath derived(basePath);
  delete[] basePath;
  derived.InsertBeforeExtension(insertion);
  return Readable(derived.Detach());
}

// Takes over the path and hands it back, or frees it and returns null when it may not be read.
// Callers can therefore return the result directly.
char* CSkinParser::Readable(char* path)
{
  if (path != nullptr && !MayRead(path, mFontLookup))
  {
    delete[] path;
    return nullptr;
  }
  return path;
}

void CSkinParser::AddReadFolder(char const* folder)
{
  if (folder == nullptr || folder[0] == '\0')
    return;
  if (std::find(mOwnerFolders.begin(), mOwnerFolders.end(), folder) == mOwnerFolders.end())
    mOwnerFolders.push_back(folder);
  // Added to the current list too, so that it takes effect during a running parse. The owner's
  // list carries it over to later ones, for which mReadFolders is built anew.
  mReadFolders.push_back(folder);
}

bool CSkinParser::MayRead(char const* path, bool font)
{
  // Before the first parse, and with no folder named, there is no restriction to apply.
  if (path == nullptr || (!mConfined && mReadFolders.empty()))
    return true;
  std::string const refusal = SkinReadRefusal(mReadFolders, mFileGrants.get(), path, font);
  if (refusal.empty())
    return true;
  // Logged here, so callers that get false need no message of their own.
  AddMessage(Core::IMessageLog::kError, refusal);
  return false;
}

int CSkinParser::OpenToRead(char const* path, bool font, bool& refused, std::string* resolved)
{
  // Tells the two kinds of failure apart: true means that access was denied and is already logged;
  // false with a negative result is an ordinary failure to open, which the caller has to report.
  refused = false;
  if (path == nullptr)
  {
    errno = ENOENT;
    return -1;
  }
  if (!mConfined && mReadFolders.empty())
  {
    if (resolved != nullptr)
      *resolved = path;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, O_NOCTTY keeps a terminal
    // from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of started
    // programs.
    return ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  }
  std::string refusal;
  int const file = OpenSkinFile(mReadFolders, mFileGrants.get(), path, refusal, font, resolved);
  if (file < 0 && !refusal.empty())
  {
    refused = true;
    AddMessage(Core::IMessageLog::kError, refusal);
  }
  return file;
}

System::EReadResult CSkinParser::ReadFile(char const* path, std::size_t maxBytes, std::string& text, bool font,
                                          bool& refused, std::string* resolved)
{
  text.clear();
  int const file = OpenToRead(path, font, refused, resolved);
  // Covers a refusal as well, so callers have to look at the refused flag before they report this
  // result.
  if (file < 0)
    return System::kReadCannotOpen;
  System::EReadResult const result = System::ReadRegularFile(file, maxBytes, text);
  ::close(file);
  return result;
}

char* CSkinParser::SplitSearch(Containers::IConstNamedAttributes const& attributes,
                               std::vector<char const*> const& parts)
{
  const std::size_t z = parts.size();
  // For the parts image, _hover and _big it tries image_hover_big as it stands, then image_hover
  // with "_big" put into the file name, then image with "_hover_big". So image="a.png" leads to
  // "a_hover_big.png". The first candidate that exists wins.
  for (std::size_t k = z; k >= 1; --k)
  {
    std::string attributeName;
    for (std::size_t i = 0; i < k; ++i)
      attributeName += parts[i] != nullptr ? parts[i] : "";
    std::string insertion;
    for (std::size_t i = k; i < z; ++i)
      insertion += parts[i] != nullptr ? parts[i] : "";
    char* const path = Containers::GetPathAttribute(attributes, attributeName.c_str(), mCurrentFolder.GetText());
    if (path == nullptr)
      continue;
    System::CFilePath candidate(path);
    delete[] path;
    if (!insertion.empty())
      candidate.InsertBeforeExtension(insertion.c_str());
    if (IsExistingFile(candidate.GetText()))
      return Readable(candidate.Detach());
  }
  return nullptr;
}

char* CSkinParser::FindFileInList(Containers::IConstNamedAttributes const& attributes, CNamePartList const& baseParts,
                                  bool font)
{
  // Sets the font flag that Readable passes to MayRead and restores the previous value on each way
  // out of the function.
  struct SFontLookup
  {
    bool& mFlag;
    bool mKept;
    SFontLookup(bool& flag, bool font) : mFlag(flag), mKept(flag) { mFlag = font; }
    ~SFontLookup() { mFlag = mKept; }
  } const lookup(mFontLookup, font);
  const int n = baseParts.GetSize();
  if (n <= 0)
    return nullptr;
  std::string joined;
  for (int i = 0; i < n; ++i)
    joined += baseParts[i] != nullptr ? baseParts[i] : "";
  char* const direct = Containers::GetPathAttribute(attributes, joined.c_str(), mCurrentFolder.GetText());
  // A path given under the full name is returned without testing that the file exists, so a wrong
  // one is not silently replaced by a fallback.
  if (direct != nullptr)
    return Readable(direct);
  // Drops name parts from the end: for a, b, c it searches with a b c, then a b, then a.
  for (int m = n; m >= 1; --m)
  {
    std::vector<char const*> parts(baseParts.GetData(), baseParts.GetData() + m);
    char* const found = SplitSearch(attributes, parts);
    if (found != nullptr)
      return found;
  }
  return nullptr;
}

char* CSkinParser::FindDerivedFileInList(Containers::IConstNamedAttributes const& attributes,
                                         CNamePartList const& baseParts, CNamePartList const& suffixParts)
{
  const int n = baseParts.GetSize();
  const int s = suffixParts.GetSize();
  if (n <= 0)
    return nullptr;
  std::string joined;
  for (int i = 0; i < n; ++i)
    joined += baseParts[i] != nullptr ? baseParts[i] : "";
  for (int i = 0; i < s; ++i)
    joined += suffixParts[i] != nullptr ? suffixParts[i] : "";
  char* const direct = Containers::GetPathAttribute(attributes, joined.c_str(), mCurrentFolder.GetText());
  if (direct != nullptr)
    return Readable(direct);
  // Shortens the base from its end and, for each length, the suffix from its front. Base A B with
  // suffix X Y is searched as A B X Y, A B Y, A X Y and A Y. With an empty suffix only the direct
  // lookup above takes place.
  for (int m = n; m >= 1; --m)
  {
    for (int j = 0; j < s; ++j)
    {
      std::vector<char const*> parts(baseParts.GetData(), baseParts.GetData() + m);
      parts.insert(parts.end(), suffixParts.GetData() + j, suffixParts.GetData() + s);
      char* const found = SplitSearch(attributes, parts);
      if (found != nullptr)
        return found;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Public state

bool CSkinParser::CPublicState::Serialize(Serialization::IWriteDataStream& stream) const
{
  bool result = true;
  if ((mParts & kPaths) != 0)
  {
    // The call stands before "&& result", so the remaining parts are written even after one has
    // failed.
    result = stream.WriteString("rootFilePath", mParser.mCurrentFolder.GetText()) && result;
    result = stream.WriteString("currentFile", mParser.mCurrentFile.GetText()) && result;
    std::string folders;
    // One folder per line, the form that DeSerialize splits again.
    for (std::string const& folder : mParser.mReadFolders)
      folders += folder + "\n";
    result = stream.WriteString("readFolders", folders.c_str()) && result;
  }
  if ((mParts & kDefinitions) != 0)
    result = stream.WriteObject("defines", mParser.mDefineParser) && result;
  if ((mParts & kTemplates) != 0)
    result = stream.WriteObject("templates", mParser.mTemplateParser.GetTemplatesMap()) && result;
  if ((mParts & kVariables) != 0)
  {
    Serialization::CNamedAttributesSerializer variables(mParser.mDefines);
    result = stream.WriteObject("variables", variables) && result;
  }
  return result;
}

// Meant to run before ParseFile or ParseString: PrepareParse leaves restored definitions,
// templates and variables in place, and FinishParse drops them, so they serve one parse.
bool CSkinParser::CPublicState::DeSerialize(Serialization::IReadDataStream const& stream)
{
  bool result = true;
  if ((mParts & kPaths) != 0)
  {
    char* text = nullptr;
    if (stream.ReadString("rootFilePath", text))
    {
      mParser.mCurrentFolder.SetText(text, false);
      delete[] text;
    }
    else
      result = false;
    text = nullptr;
    if (stream.ReadString("currentFile", text))
    {
      mParser.mCurrentFile.SetText(text, false);
      delete[] text;
    }
    else
      result = false;
    text = nullptr;
    // A missing list is not an error, unlike the two paths above, and leaves the folders
    // unchanged.
    if (stream.ReadString("readFolders", text))
    {
      mParser.mReadFolders.clear();
      // Keeps the next parse from replacing this list with one of its own.
      mParser.mReadFoldersInherited = true;
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);)
        if (!line.empty())
          mParser.mReadFolders.push_back(line);
      delete[] text;
    }
  }
  if ((mParts & kDefinitions) != 0)
    result = stream.ReadObject("defines", mParser.mDefineParser) && result;
  if ((mParts & kTemplates) != 0)
    result = stream.ReadObject("templates", mParser.mTemplateParser.GetTemplatesMap()) && result;
  if ((mParts & kVariables) != 0)
  {
    Serialization::CNamedAttributesDeSerializer variables(mParser.mDefines);
    result = stream.ReadObject("variables", variables) && result;
  }
  // An incremental stream may lack some of the parts, so missing ones do not count as a failure
  // there.
  return result || stream.IsIncremental();
}

} // namespace AppEngine
} // namespace Corvel
