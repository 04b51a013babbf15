// The pre-parse pass of a MODEL section: its handlers create nothing and record every name an element
// refers to in the referenced-names set, so that the creation pass builds only what something uses. The
// content of COLLECTION and FOREACH elements is recorded and replayed once as a generic item, whose
// references to its own objects become patterns ("coll[*].gain").

#include <cstring>
#include <memory>
#include <string>

#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/IParsedTemplate.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"
#include "Corvel/SkinEngine/Formula/ParseFormula.h"

namespace Corvel
{
namespace AppEngine
{

namespace
{

// Bounds the replay loop of ReplayRecordedItem: with content that never reports its end, Continue
// is called 4097 times, once for each count from 0 to 4096, and the replay is then dropped.
constexpr int kMaxReplayPauses = 4096;

// Either mark makes an object count as referenced by itself: the handlers record its own id, so
// the creation pass builds it even when no element names it.
bool IsMarked(Containers::IConstNamedAttributes const& attributes)
{
  return Containers::AttributeEquals(attributes, "persistent", "true") ||
         Containers::AttributeEquals(attributes, "exposed", "true");
}

// A text in single quotes is a literal, not an object name.
bool IsQuotedLiteral(char const* text)
{
  // The length test matters for a lone quote, whose first and last character are the same; without
  // it that text would pass as a literal.
  const std::size_t length = std::strlen(text);
  return length >= 2 && text[0] == '\'' && text[length - 1] == '\'';
}

} // namespace

void CSkinModelFactory::RecordReferencedId(Containers::IConstNamedAttributes const& attributes,
                                           char const* attributeName)
{
  char const* const name = attributes.GetValue(attributeName);
  if (name != nullptr && name[0] != '\0' && mReferencedNames != nullptr)
    mReferencedNames->AddName(name);
}

void CSkinModelFactory::RecordMarkedId(Containers::IConstNamedAttributes const& attributes)
{
  if (IsMarked(attributes))
    RecordReferencedId(attributes, "id");
}

bool CSkinModelFactory::OnModelPreParse(Containers::IConstNamedAttributes const& attributes)
{
  if (mDefaultModel != nullptr)
    mDefaultModel->SetName(attributes.GetValue("id"));
  return true;
}

bool CSkinModelFactory::OnLinkPreParse(Containers::IConstNamedAttributes const& attributes)
{
  std::string from;
  std::string to;
  // Unreadable ends are passed over here without failing the element; the creation pass reads the
  // same ends again and returns false for them.
  if (ReadLinkEnds(*this, attributes, from, to) && mReferencedNames != nullptr)
  {
    mReferencedNames->AddName(from.c_str());
    mReferencedNames->AddName(to.c_str());
  }
  return true;
}

bool CSkinModelFactory::OnMultiLinkPreParse(Containers::IConstNamedAttributes const& attributes)
{
  std::string from;
  std::string to;
  if (ReadLinkEnds(*this, attributes, from, to))
  {
    // Here from and to can each hold several names, so they go through the list reader; the
    // single-link handler records each of them as one name.
    AddIdList(*this, from.c_str(), nullptr);
    AddIdList(*this, to.c_str(), nullptr);
  }
  return true;
}

bool CSkinModelFactory::OnConnectionPreParse(Containers::IConstNamedAttributes const& attributes)
{
  std::string first;
  std::string second;
  if (ReadConnectionEnds(*this, attributes, first, second) && mReferencedNames != nullptr)
  {
    mReferencedNames->AddName(first.c_str());
    mReferencedNames->AddName(second.c_str());
  }
  return true;
}

bool CSkinModelFactory::OnObjectPreParse(Containers::IConstNamedAttributes const& attributes)
{
  RecordMarkedId(attributes);
  return true;
}

bool CSkinModelFactory::OnFunctionInvokeActionPreParse(Containers::IConstNamedAttributes const& attributes)
{
  if (!Containers::AttributeEquals(attributes, "function", "OpenUrl"))
    return true;
  char const* const url = attributes.GetValue("arg_url");
  // The null test has to come first because IsQuotedLiteral measures the text. An arg_url of
  // 'page' in quotes records nothing, while page without quotes is recorded as an object name.
  if (url != nullptr && !IsQuotedLiteral(url))
    RecordReferencedId(attributes, "arg_url");
  return true;
}

bool CSkinModelFactory::OnActionPreParse(Containers::IConstNamedAttributes const& attributes)
{
  char const* const type = attributes.GetValue("type");
  bool result = true;
  if (type != nullptr && std::strcmp(type, "Script") == 0)
  {
    AddIdList(*this, attributes.GetValue("requires"), nullptr);
  }
  else if (CCustomActionType* const custom = FindCustomActionType(type))
  {
    // Which attributes name objects depends on the custom type, so it reads them itself and its
    // result becomes the element's.
    result = custom->PreParseAction(attributes);
  }
  else
  {
    AddMessage(0, (std::string(type != nullptr ? type : "") + ": unkown action type").c_str());
    result = false;
  }
  // Runs after an unknown type too, so a marked action keeps its id in the set although the
  // element fails.
  RecordMarkedId(attributes);
  return result;
}

bool CSkinModelFactory::OnActionTriggerPreParse(Containers::IConstNamedAttributes const& attributes)
{
  RecordReferencedId(attributes, "action_id");
  AddIdList(*this, attributes.GetValue("event_id"), nullptr);
  AddIdList(*this, attributes.GetValue("event_ids"), nullptr);
  bool result = true;
  if (char const* const condition = attributes.GetValue("condition_formula"))
  {
    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula(
        Math::ParseParametrizedConstantFormula(condition));
    // The formula is parsed only to learn its inputs and is deleted at the end of this block. Its
    // result is held back so that the names in "requires" are still recorded after a failure.
    result = RecordFormulaInputs("ACTION_TRIGGER", formula.get());
  }
  AddIdList(*this, attributes.GetValue("requires"), nullptr);
  return result;
}

bool CSkinModelFactory::OnParamSourcePreParse(Containers::IConstNamedAttributes const& attributes)
{
  // The source is recorded whether or not this element's own id is ever used, so an object can be
  // built only because a skipped one names it.
  RecordReferencedId(attributes, "param_id");
  RecordMarkedId(attributes);
  return true;
}

bool CSkinModelFactory::OnCurveValueParamPreParse(Containers::IConstNamedAttributes const& attributes)
{
  RecordReferencedId(attributes, "curve_id");
  RecordReferencedId(attributes, "x_param_id");
  RecordMarkedId(attributes);
  return true;
}

bool CSkinModelFactory::OnSurfaceFromCurvePreParse(Containers::IConstNamedAttributes const& attributes)
{
  RecordReferencedId(attributes, "curve_id");
  RecordMarkedId(attributes);
  return true;
}

bool CSkinModelFactory::OnSurfaceValueParamPreParse(Containers::IConstNamedAttributes const& attributes)
{
  RecordReferencedId(attributes, "surface_id");
  RecordReferencedId(attributes, "x_param_id");
  RecordReferencedId(attributes, "y_param_id");
  RecordMarkedId(attributes);
  return true;
}

bool CSkinModelFactory::OnObjectListsPreParse(Containers::IConstNamedAttributes const& attributes)
{
  AddIdList(*this, attributes.GetValue("object_ids"), nullptr);
  AddIdList(*this, attributes.GetValue("param_ids"), nullptr);
  return true;
}

bool CSkinModelFactory::OnGroupPreParse(Containers::IConstNamedAttributes const& attributes)
{
  AddIdList(*this, attributes.GetValue("object_ids"), nullptr);
  RecordMarkedId(attributes);
  return true;
}

bool CSkinModelFactory::OnScriptPreParse(Containers::IConstNamedAttributes const& attributes)
{
  AddIdList(*this, attributes.GetValue("requires"), nullptr);
  return true;
}

bool CSkinModelFactory::OnCollectionPreParseStart(Containers::IConstNamedAttributes const& attributes)
{
  if (mParser == nullptr)
    return true;
  // The parser keeps the token; the copy of the attributes stays with the factory until the closing tag.
  mRecordedItems.emplace_back(new Containers::CNamedAttributes(attributes));
  // The token is the address of the heap copy, so it stays valid when the container moves its
  // unique_ptr entries. ReplayRecordedItem finds the entry by this address.
  mParser->BeginContentRecording(mRecordedItems.back().get());
  char const* const id = attributes.GetValue("id");
  // A marked collection with the id "coll" records "coll.count" rather than "coll" itself.
  if (id != nullptr && id[0] != '\0' && IsMarked(attributes) && mReferencedNames != nullptr)
    mReferencedNames->AddName((std::string(id) + ".count").c_str());
  return true;
}

bool CSkinModelFactory::OnCollectionPreParseEnd()
{
  return ReplayRecordedItem(false);
}

bool CSkinModelFactory::OnForEachPreParseEnd()
{
  return ReplayRecordedItem(true);
}

bool CSkinModelFactory::ReplayRecordedItem(bool forEach)
{
  if (mParser == nullptr)
    return true;
  void* token = nullptr;
  // The parser hands the token back through the reference, which tells whose attributes belong to
  // the content just closed.
  std::unique_ptr<IParsedTemplate> content(mParser->EndContentRecording(token));
  std::unique_ptr<Containers::CNamedAttributes> attributes;
  for (auto it = mRecordedItems.begin(); it != mRecordedItems.end(); ++it)
  {
    if (it->get() == token)
    {
      // Ownership is taken out before erase, which would otherwise delete the attributes. The loop
      // must end here because erase invalidates the iterator.
      attributes = std::move(*it);
      mRecordedItems.erase(it);
      break;
    }
  }
  if (!content || !attributes)
    return true;

  char const* const itemName = attributes->GetValue("item_name");
  std::string const item = itemName != nullptr ? itemName : "item_id";
  char const* const id = attributes->GetValue("id");
  Containers::CNamedAttributes defines;
  // For a collection "coll" without "item_name" this defines item_id as "coll[*]", so a reference
  // to an item's gain turns into the pattern "coll[*].gain".
  defines.SetValue(item.c_str(), (std::string(id != nullptr ? id : "") + "[*]").c_str());
  if (forEach)
  {
    char const* const sources = attributes->GetValue("collection_id");
    std::string const all = sources != nullptr ? sources : "";
    std::size_t start = 0;
    // With a collection_id of "a;b" and the default item name, the loop defines a_item_id as
    // "a[*]" and b_item_id as "b[*]". Empty pieces are skipped, since they would define "_item_id"
    // as a bare "[*]".
    while (sources != nullptr)
    {
      std::size_t const end = all.find(';', start);
      std::string const source = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!source.empty())
        defines.SetValue((source + "_" + item).c_str(), (source + "[*]").c_str());
      if (end == std::string::npos)
        break;
      start = end + 1;
    }
  }
  // Declared after content, so the instance is destroyed before the template it came from.
  std::unique_ptr<IParsedTemplateInstance> replay(content->Instantiate(defines, *mParser));
  // Each call runs up to the end or past one content point of the recorded content.
  for (int pauses = 0; !replay->Continue() && pauses < kMaxReplayPauses; ++pauses)
  {
  }
  return true;
}

} // namespace AppEngine
} // namespace Corvel
