// Documents written to break the reader: each must be refused with a message, without a crash, a hang
// or a leak of local files.

#include <algorithm>
#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/RootPaths.h"
#include "SkinParserTestSupport.h"
#include "Support/ThreadTime.h"

namespace Corvel {
namespace AppEngine {
namespace {

using Testing::CTempFolder;
using Testing::CTracingParser;
using Testing::HasMessageContaining;
using Testing::MessagesOfType;

// The test framework builds a new fixture for each test, so the log, the trace and the parser's
// settings start fresh. Within one test they add up until cleared.
class SkinParserHostileTest : public ::testing::Test
{
protected:
  CoreUtilities::CMemMessageLog mLog;
  // Holds the address of mLog, which must therefore stay declared before it.
  CTracingParser mParser{&mLog};
  CTempFolder mFolder;

  // Matches part of an entry, so "E" is also found in "/E" or in an entry that carries attributes.
  bool TraceContains(std::string const& part) const
  {
    for (std::string const& entry : mParser.mTrace)
    {
      if (entry.find(part) != std::string::npos)
        return true;
    }
    return false;
  }
};

TEST_F(SkinParserHostileTest, FileIncludingItselfIsSkipped)
{
  const std::string self = mFolder.Write("self.xml", "<R><A/><INCLUDE file=\"self.xml\"/></R>");
  // Skipping the include still makes the whole parse report failure, although the rest of the file
  // is dispatched.
  EXPECT_FALSE(mParser.ParseFile(self.c_str()));
  EXPECT_TRUE(HasMessageContaining(mLog, "self.xml: the file includes itself; include skipped"));
  // The file is being read when it includes itself: nothing is read again.
  const std::vector<std::string> expected = {"R", "A", "/A", "/R"};
  EXPECT_EQ(expected, mParser.mTrace);
}

TEST_F(SkinParserHostileTest, FilesIncludingEachOtherAreSkipped)
{
  // The two files name each other in different ways, one through $_DIR_$ and one through './', so
  // the cycle a, b, a is only found if both spellings lead to the same file.
  mFolder.Write("b.xml", "<B><INCLUDE file=\"$_DIR_$a.xml\"/></B>");
  const std::string a = mFolder.Write("a.xml", "<A><INCLUDE file=\"./b.xml\"/></A>");
  EXPECT_FALSE(mParser.ParseFile(a.c_str()));
  EXPECT_EQ(1u, MessagesOfType(mLog, Core::IMessageLog::kError).size());
  EXPECT_TRUE(HasMessageContaining(mLog, "a.xml: the file includes itself; include skipped"));
}

// Devices and folders would never end or cannot be read as documents.
TEST_F(SkinParserHostileTest, IncludesOfOtherThanRegularFilesAreRefused)
{
  // Both folders are allowed for reading, so the refusals below come from the kind of file and not
  // from where it lies.
  mParser.AddReadFolder("/dev");
  mParser.AddReadFolder("/tmp");
  EXPECT_FALSE(mParser.ParseString("<R><INCLUDE file=\"/dev/zero\"/><INCLUDE file=\"/tmp\"/><E/></R>"));
  const std::vector<std::string> expected = {"/dev/zero: not a regular file", "/tmp: not a regular file"};
  EXPECT_EQ(expected, MessagesOfType(mLog, Core::IMessageLog::kError));
  // The element after the refused includes is still dispatched.
  EXPECT_TRUE(TraceContains("E"));
}

// Text parsed without a file reads only in the folders its owner names and the product's data folders.
TEST_F(SkinParserHostileTest, TextWithoutAFileReadsOnlyWhereItsOwnerSays)
{
  CTempFolder named;
  CTempFolder product;
  struct SRow
  {
    char const* mName;
    CTempFolder* mFolder;
    bool mRead;
  } const rows[] = {{"a folder nobody named", &mFolder, false},
                    {"the folder the owner named", &named, true},
                    {"a product data folder", &product, true}};
  // Not tied to a parser, so the setting outlasts this test's objects and is cleared at the end.
  // The checks in the loop are EXPECTs, which do not leave the function before that.
  SetProductDataFolders({product.GetPath()});
  for (SRow const& row : rows)
  {
    std::string const included = row.mFolder->Write("inc.xml", "<I/>");
    // A log and a parser for each row, so that a message or element from an earlier row is not
    // found again.
    CoreUtilities::CMemMessageLog log;
    CTracingParser parser(&log);
    parser.AddReadFolder(named.GetPath().c_str());
    parser.ParseString(("<R><INCLUDE file=\"" + included + "\"/></R>").c_str());
    EXPECT_EQ(row.mRead, std::find(parser.mTrace.begin(), parser.mTrace.end(), "I") != parser.mTrace.end())
        << row.mName;
    EXPECT_EQ(!row.mRead, HasMessageContaining(log, "inc.xml: lies outside the skin's folders; not read")) << row.mName;
  }
  SetProductDataFolders({});
}

TEST_F(SkinParserHostileTest, DeeplyNestedElementsAreRefused)
{
  // 10000 levels, ten times what is allowed. Every element is closed, so depth is the only thing
  // wrong with the text.
  std::string text;
  for (int i = 0; i < 10000; ++i)
    text += "<E>";
  for (int i = 0; i < 10000; ++i)
    text += "</E>";
  EXPECT_FALSE(mParser.ParseString(text.c_str()));
  // One message for the document, not one for each level beyond the limit.
  EXPECT_EQ(1u, MessagesOfType(mLog, Core::IMessageLog::kError).size());
  EXPECT_TRUE(HasMessageContaining(mLog, "elements nested more than 1000 levels deep are refused"));
  // The levels within the limit were dispatched, each leaving a start and an end entry, so they
  // are closed again after the refusal.
  EXPECT_EQ(2u * CSkinParser::kMaxElementNesting, mParser.mTrace.size());
}

TEST_F(SkinParserHostileTest, EntityExpansionBombIsRefused)
{
  std::string text = "<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY l0 \"lol\">";
  // Each entity is ten times the one before: l1 holds 10 copies of "lol" and l9 holds 10^9, about
  // 3 billion characters from a text of well under a thousand.
  for (int i = 1; i <= 9; ++i)
  {
    const std::string previous = "&l" + std::to_string(i - 1) + ";";
    std::string value;
    for (int j = 0; j < 10; ++j)
      value += previous;
    text += "<!ENTITY l" + std::to_string(i) + " \"" + value + "\">";
  }
  text += "]><R><E v=\"&l9;\"/>&l9;</R>";
  EXPECT_FALSE(mParser.ParseString(text.c_str()));
  EXPECT_TRUE(HasMessageContaining(mLog, "Fatal error line 1: ")) << mLog.GetMessages()[0].mText.GetText();
  EXPECT_TRUE(HasMessageContaining(mLog, "expansion")) << mLog.GetMessages()[0].mText.GetText();
}

TEST_F(SkinParserHostileTest, ExternalEntitiesNeverReadLocalFiles)
{
  // The content is itself an element, so a reader that took it into the document would leave LEAK
  // in the trace.
  const std::string secret = mFolder.Write("secret.txt", "<LEAK secret=\"TOPSECRET\"/>");
  // In element content, where a reader that resolves the entity reads the file as part of the document.
  const std::string content = "<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY x SYSTEM \"file://" + secret +
                              "\">]><R>&x;<E/></R>";
  mParser.ParseString(content.c_str());
  EXPECT_FALSE(TraceContains("LEAK"));
  EXPECT_FALSE(HasMessageContaining(mLog, "TOPSECRET"));
  // The document goes on after the unresolved entity.
  EXPECT_TRUE(TraceContains("E"));

  // The same parser and log serve the next document; without clearing, the checks would also see
  // what this one left.
  mLog.Clear();
  mParser.mTrace.clear();
  // Here a parameter entity pulls the file into the document type's declarations instead of the
  // content.
  const std::string parameter = "<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY % p SYSTEM \"file://" + secret +
                                "\"> %p;]><R><E/></R>";
  mParser.ParseString(parameter.c_str());
  EXPECT_FALSE(TraceContains("LEAK"));
  EXPECT_FALSE(HasMessageContaining(mLog, "TOPSECRET"));

  mLog.Clear();
  // Now the file is named as the external part of the document type. It holds an element and no
  // declarations, so reading it as such would be an error, and the success expected here also
  // speaks against it being loaded.
  const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE R SYSTEM \"file://" + secret + "\"><R><E/></R>";
  EXPECT_TRUE(mParser.ParseString(external.c_str()));
  EXPECT_FALSE(TraceContains("LEAK"));
}

TEST_F(SkinParserHostileTest, SchemaLocationsAreNotLoaded)
{
  // The text is no schema, so loading it would bring an error or a warning; a log without either
  // shows that the location was left alone.
  const std::string schema = mFolder.Write("secret.xsd", "TOPSECRET, not a schema");
  const std::string document = "<R xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                               "xsi:noNamespaceSchemaLocation=\"file://" + schema + "\"><E/></R>";
  EXPECT_TRUE(mParser.ParseString(document.c_str()));
  EXPECT_TRUE(MessagesOfType(mLog, Core::IMessageLog::kError).empty());
  EXPECT_TRUE(MessagesOfType(mLog, Core::IMessageLog::kWarning).empty());
}

TEST_F(SkinParserHostileTest, BrokenBytesAreRefused)
{
  // Text that ends inside a tag, bytes that are not valid UTF-8 in a value and in a name, no text
  // at all, and a lone bracket.
  const char* const documents[] = {
      "<R><E a=\"1\"><F",
      "<R><E a=\"\xff\xfe\xc3\"/></R>",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R\xc3\x28/>",
      "",
      "<",
  };
  for (const char* document : documents)
  {
    // Each document has to produce an error of its own.
    mLog.Clear();
    EXPECT_FALSE(mParser.ParseString(document)) << document;
    EXPECT_FALSE(MessagesOfType(mLog, Core::IMessageLog::kError).empty()) << document;
  }
  // The same kind of cut-off text, this time read from a file and ending inside an attribute
  // value.
  const std::string truncated = mFolder.Write("truncated.xml", "<R><E a=\"1\"/><F b=\"");
  EXPECT_FALSE(mParser.ParseFile(truncated.c_str()));
}

// Elements left open by a broken included file close with it: the including file's elements that
// follow are dispatched whole.
TEST_F(SkinParserHostileTest, BrokenIncludeLeavesNoOpenElements)
{
  mFolder.Write("broken.xml", "<R><X>");
  const std::string top = mFolder.Write("top.xml", "<R><INCLUDE file=\"broken.xml\"/><E/></R>");
  mParser.SetRootElementName("R");
  EXPECT_FALSE(mParser.ParseFile(top.c_str()));
  EXPECT_TRUE(HasMessageContaining(mLog, "Invalid file: 'R' is reserved for root element"));
  // X has a start entry but no end entry, since its file stops before closing it. E and the
  // closing R of the including file must still follow in order.
  const std::vector<std::string> expected = {"R", "X", "E", "/E", "/R"};
  EXPECT_EQ(expected, mParser.mTrace);
}

TEST_F(SkinParserHostileTest, RepeatedTemplateRecursionThroughTwoTemplatesEnds)
{
  // P expands to Q and Q to P again, so the expansion has no natural end. Reaching the next line
  // is part of the test.
  EXPECT_FALSE(mParser.ParseString("<R><TEMPLATE id=\"P\"><Q/></TEMPLATE><TEMPLATE id=\"Q\"><P/></TEMPLATE><P/></R>"));
  EXPECT_FALSE(MessagesOfType(mLog, Core::IMessageLog::kWarning).empty());
}

TEST_F(SkinParserHostileTest, ExpansionBeyondTheElementLimitIsRefused)
{
  mParser.SetElementLimit(5000);
  // Three nested repeats of 1000 would give 10^9 elements.
  EXPECT_FALSE(mParser.ParseString("<R><REPEAT count=\"1000\"><REPEAT count=\"1000\" index_name=\"j\">"
                                   "<REPEAT count=\"1000\" index_name=\"k\"><E/></REPEAT></REPEAT></REPEAT></R>"));
  EXPECT_EQ(std::vector<std::string>{"Line 1: the document expands to more than 5000 elements and is refused"},
            MessagesOfType(mLog, Core::IMessageLog::kError));
  // The refusal comes while expanding, so elements made before the limit was reached have already
  // been dispatched.
  EXPECT_GT(mParser.mTrace.size(), 4000u);
  mLog.Clear();
  // The body is empty, so a limit that counted only the elements produced inside it would not stop
  // these two billion rounds.
  EXPECT_FALSE(mParser.ParseString("<R><REPEAT count=\"2000000000\"></REPEAT></R>"));
  EXPECT_EQ(1u, MessagesOfType(mLog, Core::IMessageLog::kError).size());
  // The limit holds per parse.
  mLog.Clear();
  EXPECT_TRUE(mParser.ParseString("<R><E/></R>"));
}

// Documents of a few hundred KB that once took tens of seconds and gigabytes: each is refused quickly with
// one message naming what it exceeds. Unbounded, each took from 7 s to minutes in a Release build; the
// bound on the time is generous, more so in sanitizer builds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kSecondsAllowed = 30.0;
#else
constexpr double kSecondsAllowed = 2.0;
#endif

// One document of the bounded work test, with the message it must end in.
struct SBoundedWorkCase
{
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  char const* name;
  // A function and not a finished text, so that a document is built only when its test runs and
  // can put files into that test's folder.
  std::string (*make)(CTempFolder& folder);
  // A part of the error text that leaves out the limit's value.
  char const* message;
};

// Found by the test framework through the argument's namespace, so it must stay beside the struct.
// Without it a failing case would be shown as raw bytes.
void PrintTo(SBoundedWorkCase const& row, std::ostream* out)
{
  *out << row.name;
}

std::string Repeat(std::string const& part, int count)
{
  std::string text;
  // Reserves the final size at once. The count must not be negative, as the cast would turn it
  // into a huge size.
  text.reserve(part.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    text += part;
  return text;
}

// Defines v as 2^doublings copies of "x".
std::string DoublingVariables(int doublings)
{
  // v0 is "x", v1 is "$v0$$v0$" and so "xx", v2 has 4 characters and v19 has 2^19 = 524288. The
  // definitions stay short and must come in this order, since each uses the one before.
  std::string text = "<VARIABLE id=\"v0\" value=\"x\"/>";
  for (int i = 1; i <= doublings; ++i)
  {
    const std::string previous = "$v" + std::to_string(i - 1) + "$";
    text += "<VARIABLE id=\"v" + std::to_string(i) + "\" value=\"" + previous + previous + "\"/>";
  }
  return text + "<VARIABLE id=\"v\" value=\"$v" + std::to_string(doublings) + "$\"/>";
}

std::string EntityInOneAttribute(CTempFolder&)
{
  // 2000 references to an entity of 100000 characters make 200 million characters in a single
  // value.
  return "<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY e \"" + std::string(100000, 'e') + "\">]><R><E a=\"" +
         Repeat("&e;", 2000) + "\"/></R>";
}

// Each element expands to only 200000 characters, once in the attribute and once in the content,
// but 2000 of them reach 400 million. The sum over the document has to be bounded.
std::string EntityInManyElements(CTempFolder&)
{
  return "<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY e \"" + std::string(100000, 'e') + "\">]><R>" +
         Repeat("<E a=\"&e;\">&e;</E>", 2000) + "</R>";
}

std::string SubstitutionsInOneElement(CTempFolder&)
{
  // 1500 attributes of 524288 characters each come to about 786 million in one element. Their
  // names are numbered because an element may not repeat an attribute.
  std::string text = "<R>" + DoublingVariables(19) + "<E";
  for (int i = 0; i < 1500; ++i)
    text += " a" + std::to_string(i) + "=\"$v$\"";
  return text + "/></R>";
}

std::string TemplateParametersInOneElement(CTempFolder&)
{
  // The same amount, but it arises when the template is expanded: T gets the long text once as p,
  // and its body uses p 1500 times.
  std::string text = "<R>" + DoublingVariables(19) + "<TEMPLATE id=\"T\"><E";
  for (int i = 0; i < 1500; ++i)
    text += " a" + std::to_string(i) + "=\"$p$\"";
  return text + "/></TEMPLATE><T p=\"$v$\"/></R>";
}

std::string OneSubstitutionRepeated(CTempFolder&)
{
  // One value of 524288 characters for each element, 400000 times, is about 210 billion in total.
  // No single element stands out, so this case expects the message about the whole document and
  // not the one about a single element.
  return "<R>" + DoublingVariables(19) + "<REPEAT count=\"400000\"><E a=\"$v$\"/></REPEAT></R>";
}

std::string LongDefinitionChainUsedOften(CTempFolder&)
{
  // D0 carries 2000 attributes and D1 to D63 each build on the one before, so every use of D63
  // inherits them through 64 definitions. 20000 uses give 40 million attributes even if each is
  // copied only once.
  std::string text = "<R><DEFINE><D0 base_type=\"E\"";
  for (int i = 0; i < 2000; ++i)
    text += " a" + std::to_string(i) + "=\"1\"";
  text += "/>";
  for (int i = 1; i < 64; ++i)
    text += "<D" + std::to_string(i) + " base_type=\"D" + std::to_string(i - 1) + "\"/>";
  return text + "</DEFINE>" + Repeat("<D63/>", 20000) + "</R>";
}

std::string IncludesDoublingAtEachLevel(CTempFolder& folder)
{
  // Each file includes the next one twice and f29 ends the chain, so f29 would be read 2^29 times,
  // about 537 million. There is no cycle, so the check for files that include themselves does not
  // help here.
  for (int i = 0; i < 30; ++i)
  {
    const std::string next = folder.GetPath() + "/f" + std::to_string(i + 1) + ".xml";
    folder.Write("f" + std::to_string(i) + ".xml", i + 1 < 30 ? "<R><INCLUDE file=\"" + next +
                                                                   "\"/><INCLUDE file=\"" + next + "\"/></R>"
                                                             : std::string("<R><E/></R>"));
  }
  return "<R><INCLUDE file=\"" + folder.GetPath() + "/f0.xml\"/></R>";
}

class SkinParserBoundedWorkTest : public ::testing::TestWithParam<SBoundedWorkCase>
{
};

TEST_P(SkinParserBoundedWorkTest, HostileDocumentIsRefusedQuickly)
{
  SBoundedWorkCase const& row = GetParam();
  CTempFolder folder;
  // Built before the clock starts, so that only the parsing is timed.
  const std::string document = row.make(folder);
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(&log);
  // The document is parsed as text without a file, so the folder must be allowed or the include
  // case would fail for the wrong reason.
  parser.AddReadFolder(folder.GetPath().c_str());
  const double start = CorvelTest::ThreadCPUSeconds();
  EXPECT_FALSE(parser.ParseString(document.c_str()));
  const double seconds = CorvelTest::ThreadCPUSeconds() - start;
  EXPECT_LT(seconds, kSecondsAllowed);
  const std::vector<std::string> errors = MessagesOfType(log, Core::IMessageLog::kError);
  // Exactly one error may carry the message; a limit reported again for each further element would
  // fail. The first error is shown on failure, with a fallback as front() needs a non-empty list.
  EXPECT_EQ(1, std::count_if(errors.begin(), errors.end(), [&](std::string const& text) {
              return text.find(row.message) != std::string::npos;
            })) << (errors.empty() ? std::string("no error") : errors.front());
}

// The function at the end names each case after its row, where the default would be a number.
INSTANTIATE_TEST_SUITE_P(
    Documents, SkinParserBoundedWorkTest,
    ::testing::Values(
        SBoundedWorkCase{"EntityInOneAttribute", EntityInOneAttribute, "entities expand to more than"},
        SBoundedWorkCase{"EntityInManyElements", EntityInManyElements, "entities expand to more than"},
        SBoundedWorkCase{"SubstitutionsInOneElement", SubstitutionsInOneElement,
                         "substitutions in one element produce more than"},
        SBoundedWorkCase{"TemplateParametersInOneElement", TemplateParametersInOneElement,
                         "substitutions in one element produce more than"},
        SBoundedWorkCase{"OneSubstitutionRepeated", OneSubstitutionRepeated,
                         "substitutions produce more than"},
        SBoundedWorkCase{"LongDefinitionChainUsedOften", LongDefinitionChainUsedOften,
                         "element definitions produce more than"},
        SBoundedWorkCase{"IncludesDoublingAtEachLevel", IncludesDoublingAtEachLevel, "files are included"}),
    [](::testing::TestParamInfo<SBoundedWorkCase> const& info) { return std::string(info.param.name); });

// Two threads (the editor's and the model thread) parse at once: neither may disturb the other's Xerces
// platform or number locale.
TEST(SkinParserThreadsTest, ParsersOnTwoThreadsDoNotInterfere)
{
  // Shared by both threads, hence atomic. The threads only count failures, and the check itself is
  // made on the test's own thread.
  std::atomic<int> failures(0);
  auto work = [&failures]() {
    // A parser is built and destroyed in each round, so that one thread's set-up and clean-up
    // overlap with the other's parsing.
    for (int i = 0; i < 60; ++i)
    {
      CoreUtilities::CMemMessageLog log;
      CTracingParser parser(&log);
      const bool result = parser.ParseString("<R><VARIABLE id=\"v\" formula=\"1/4\"/><REPEAT count=\"3\">"
                                             "<E v=\"$v$\" i=\"$index$\"/></REPEAT></R>");
      // Eight entries are the start and end of R and of three E elements. Entry 1 is the first E,
      // with index 0 and 1/4 written as 0.25; a number locale with a decimal comma would show
      // here. The size is tested first, so the index is valid.
      if (!result || parser.mTrace.size() != 8 || parser.mTrace[1] != "E{i=0,v=0.25}")
        ++failures;
    }
  };
  std::thread first(work);
  std::thread second(work);
  // Both threads must end before the count is read and before it goes out of scope, as they hold a
  // reference to it.
  first.join();
  second.join();
  EXPECT_EQ(0, failures.load());
}

} // namespace
} // namespace AppEngine
} // namespace Corvel
