#pragma once
// CSkinParser reads CVML documents (skins, sub-skins, model files) with Xerces-C's SAX2 reader and
// dispatches every element to the handler that another part of the system registered under the
// element's name. The parser itself handles the pre-processor elements: INCLUDE, INCLUDE_ONCE,
// VARIABLE, LOCAL_VARIABLE and REPEAT, element definitions (DEFINE, UNDEFINE) and templates (TEMPLATE,
// TEMPLATE_INNER_CONTENT), and the "$NAME$" substitution of defines in attribute values. Handlers see
// every element with its final attributes.
//
// Messages (errors, warnings, infos) go to the log given to the constructor; a problem never stops the
// parse, it only makes ParseFile / ParseString return false.
//
// Documents are outside input. The reader never loads external DTDs or entities (every entity resolves
// to empty text) and limits entity expansion; includes are refused when they lead back to a file being
// read or nest deeper than kMaxIncludeDepth; definition chains that lead back to themselves are refused;
// elements nested deeper than kMaxElementNesting are refused, and so is a document that expands to more
// elements than the element limit. The work of one load (the document with its includes, repeats and
// templates) is bounded as well: text added by entities, "$NAME$" output per element and in all, default
// attributes added by definitions, included files, bytes read and the reader's memory. Past any bound
// the document is refused with one message and reading stops.
//
// One parser is used by one thread at a time; several parsers may parse on several threads at once.
// During a parse the parsing thread reads and writes numbers in the C locale (the thread's locale is
// switched, never the process's).

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Corvel/AppEngine/CDefineParser.h"
#include "Corvel/AppEngine/CTemplateParser.h"
#include "Corvel/AppEngine/IParserElementHandler.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/IMessageLog.h"
#include "Corvel/Core/TDynamicVector.h"
#include "Corvel/Serialization/ISerializable.h"
#include "Corvel/System/FileSystem.h"

namespace Corvel {
namespace AppEngine {

class CSkinParserXmlHandler;
class CSkinFileGrants;

class CSkinParser : public virtual IParserElementHandler
{
public:
  typedef Core::TIArgReturnCommand<bool, Containers::IConstNamedAttributes const&> IStartHandler;
  typedef Core::TIReturnCommand<bool> IEndHandler;
  // A list of name parts for the resource lookups ("image", "_hover").
  typedef Core::TDynamicVector<char const*> CNamePartList;

  static constexpr int kMaxTemplateInstances = 128;
  static constexpr int kMaxIncludeDepth = 64;
  static constexpr int kMaxDefinitionChain = 64;
  static constexpr int kMaxElementNesting = 1000;
  static constexpr int kMaxEntityExpansions = 10000;
  // Elements one parse may start, those replayed by templates and repeats included.
  static constexpr int kDefaultElementLimit = 500000;
  // Bounds of the work of one load.
  static constexpr std::size_t kMaxEntityExpansionBytes = std::size_t(8) << 20;
  static constexpr std::size_t kMaxElementSubstitutionBytes = std::size_t(4) << 20;
  static constexpr std::size_t kMaxSubstitutionBytes = std::size_t(32) << 20;
  static constexpr std::size_t kMaxDefinitionAttributes = 1000000;
  static constexpr int kMaxIncludedFiles = 4096;
  static constexpr std::size_t kMaxBytesRead = std::size_t(64) << 20;
  static constexpr std::size_t kMaxReaderMemory = std::size_t(32) << 20;

  // Parts of a public state.
  enum EParts
  {
    kPaths = 1,
    kVariables = 2,
    kTemplates = 4,
    kDefinitions = 8,
    kAllParts = 15
  };

  // A serializable view of the parts of a parser that a later build (a sub-skin, a collection item)
  // inherits from the enclosing document. It holds no data of its own; the parser must outlive it.
  class CPublicState : public virtual Serialization::ISerializable
  {
  public:
    CPublicState(CSkinParser& parser, int parts) : mParser(parser), mParts(parts) {}
    // Writes the selected parts: "rootFilePath" and "currentFile", "defines", "templates", "variables".
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    ~CPublicState() override {}
    // Reads the selected parts into the parser; definitions and templates already there are kept.
    bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  private:
    CSkinParser& mParser;
    int mParts;
  };

  explicit CSkinParser(Core::IMessageLog* log);
  ~CSkinParser() override;
  CSkinParser(CSkinParser const&) = delete;
  CSkinParser& operator=(CSkinParser const&) = delete;

  // Parses one CVML file with its includes. A relative path is joined to the current folder.
  bool ParseFile(char const* path);
  // Parses CVML text held in memory; false for null.
  bool ParseString(char const* text);
  // The number of elements one parse may start (replayed ones included): beyond it the document is
  // refused and nothing more is dispatched.
  void SetElementLimit(int limit) { mElementLimit = limit; }
  // The name the document's first element must have; empty or null: no check.
  void SetRootElementName(char const* name);
  // Adds or replaces a define for the next parse; a null or empty name is ignored.
  void AddDefine(char const* name, char const* value);

  // The parser owns the handler; one registered under the same name is deleted. A null name deletes the
  // handler and gives false.
  bool RegisterElementStartHandler(char const* name, IStartHandler* handler);
  bool RegisterElementEndHandler(char const* name, IEndHandler* handler);
  // Deletes every handler and registers the pre-processor's handlers again.
  bool ResetElementHandlers();
  void ClearFileExistsCache();

  // A new view (owned by the caller) of the parts given by the EParts bits.
  CPublicState* CreatePublicState(int parts);

  // The folder of the top file of the parse, with its final "/".
  char const* GetCurrentFolder() const { return mCurrentFolder.GetText(); }
  char const* GetCurrentElementName() const { return mCurrentElementName.GetText(); }
  char const* GetCurrentFile() const { return mCurrentFile.GetText(); }
  // The reader's current line; 0 outside a parse.
  int GetCurrentLine() const;
  Core::IMessageLog* GetLog() const { return mLog; }
  // Every define and variable of the parse.
  Containers::IConstNamedAttributes const& GetDefines() const { return mDefines; }

  // Called by an element's start handler: the elements that follow, up to that element's end, are
  // recorded instead of dispatched. Nothing happens when a recording is running.
  void BeginContentRecording(void* owner);
  // Ends the recording: the recorded content (owned by the caller) and the token given to
  // BeginContentRecording; null and null without a recording.
  IParsedTemplate* EndContentRecording(void*& owner);

  // newText: text with the parameters of the innermost template instances, then the defines,
  // substituted; a new array freed by the caller with delete[].
  void SubstituteText(char const* text, char*& newText);

  // Resource lookups; every path returned is a new array freed by the caller (delete[]), null when
  // nothing was found or when the file lies where the skin may not read (MayRead, reported). font: the
  // system's font folders count too.
  char* GetAttributeFilePath(Containers::IConstNamedAttributes const& attributes, char const* name,
                             char const* suffix, char const* insertion);
  char* FindFileInList(Containers::IConstNamedAttributes const& attributes, CNamePartList const& baseParts,
                       bool font = false);
  char* FindDerivedFileInList(Containers::IConstNamedAttributes const& attributes, CNamePartList const& baseParts,
                              CNamePartList const& suffixParts);
  // Whether the file exists, through the parser's cache of answers.
  bool IsExistingFile(char const* path);

  // Every file a skin names is read under SkinReadRefusal (SkinFileGate.h), the skin's folders being the
  // folder of the top file of the first parse (kept by sub-skins through the public state) and the folders
  // added here, and its grants those set here. Text parsed without a file reads only in the folders added
  // here (and the product's). Before any parse nothing is checked. A refused file gets a line in the
  // report: false.
  bool MayRead(char const* path, bool font = false);
  // Opens a file the skin names by that rule, beneath the allowed folder (OpenSkinFile, SkinFileGate.h): the
  // descriptor (the caller closes it), or -1 with refused set when refused (reported), else with errno.
  // Before any parse the path is opened as given. resolved (when given): the path it was opened as.
  int OpenToRead(char const* path, bool font, bool& refused, std::string* resolved = nullptr);
  // Reads such a file whole, at most maxBytes (System::ReadRegularFile); kReadCannotOpen when refused.
  System::EReadResult ReadFile(char const* path, std::size_t maxBytes, std::string& text, bool font, bool& refused,
                               std::string* resolved = nullptr);
  // The paths the user chose in the skin's dialogs and the files the user picked in its file-select menus
  // (shared with the skin's actions; null: none).
  void SetFileGrants(std::shared_ptr<CSkinFileGrants const> grants) { mFileGrants = std::move(grants); }
  // A folder the skin may read from besides its own (a chosen sub-skin source's), kept for every later parse
  // of this parser; call it after the public state is read and before the parse.
  void AddReadFolder(char const* folder);

  bool OnStartElement(char const* name, Containers::INamedAttributes& attributes) override;
  bool OnEndElement(char const* name) override;
  // Bounded as the defines' substitution is.
  bool SubstituteParameters(Containers::IConstNamedAttributes const& parameters,
                            Containers::INamedAttributes& attributes) override;

protected:
  // The last step of the dispatch: runs the start handler registered under name, or reports the
  // element as unknown.
  virtual bool DispatchElementStart(char const* name, Containers::IConstNamedAttributes const& attributes);
  // Runs the end handler registered under name (true without one).
  virtual bool DispatchElementEnd(char const* name);

private:
  friend class CSkinParserXmlHandler;
  struct SXml;
  struct SOpenInstance
  {
    std::string mName;
    IParsedTemplateInstance* mInstance;
  };
  struct SLocalVariable
  {
    int mDepth;
    std::string mName;
  };

  void RegisterPreprocessorHandlers();
  void PrepareParse();
  void FinishParse();
  bool ParseFileInternal(char const* path);
  // Reads one document, size bytes of text, with a new reader.
  bool ReadDocument(char const* text, std::size_t size);
  void SetFileDefines();
  void AddMessage(int type, std::string const& text);
  std::string GetRelativeCurrentFile() const;
  void OnXmlStart(char const* name, Containers::INamedAttributes& attributes);
  void OnXmlMessage(int type, char const* prefix, int line, char const* message);

  bool StartElement(char const* name, Containers::INamedAttributes& attributes);
  bool StartOrdinaryElement(char const* name, Containers::INamedAttributes& attributes);
  bool EndElement(char const* name);
  bool HasStartHandler(char const* name) const;
  // False when the substitutions pass a bound (the document is then refused).
  bool SubstituteDefines(Containers::INamedAttributes& attributes);
  bool SubstituteValues(Containers::IConstNamedAttributes const& source, Containers::INamedAttributes& attributes);
  // Reports what the document exceeds, once, and stops the load.
  void Refuse(std::string const& what);
  // Text the reader delivered (attribute values and content); the share beyond the bytes read came from
  // entities.
  void CountDeliveredText(std::size_t bytes);
  // Counts one started element (or repeat iteration) against the element limit; false beyond it.
  bool CountStartedElement();
  void RemoveLocalVariables();
  void RemoveActiveInstance(IParsedTemplateInstance* instance);
  void ResetRepeatState();
  bool ReadRepeatInteger(Containers::IConstNamedAttributes const& attributes, char const* name, int& value);
  bool SetVariable(Containers::IConstNamedAttributes const& attributes, bool local);
  char* SplitSearch(Containers::IConstNamedAttributes const& attributes, std::vector<char const*> const& parts);
  // path (owned) when MayRead allows it, else null (path freed).
  char* Readable(char* path);

  // Pre-processor handlers.
  bool OnInclude(Containers::IConstNamedAttributes const& attributes);
  bool OnIncludeOnce(Containers::IConstNamedAttributes const& attributes);
  bool OnDefineStart(Containers::IConstNamedAttributes const& attributes);
  bool OnDefineEnd();
  bool OnUndefineStart(Containers::IConstNamedAttributes const& attributes);
  bool OnUndefineEnd();
  bool OnTemplateStart(Containers::IConstNamedAttributes const& attributes);
  bool OnTemplateEnd();
  bool OnVariable(Containers::IConstNamedAttributes const& attributes);
  bool OnLocalVariable(Containers::IConstNamedAttributes const& attributes);
  bool OnRepeatStart(Containers::IConstNamedAttributes const& attributes);
  bool OnRepeatEnd();

  std::unordered_map<std::string, bool> mFileExistsCache;
  std::unordered_map<std::string, std::unique_ptr<IStartHandler>> mStartHandlers;
  std::unordered_map<std::string, std::unique_ptr<IEndHandler>> mEndHandlers;
  Core::IMessageLog* mLog;
  bool mSuccess = true;
  Core::CCharString mCurrentElementName;
  bool mRootSeen = false;
  CDefineParser mDefineParser;
  CTemplateParser mTemplateParser;
  CTemplateParser mRepeatParser;
  int mRepeatCount = 0;
  int mRepeatStart = 0;
  std::string mRepeatIndexList;
  std::string mRepeatIndexName;
  bool mRecordingRepeat = false;
  std::unique_ptr<CTemplateParser> mRecorder;
  void* mRecordingOwner = nullptr;
  int mRecordingDepth = 0;
  bool mInDefinitions = false;
  bool mInUndefinitions = false;
  bool mRecordingTemplate = false;
  // Element depth of the open DEFINE or UNDEFINE element.
  int mDefinitionsDepth = 0;
  std::unique_ptr<SXml> mXml;
  Containers::CNamedAttributes mDefines;
  Core::CCharString mRootElementName;
  Core::CCharString mCurrentFile;
  Core::CCharString mCurrentFolder;
  std::set<std::string> mIncludedOnce;
  std::vector<SOpenInstance> mOpenInstances;
  std::vector<IParsedTemplateInstance*> mActiveInstances;
  std::vector<SLocalVariable> mLocalVariables;
  int mElementDepth = 0;

  // Guards against hostile documents.
  std::vector<std::string> mIncludeStack;
  std::vector<std::string> mReadFolders;  // the skin's folders (MayRead); kept across parses
  std::vector<std::string> mOwnerFolders;  // those added by AddReadFolder
  bool mConfined = false;                  // set by the first parse: from then on every read is checked
  bool mReadFoldersInherited = false;  // set by the public state: the next parse keeps them
  std::shared_ptr<CSkinFileGrants const> mFileGrants;
  bool mFontLookup = false;
  std::vector<std::string> mDefinitionChain;
  std::vector<int> mRefusedElements;
  int mNestingDepth = 0;
  bool mNestingReported = false;
  int mElementLimit = kDefaultElementLimit;
  int mStartedElements = 0;
  // Set once a bound is passed: nothing more is read or dispatched.
  bool mRefused = false;
  std::size_t mDeliveredBytes = 0;
  std::size_t mBytesRead = 0;
  std::size_t mSubstitutedBytes = 0;
  std::size_t mDefinitionAttributes = 0;
  int mIncludedFiles = 0;
};

} // namespace AppEngine
} // namespace Corvel
