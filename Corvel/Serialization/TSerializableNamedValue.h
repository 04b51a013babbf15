#pragma once
// TSerializableNamedValue<T>: a name paired with a value, written as the items "name" (text) and "value"
// (an int, double or text item, or a child object for a serializable T such as a nested model state).
// Lists of them are the content of model states and of named-attribute lists.
//
// Reading int, double and serializable values keeps what is not read and reports success only when both
// items were read; the text form falls back on the stream's incremental flag.

#include "Corvel/Core/CCharString.h"
#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Serialization {

namespace Detail {

// Reads text item name into target (which adopts the returned text); target is kept when it is missing.
inline bool ReadAdoptedString(IReadDataStream const& stream, char const* name, Core::CCharString& target)
{
  char* text = nullptr;
  if (!stream.ReadString(name, text))
    return false;
  target.Adopt(text);
  return true;
}

inline bool WriteNamedValue(IWriteDataStream& stream, int const& value) { return stream.WriteInt("value", value); }
inline bool WriteNamedValue(IWriteDataStream& stream, double const& value)
{
  return stream.WriteDouble("value", value);
}
inline bool WriteNamedValue(IWriteDataStream& stream, ISerialize const& value)
{
  return stream.WriteObject("value", value);
}
inline bool ReadNamedValue(IReadDataStream const& stream, int& value) { return stream.ReadInt("value", value); }
inline bool ReadNamedValue(IReadDataStream const& stream, double& value)
{
  return stream.ReadDouble("value", value);
}
inline bool ReadNamedValue(IReadDataStream const& stream, IDeSerialize& value)
{
  return stream.ReadObject("value", value);
}

} // namespace Detail

// T = int, double or a serializable class.
template <class T>
class TSerializableNamedValue : public virtual ISerializable
{
public:
  TSerializableNamedValue() : mValue() {}
  TSerializableNamedValue(char const* name, T const& value) : mName(name), mValue(value) {}
  TSerializableNamedValue(TSerializableNamedValue const& other)
      : ISerialize(), IDeSerialize(), ISerializable(), mName(other.mName), mValue(other.mValue)
  {
  }
  TSerializableNamedValue& operator=(TSerializableNamedValue const& other)
  {
    mName = other.mName;
    mValue = other.mValue;
    return *this;
  }

  bool Serialize(IWriteDataStream& stream) const override
  {
    const bool nameWritten = stream.WriteString("name", mName.GetText());
    const bool valueWritten = Detail::WriteNamedValue(stream, mValue);
    return nameWritten && valueWritten;
  }
  ~TSerializableNamedValue() override {}
  bool DeSerialize(IReadDataStream const& stream) override
  {
    const bool nameRead = Detail::ReadAdoptedString(stream, "name", mName);
    const bool valueRead = Detail::ReadNamedValue(stream, mValue);
    return nameRead && valueRead;
  }

  char const* GetName() const { return mName.GetText(); }
  void SetName(char const* name) { mName = name; }
  T const& GetValue() const { return mValue; }
  T& GetValue() { return mValue; }
  void SetValue(T const& value) { mValue = value; }

private:
  Core::CCharString mName;
  T mValue;
};

// The text form: the value is a second owned string.
template <>
class TSerializableNamedValue<char const*> : public virtual ISerializable
{
public:
  TSerializableNamedValue() {}
  TSerializableNamedValue(char const* name, char const* value) : mName(name), mValue(value) {}
  TSerializableNamedValue(TSerializableNamedValue const& other)
      : ISerialize(), IDeSerialize(), ISerializable(), mName(other.mName), mValue(other.mValue)
  {
  }
  TSerializableNamedValue& operator=(TSerializableNamedValue const& other)
  {
    mName = other.mName;
    mValue = other.mValue;
    return *this;
  }

  bool Serialize(IWriteDataStream& stream) const override
  {
    const bool nameWritten = stream.WriteString("name", mName.GetText());
    const bool valueWritten = stream.WriteString("value", mValue.GetText());
    return nameWritten && valueWritten;
  }
  ~TSerializableNamedValue() override {}
  // Both texts are adopted when read; true when both were read, else the stream's incremental flag.
  bool DeSerialize(IReadDataStream const& stream) override
  {
    const bool nameRead = Detail::ReadAdoptedString(stream, "name", mName);
    const bool valueRead = Detail::ReadAdoptedString(stream, "value", mValue);
    return (nameRead && valueRead) || stream.IsIncremental();
  }

  char const* GetName() const { return mName.GetText(); }
  void SetName(char const* name) { mName = name; }
  char const* GetValue() const { return mValue.GetText(); }
  void SetValue(char const* value) { mValue = value; }

private:
  Core::CCharString mName;
  Core::CCharString mValue;
};

} // namespace Serialization
} // namespace Corvel
