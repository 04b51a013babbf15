// Every user folder starts from one home folder: "$HOME" first, the password database when it is unset.

#include "Corvel/System/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

// Reads the home of the real user id from the password database. The entry lives in storage that
// later calls may overwrite, so the text is returned as a copy.
std::string PasswordHome()
{
  passwd const* const entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

// Sets or unsets HOME for one test and puts the old value back.
class SHomeVariable
{
public:
  explicit SHomeVariable(char const* value)
  {
    char const* const old = std::getenv("HOME");
    // mHad keeps an unset variable apart from one set to empty text, so the destructor restores
    // the right state. The old text is copied because setenv may invalidate the pointer from
    // getenv.
    mHad = old != nullptr;
    mOld = mHad ? old : "";
    if (value != nullptr)
      setenv("HOME", value, 1);
    else
      unsetenv("HOME");
  }
  ~SHomeVariable()
  {
    if (mHad)
      setenv("HOME", mOld.c_str(), 1);
    else
      unsetenv("HOME");
  }

private:
  bool mHad = false;
  std::string mOld;
};

std::string Owned(void (*get)(char*&))
{
  char* text = nullptr;
  get(text);
  // Takes over the getter's array and frees it on return, after the string has been copied. text
  // starts as null, so a getter that leaves it alone gives the marker.
  std::unique_ptr<char[]> owned(text);
  return text != nullptr ? std::string(text) : std::string("<null>");
}

TEST(UserHomeFolderTest, HomeVariableFirstThenThePasswordDatabase)
{
  struct SCase
  {
    char const* mName;
    char const* mHome;  // null: unset
    std::string mExpected;
  } const cases[] = {
      {"set", "/tmp/a fresh home", "/tmp/a fresh home"},
      {"unset", nullptr, PasswordHome()},
      {"empty", "", PasswordHome()},
      {"relative", "relative/home", ""},
  };
  for (SCase const& row : cases) {
    // Lives for one row, so HOME is restored before the next, also after continue.
    SHomeVariable const home(row.mHome);
    EXPECT_EQ(row.mExpected, Corvel::System::GetUserHomeFolder()) << row.mName;
    // Without a home there is no folder to build on, so the getter must give null rather than a
    // path starting at "/Library".
    if (row.mExpected.empty()) {
      EXPECT_EQ("<null>", Owned(Corvel::System::GetUserPreferencesFolder)) << row.mName;
      continue;
    }
    EXPECT_EQ(row.mExpected + "/Library/Preferences", Owned(Corvel::System::GetUserPreferencesFolder)) << row.mName;
    EXPECT_EQ(row.mExpected + "/Documents", Owned(Corvel::System::GetUserDocumentsFolder)) << row.mName;
  }
}

TEST(UserHomeFolderTest, TheOverrideOfToolsAndTestsStillWins)
{
  SHomeVariable const home("/tmp/from-the-variable");
  Corvel::System::SetUserHomeFolderOverride("/tmp/overridden");
  EXPECT_EQ("/tmp/overridden/Library/Preferences", Owned(Corvel::System::GetUserPreferencesFolder));
  // Null removes the override, so HOME counts again. The override outlasts the call that set it,
  // so leaving it would affect later tests.
  Corvel::System::SetUserHomeFolderOverride(nullptr);
  EXPECT_EQ("/tmp/from-the-variable/Library/Preferences", Owned(Corvel::System::GetUserPreferencesFolder));
}

} // namespace
