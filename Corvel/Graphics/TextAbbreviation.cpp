#include "Corvel/Graphics/TextAbbreviation.h"

#include <cctype>
#include <string>
#include <vector>

namespace Corvel {
namespace Graphics {

namespace {

// Characters of UTF-8 text: every byte that does not continue a sequence starts one. Only ASCII bytes are
// ever removed below (the C library's classes hold no byte above 0x7F), so sequences stay whole.
int CharacterCount(std::string const& text)
{
  int count = 0;
  for (char c : text)
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// The first count characters of text.
std::string FirstCharacters(std::string const& text, int count)
{
  size_t end = 0;
  for (int n = 0; end < text.size(); ++end)
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && n++ == count)
      break;
  return text.substr(0, end);
}

bool IsPunctuation(char c)
{
  return std::ispunct(static_cast<unsigned char>(c)) != 0 && c != '(' && c != ')';
}

bool IsLower(char c)
{
  return std::islower(static_cast<unsigned char>(c)) != 0;
}

bool IsVowel(char c)
{
  return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}

std::vector<std::string> SplitAtSpaces(std::string const& text, bool keepEmpty)
{
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text)
  {
    if (c == ' ')
    {
      if (keepEmpty || !piece.empty())
        pieces.push_back(piece);
      piece.clear();
    }
    else
      piece += c;
  }
  if (keepEmpty || !piece.empty())
    pieces.push_back(piece);
  return pieces;
}

} // namespace

Core::CCharString RemoveRightmostSpaces(char const* text, int maxLength)
{
  std::string const source = text != nullptr ? text : "";
  int budget = CharacterCount(source) - maxLength;
  std::vector<std::string> const pieces = SplitAtSpaces(source, true);
  std::string result;
  for (size_t i = pieces.size(); i-- > 0;)
  {
    result.insert(0, pieces[i]);
    if (i == 0)
      break;
    if (budget > 0)
      --budget;
    else
      result.insert(0, " ");
  }
  return Core::CCharString(result.c_str());
}

Core::CCharString AbbreviateText(char const* text, int maxLength)
{
  std::string const source = text != nullptr ? text : "";
  int excess = CharacterCount(source) - maxLength;
  if (excess < 0)
    return Core::CCharString(source.c_str());
  int spaces = 0;
  for (char c : source)
    spaces += c == ' ' ? 1 : 0;
  excess -= spaces;
  if (excess <= 0)
    return RemoveRightmostSpaces(source.c_str(), maxLength);

  std::vector<std::string> words = SplitAtSpaces(source, false);

  // Punctuation, from the end of each word.
  for (size_t w = 0; w < words.size() && excess > 0; ++w)
  {
    std::string& word = words[w];
    for (size_t i = word.size(); i-- > 0 && excess > 0;)
      if (IsPunctuation(word[i]))
      {
        word.erase(i, 1);
        --excess;
      }
  }
  // Lower-case vowels other than a word's first character.
  for (size_t w = 0; w < words.size() && excess > 0; ++w)
  {
    std::string& word = words[w];
    for (size_t i = word.size(); i-- > 1 && excess > 0;)
      if (IsVowel(word[i]))
      {
        word.erase(i, 1);
        --excess;
      }
  }
  // Doubled lower-case letters and punctuation shrink to their first character.
  for (size_t w = 0; w < words.size() && excess > 0; ++w)
  {
    std::string& word = words[w];
    for (size_t i = word.size(); i-- > 1 && excess > 0;)
    {
      if (i >= word.size())
        continue;
      char const c = word[i];
      if (c == word[i - 1] && (IsLower(c) || IsPunctuation(c)))
      {
        word.erase(i, 1);
        --excess;
      }
    }
  }
  // Inner lower-case letters and punctuation, then the last character.
  for (size_t w = 0; w < words.size() && excess > 0; ++w)
  {
    std::string& word = words[w];
    if (word.size() >= 3)
      for (size_t i = word.size() - 1; i-- > 1 && excess > 0;)
        if (IsLower(word[i]) || IsPunctuation(word[i]))
        {
          word.erase(i, 1);
          --excess;
        }
    if (word.size() >= 2 && excess > 0)
    {
      char const last = word[word.size() - 1];
      if (IsLower(last) || IsPunctuation(last))
      {
        word.erase(word.size() - 1, 1);
        --excess;
      }
    }
  }

  std::string result;
  for (std::string const& word : words)
    result += word;
  if (excess > 0)
    result = FirstCharacters(result, maxLength > 0 ? maxLength : 0);
  return Core::CCharString(result.c_str());
}

} // namespace Graphics
} // namespace Corvel
