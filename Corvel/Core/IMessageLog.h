#pragma once

// The message log through which a long operation (loading a skin and its model, building skin
// models) collects its errors, warnings and information messages for its owner to show afterwards.

namespace Corvel {
namespace Core {

class IMessageLog
{
public:
  // Message types.
  static constexpr int kError = 0;
  static constexpr int kWarning = 1;
  static constexpr int kInformation = 2;

  // Adds a message of a type; a smaller level is more important.
  virtual void AddMessage(int type, char const* text, unsigned level) = 0;
  virtual ~IMessageLog() = default;
  virtual void Clear() = 0;
  // Removes every message of a type.
  virtual void RemoveMessages(int type) = 0;
  virtual int GetMessagesCount() const = 0;
  virtual int GetMessagesCount(int type) const = 0;
};

} // namespace Core
} // namespace Corvel
