#pragma once
// The host side of the Audio Unit stand-in. CAUBundle loads a deliverable ("<Name>.component" with
// Contents/MacOS/<Name>.so) with dlopen(RTLD_LOCAL) and finds its entry CAUPlugEntry; CAUHostInstance is
// one open instance of it, driven only through the entry's selectors, with the host's callbacks (render
// input, tempo and transport, parameter events) that a test or the command-line host can set.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "Platform/AudioUnit/ComponentEntry.h"

namespace Platform {
namespace AUHost {

class CAUBundle
{
public:
  CAUBundle() = default;
  CAUBundle(CAUBundle const&) = delete;
  CAUBundle& operator=(CAUBundle const&) = delete;
  ~CAUBundle();

  // Loads the bundle at path (a "<Name>.component" folder). Returns false with a message in error for a path
  // that is not a bundle, a module that does not load, or a module without the entry.
  bool Load(std::string const& path, std::string& error);
  void Unload();
  bool IsLoaded() const { return mEntry != nullptr; }

  ComponentEntryProc GetEntry() const { return mEntry; }
  // The component its Info.plist lists first (codes and the name after the maker's colon); codes 0 and an
  // empty name when the bundle has no Info.plist.
  AudioComponentDescription const& GetDescription() const { return mDescription; }
  std::string const& GetComponentName() const { return mComponentName; }

  // One entry of an Info.plist's "AudioComponents" as the Component Manager registers it: its codes and its
  // name as listed ("Maker: Product").
  struct SComponent
  {
    AudioComponentDescription mDescription;
    std::string mName;
  };
  // Every component the Component Manager registers from the bundle's Info.plist, in its order; empty when
  // the bundle has none.
  std::vector<SComponent> const& GetComponents() const { return mComponents; }
  // The bundle's name (folder name without ".component") and its module path.
  std::string const& GetName() const { return mName; }
  std::string const& GetModulePath() const { return mModulePath; }

  // The module path of a bundle folder; empty when path is not one.
  static std::string ModulePathOf(std::string const& path);
  // The entries of an info dictionary's "AudioComponents" the Component Manager registers: each dictionary
  // with a type code, in order (null: none).
  static std::vector<SComponent> ReadComponents(CFDictionaryRef info);
  // The first usable "AudioComponents" entry of an Info.plist document (types 'aufx', 'aumf', 'aumi',
  // 'aumu', 'augn', 'aupn'), read as every bundle property list is (CFBundleCopyInfoDictionaryInFolder).
  // False with a message for a document that is not a property list or lists none.
  static bool ReadComponent(std::string const& document, AudioComponentDescription& description, std::string& name,
                            std::string& error);
  // The same for an info dictionary already read.
  static bool ReadComponent(CFDictionaryRef info, AudioComponentDescription& description, std::string& name,
                            std::string& error);
  // Checks a module file before it is loaded: an ELF shared object of this machine whose program headers and
  // loaded segments lie inside the file (Platform::CheckModuleFile). False with the reason. Load also runs the
  // module check program on a module not yet known to load (ModuleCheck.h).
  static bool CheckModuleFile(std::string const& path, std::string& error);

private:
  void* mHandle = nullptr;
  ComponentEntryProc mEntry = nullptr;
  std::string mName;
  std::string mModulePath;
  AudioComponentDescription mDescription{};
  std::string mComponentName;
  std::vector<SComponent> mComponents;
};

// A host's tempo and transport as its callbacks report them; a callback whose flag is off is not offered.
struct CAUHostTransport
{
  bool offerBeatAndTempo = true;
  bool offerMusicalTime = true;
  bool offerTransportState = true;
  double beat = 0.0;
  double tempo = 120.0;
  float numerator = 4.0f;
  UInt32 denominator = 4;
  double measureDownBeat = 0.0;
  bool playing = false;
  bool cycling = false;
  double samplePosition = 0.0;
  double cycleStart = 0.0;
  double cycleEnd = 0.0;
  // Calls of each callback so far.
  int beatAndTempoCalls = 0;
  int musicalTimeCalls = 0;
  int transportStateCalls = 0;
};

class CAUHostInstance
{
public:
  // The description the host gives the instance: the bundle's codes, or an effect with MIDI input when the
  // bundle lists none; componentType, when given, replaces the type.
  explicit CAUHostInstance(CAUBundle const& bundle, OSType componentType = 0);
  // An instance of an entry linked into the host itself (tests).
  explicit CAUHostInstance(ComponentEntryProc entry, OSType componentType = kAudioUnitType_MusicEffect);
  CAUHostInstance(CAUHostInstance const&) = delete;
  CAUHostInstance& operator=(CAUHostInstance const&) = delete;
  // Closes the instance when still open.
  ~CAUHostInstance();

  // The description handed to the instance at Open.
  void SetDescription(AudioComponentDescription const& description) { mRecord.description = description; }
  OSStatus Open();
  OSStatus Close();
  bool IsOpen() const { return mRecord.storage != nullptr; }
  AudioUnit Unit() { return &mRecord; }

  // Offers the host's tempo and transport callbacks (kAudioUnitProperty_HostCallbacks).
  OSStatus InstallHostCallbacks();
  CAUHostTransport& Transport() { return mTransport; }

  // Connects a render callback to every input bus that asks the generator for each channel's samples
  // (bus, channel, frame offset in the block, frames, output).
  using InputGenerator = std::function<void(UInt32 bus, UInt32 channel, UInt32 frames, Float32* out)>;
  OSStatus ConnectInputs(InputGenerator generator);

  // Renders one block of output bus into channels (non-interleaved float), resizing it to the bus's
  // channel count. The sample time advances by frames after each call.
  OSStatus RenderBlock(UInt32 bus, UInt32 frames, std::vector<std::vector<Float32>>& channels);
  double GetSampleTime() const { return mSampleTime; }

  // Convenience reads through the entry. Each returns the entry's status.
  OSStatus GetElementCount(AudioUnitScope scope, UInt32& count);
  OSStatus GetElementName(AudioUnitScope scope, AudioUnitElement element, std::string& name);
  OSStatus GetStreamFormat(AudioUnitScope scope, AudioUnitElement element, AudioStreamBasicDescription& format);
  OSStatus SetChannelCount(AudioUnitScope scope, AudioUnitElement element, UInt32 channels);
  OSStatus GetSupportedChannels(std::vector<AUChannelInfo>& pairs);
  OSStatus GetFloat64Property(AudioUnitPropertyID id, Float64& value);

  // Parameter events the instance sent to the host (type and parameter id), in order.
  struct Event
  {
    UInt32 type;
    AudioUnitParameterID id;
  };
  std::vector<Event> const& GetEvents() const { return mEvents; }
  // Called with each event as the instance sends it, on the sending thread.
  void SetEventObserver(std::function<void(AudioUnitEvent const& event)> observer)
  {
    mEventObserver = std::move(observer);
  }

private:
  static void EventNotify(void* userData, AudioUnitEvent const* event);
  static void FormatChanged(void* refCon, AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                            AudioUnitElement element);
  static OSStatus InputCallback(void* refCon, AudioUnitRenderActionFlags* flags, AudioTimeStamp const* timeStamp,
                                UInt32 bus, UInt32 frames, AudioBufferList* data);
  static OSStatus BeatAndTempo(void* userData, Float64* beat, Float64* tempo);
  static OSStatus MusicalTime(void* userData, UInt32* delta, Float32* numerator, UInt32* denominator,
                              Float64* downBeat);
  static OSStatus TransportState(void* userData, Boolean* playing, Boolean* changed, Float64* sample,
                                 Boolean* cycling, Float64* cycleStart, Float64* cycleEnd);

  ComponentInstanceRecord mRecord{};
  AUHostServices mServices{};
  CAUHostTransport mTransport;
  InputGenerator mGenerator;
  std::vector<Event> mEvents;
  std::function<void(AudioUnitEvent const& event)> mEventObserver;
  std::vector<unsigned char> mListStorage;  // the buffer list of RenderBlock
  // Output channel counts RenderBlock has read (0: not read), kept while the unit reports format changes;
  // a change announced from any thread drops them.
  std::vector<UInt32> mOutputChannels;
  std::atomic<unsigned> mFormatChanges{0};
  unsigned mFormatChangesSeen = 0;
  bool mFormatsNotified = false;
  double mSampleTime = 0.0;
};

} // namespace AUHost
} // namespace Platform
