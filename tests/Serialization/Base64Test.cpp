/*
 * Tests Base64 encoding, decoding and validation against fixed texts and by round trips. Encoder
 * and decoders return new arrays that the caller frees, while Base64DecodeInto writes to the
 * caller's buffer. Decoding is more lenient than IsBase64Text, which refuses padding inside the
 * text.
 */
#include "Corvel/Serialization/Base64.h"

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace Corvel {
namespace Serialization {
namespace {

// Turns a null result into "<null>", so that it can't pass for the empty text expected from empty
// input.
std::string Encode(std::string const& bytes)
{
  std::unique_ptr<char[]> text(Base64Encode(bytes.data(), bytes.size()));
  return text ? std::string(text.get()) : std::string("<null>");
}

struct CEncodeCase
{
  const char* mName;
  std::string mBytes;
  const char* mText;
};

// For example, ff fe fd splits into the 6-bit values 63, 63, 59 and 61, which give "//79".
TEST(Base64Test, EncodesByRfc4648WithPadding)
{
  const CEncodeCase cases[] = {
      {"empty", std::string(), ""},
      {"int 1", std::string("\x01\x00\x00\x00", 4), "AQAAAA=="},
      {"abc", "abc", "YWJj"},
      {"two bytes", "ab", "YWI="},
      {"one byte", "a", "YQ=="},
      {"high bytes", std::string("\xff\xfe\xfd", 3), "//79"},
  };
  for (const CEncodeCase& c : cases)
    EXPECT_EQ(Encode(c.mBytes), c.mText) << c.mName;
}

struct CDecodeCase
{
  const char* mName;
  const char* mText;
  bool mHasArray;
  std::string mBytes;
};

// Each group of four is decoded by itself: "QQ==" gives "A" and "QUI=" gives "AB", together "AAB".
// Empty text yields an array of size 0, a bad length yields null.
TEST(Base64Test, DecodesGroupsAndRefusesBadLengths)
{
  const CDecodeCase cases[] = {
      {"int 1", "AQAAAA==", true, std::string("\x01\x00\x00\x00", 4)},
      {"two padded groups", "QQ==QUI=", true, "AAB"},
      {"empty text", "", true, std::string()},
      {"length 5", "AQAAA", false, std::string()},
      {"length 2", "QQ", false, std::string()},
  };
  for (const CDecodeCase& c : cases)
  {
    // Starts at a wrong value, so the decoder has to set the size even when it refuses the text.
    std::uint64_t size = 99;
    std::unique_ptr<unsigned char[]> bytes(Base64Decode(c.mText, size));
    EXPECT_EQ(bytes != nullptr, c.mHasArray) << c.mName;
    ASSERT_EQ(size, c.mBytes.size()) << c.mName;
    if (size > 0)
    {
      EXPECT_EQ(std::memcmp(bytes.get(), c.mBytes.data(), size), 0) << c.mName;
    }
  }
  std::uint64_t size = 7;
  EXPECT_EQ(Base64Decode(nullptr, size), nullptr);
  EXPECT_EQ(size, 0u);
}

TEST(Base64Test, SizeAndDecodeIntoAgree)
{
  // Two groups could hold 6 bytes; the three padding signs reduce that to 3.
  EXPECT_EQ(Base64DecodedSize("QQ==QUI=", 8), 3u);
  EXPECT_EQ(Base64DecodedSize("YWJj", 4), 3u);
  EXPECT_EQ(Base64DecodedSize("", 0), 0u);
  EXPECT_EQ(Base64DecodedSize("YWJ", 3), 0u);
  EXPECT_EQ(Base64DecodedSize(nullptr, 4), 0u);

  unsigned char buffer[8] = {0};
  EXPECT_EQ(Base64DecodeInto(buffer, "YWJjZA=="), 4u);
  EXPECT_EQ(std::memcmp(buffer, "abcd", 4), 0);
  EXPECT_EQ(Base64DecodeInto(buffer, "YWJjZ"), 0u);

  std::uint32_t size32 = 0;
  std::unique_ptr<unsigned char[]> bytes(Base64Decode32("YWJj", size32));
  EXPECT_EQ(size32, 3u);
}

TEST(Base64Test, RoundTripsEveryByteValue)
{
  std::string bytes;
  for (int i = 0; i < 256; ++i)
    bytes += static_cast<char>(i);
  // Steps of 37 reach all three remainders by 3, and so every padding: length 37 encodes to 4 * 13
  // = 52 characters.
  for (std::size_t length = 0; length <= bytes.size(); length += 37)
  {
    const std::string text = Encode(bytes.substr(0, length));
    EXPECT_EQ(text.size(), 4 * ((length + 2) / 3)) << length;
    EXPECT_TRUE(IsBase64Text(text.c_str())) << length;
    std::uint64_t size = 0;
    std::unique_ptr<unsigned char[]> decoded(Base64Decode(text.c_str(), size));
    ASSERT_EQ(size, length);
    EXPECT_EQ(std::memcmp(decoded.get(), bytes.data(), length), 0) << length;
  }
}

// "YWJ\xc3" covers a byte above 127, which is negative where char is signed.
TEST(Base64Test, WellFormedTextCheck)
{
  struct CCase
  {
    const char* mText;
    bool mValid;
  };
  const CCase cases[] = {
      {"", true},      {"YWJj", true},  {"YQ==", true},      {"YWI=", true},  {"QQ==QUI=", false},
      {"YW*j", false}, {"Y===", false}, {"YWJjZ", false},    {"Y=Jj", false}, {"YWJ\xc3", false},
  };
  for (const CCase& c : cases)
    EXPECT_EQ(IsBase64Text(c.mText), c.mValid) << c.mText;
  EXPECT_FALSE(IsBase64Text(nullptr));
}

} // namespace
} // namespace Serialization
} // namespace Corvel
