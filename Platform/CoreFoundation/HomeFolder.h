#pragma once
// The user's home folder, the one rule every user folder of the system starts from: "$HOME" when it is set
// to an absolute path, as every program of this platform takes it; the password database's entry of the
// process's user when HOME is unset or empty. An empty text when neither gives an absolute folder.

#include <string>

namespace Platform {

std::string GetHomeFolder();

} // namespace Platform
