/*
 * Walks delimited strings with a tokenizer and checks the tokens and the point where the walk
 * ends. Forward and Backward each collect a whole walk in source order, so one expected list
 * serves both directions. The later tests step by hand to check a change of direction. First or
 * Last has to set the position before a loop on IsDone makes sense.
 */
#include "Corvel/Core/CCharStringTokenizer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using Corvel::Core::CCharString;
using Corvel::Core::CCharStringTokenizer;

namespace {

std::vector<std::string> Forward(CCharString const& source, char separator)
{
  std::vector<std::string> tokens;
  CCharStringTokenizer tokenizer(source, separator);
  for (tokenizer.First(); !tokenizer.IsDone(); tokenizer.Next())
  {
    tokens.push_back(tokenizer.GetToken().GetText());
    // A tokenizer that never became done would loop forever; stopping at 101 tokens makes the
    // comparison fail instead.
    if (tokens.size() > 100)
      break;
  }
  return tokens;
}

std::vector<std::string> Backward(CCharString const& source, char separator)
{
  std::vector<std::string> tokens;
  CCharStringTokenizer tokenizer(source, separator);
  for (tokenizer.Last(); !tokenizer.IsDone(); tokenizer.Previous())
  {
    // Tokens arrive last first, so inserting at the front restores source order.
    tokens.insert(tokens.begin(), tokenizer.GetToken().GetText());
    if (tokens.size() > 100)
      break;
  }
  return tokens;
}

TEST(CCharStringTokenizerTest, TokensMayBeEmptyInBothDirections)
{
  struct Case
  {
    char const* source;
    std::vector<std::string> tokens;
  };
  // Each separator adds one token, empty or not: ",," has two separators and gives three empty
  // tokens. The empty source is the exception and gives none.
  const Case cases[] = {
      {"a,,b", {"a", "", "b"}},
      {",a,", {"", "a", ""}},
      {"", {}},
      {",", {"", ""}},
      {"abc", {"abc"}},
      {"one,two,three", {"one", "two", "three"}},
      {",,", {"", "", ""}},
  };
  for (Case const& c : cases)
  {
    const CCharString source(c.source);
    EXPECT_EQ(Forward(source, ','), c.tokens) << "forward '" << c.source << "'";
    EXPECT_EQ(Backward(source, ','), c.tokens) << "backward '" << c.source << "'";
  }
}

TEST(CCharStringTokenizerTest, EmptySourceIsDoneAtOnce)
{
  const CCharString source;
  CCharStringTokenizer tokenizer(source, ',');
  // Until First or Last is called, even a tokenizer over an empty source is not done.
  EXPECT_FALSE(tokenizer.IsDone());
  tokenizer.First();
  EXPECT_TRUE(tokenizer.IsDone());
  tokenizer.Last();
  EXPECT_TRUE(tokenizer.IsDone());
  EXPECT_STREQ(tokenizer.GetToken().GetText(), "");
}

TEST(CCharStringTokenizerTest, ChangingDirectionGivesTheNeighbourToken)
{
  const CCharString source("a,b,c,d");
  CCharStringTokenizer tokenizer(source, ',');
  tokenizer.First();
  tokenizer.Next();
  tokenizer.Next();
  ASSERT_STREQ(tokenizer.GetText(), "c");
  tokenizer.Previous();
  EXPECT_STREQ(tokenizer.GetText(), "b");
  tokenizer.Previous();
  EXPECT_STREQ(tokenizer.GetText(), "a");
  tokenizer.Next();
  EXPECT_STREQ(tokenizer.GetText(), "b");
  tokenizer.Next();
  EXPECT_STREQ(tokenizer.GetText(), "c");

  tokenizer.Last();
  EXPECT_STREQ(tokenizer.GetText(), "d");
  tokenizer.Next();
  EXPECT_TRUE(tokenizer.IsDone());

  tokenizer.First();
  EXPECT_STREQ(tokenizer.GetText(), "a");
  tokenizer.Previous();
  EXPECT_TRUE(tokenizer.IsDone());
}

TEST(CCharStringTokenizerTest, LeadingEmptyTokenSurvivesDirectionChange)
{
  const CCharString source(",x");
  CCharStringTokenizer tokenizer(source, ',');
  tokenizer.Last();
  ASSERT_STREQ(tokenizer.GetText(), "x");
  // The text before the comma is empty but still a token, so empty text alone does not mean the
  // end.
  tokenizer.Previous();
  EXPECT_FALSE(tokenizer.IsDone());
  EXPECT_STREQ(tokenizer.GetText(), "");
  tokenizer.Next();
  EXPECT_FALSE(tokenizer.IsDone());
  EXPECT_STREQ(tokenizer.GetText(), "x");
}

} // namespace
