/*
 * Runs the plug-in core inside an Audio Unit, translating the host's formats, parameters,
 * properties, presets, state, audio buffers and MIDI into calls on mCore. The constructor creates
 * the buses, binds the parameter adapters, connects them to the core and caches the channel
 * layout; Initialize then picks the configuration that fits the host's formats and refreshes those
 * caches. The first bus rendered at a new sample time wraps the buffers and runs ProcessBlock for
 * the whole processor, and the other buses reuse that result. Parameter values live twice:
 * normalised in the global element, and in plug-in units in the adapters.
 */
#include "CorvelExt/AUPlugin/CAUPlug.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "Corvel/Audio/DSP/IOConfigurations.h"
#include "Corvel/Audio/DSP/StreamFunctions.h"
#include "Corvel/Audio/Plugin/PluginFunctions.h"
#include "Corvel/Audio/Plugin/SlotStateReport.h"
#include "Corvel/Audio/PluginHost/StateSizeLimits.h"
#include "Corvel/DataModel/Objects/ParamTextInput.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "CorvelExt/AUPlugin/CAUEditorRecord.h"
#include "CorvelExt/AUPlugin/CAUTransportInfo.h"
#include "PluginsFilters/TolvaneMixer/TolvaneProductDefinition.h"

namespace CorvelExt {
namespace AUPlugin {

using Corvel::Audio::DSP::IIOConfiguration;
using Corvel::Audio::DSP::IProcessInfo;

namespace {

// The most events one block can take: HandleMIDIEvent queues nothing beyond it, and the
// constructor reserves this much so that the vector does not grow while MIDI arrives.
constexpr int kMIDIQueueSize = 2048;
constexpr float kSilenceThreshold = 1e-10f;

std::mutex gHostPathLock;  // guards gHostPath
std::string gHostPath;

// The main channel counts of a configuration: its counts, or its first bus's channels where it lists
// buses, normalised.
void GetMainChannelCounts(IIOConfiguration const& configuration, int& inputs, int& outputs)
{
  // The order matters: the totals are the fallback, a listed first bus replaces them, and
  // normalising comes last so that it sees the final pair. Input buses of 2 and 1 channels
  // therefore hand 2 inputs to the normalising, not 3.
  Corvel::Audio::Plugin::GetChannelCounts(configuration, inputs, outputs);
  if (configuration.GetInputBusInfos().GetCount() > 0)
    inputs = configuration.GetInputBusInfos().GetItem(0).GetChannelsCount();
  if (configuration.GetOutputBusInfos().GetCount() > 0)
    outputs = configuration.GetOutputBusInfos().GetItem(0).GetChannelsCount();
  Corvel::Audio::Plugin::NormalizeChannelCounts(inputs, outputs);
}

// Looks at all configurations, not only the default one, because the constructor creates its
// elements from this count and Initialize may later choose another configuration. Gives 0 without
// configurations, which the constructor raises to 1.
int GetMaxInputBusCount(IProcessInfo const& processInfo)
{
  int count = 0;
  for (int i = 0; i < Corvel::Audio::DSP::GetIOConfigurationsCount(processInfo); ++i)
    count = std::max(count, Corvel::Audio::DSP::GetInputBusesCount(
                              Corvel::Audio::DSP::GetIOConfiguration(processInfo, i)));
  return count;
}

int GetMaxOutputBusCount(IProcessInfo const& processInfo)
{
  int count = 0;
  for (int i = 0; i < Corvel::Audio::DSP::GetIOConfigurationsCount(processInfo); ++i)
    count = std::max(count, Corvel::Audio::DSP::GetOutputBusesCount(
                              Corvel::Audio::DSP::GetIOConfiguration(processInfo, i)));
  return count;
}

// The base layer's default layout tag for a channel count.
AudioChannelLayoutTag DefaultLayoutTag(UInt32 channels)
{
  switch (channels) {
  case 1:
    return kAudioChannelLayoutTag_Mono;
  case 2:
    return kAudioChannelLayoutTag_Stereo;
  default:
    // The low 16 bits of a tag carry its channel count, which the layout elements compare with
    // their own; 6 channels give (147 << 16) | 6.
    return (147u << 16) | (channels & 0xFFFFu);  // discrete channels in order
  }
}

// The MIDI input queue as the read-only event list of a block.
class CMIDIQueueView : public Corvel::Containers::IConstVector<Corvel::Audio::MIDI::IConstMIDIEvent>
{
public:
  // Holds a reference, not a copy: the queue must outlive the view and stay unchanged while the
  // core reads it, which is why ProcessBlock clears it only after processing.
  explicit CMIDIQueueView(std::vector<Corvel::Audio::MIDI::CMIDIEvent> const& queue) : mQueue(queue) {}
  int GetCount() const override { return static_cast<int>(mQueue.size()); }
  Corvel::Audio::MIDI::IConstMIDIEvent const& GetItem(int index) const override
  {
    return mQueue[static_cast<size_t>(index)];
  }

private:
  std::vector<Corvel::Audio::MIDI::CMIDIEvent> const& mQueue;
};

constexpr size_t kMIDIPacketListSize = 268;

// A string of the module that lives as long as it: handed to hosts that do not release it.
struct CConstantString : __CFString
{
  explicit CConstantString(char const* text) { mText = text; }
};

// Sends one event as a one-packet list of 268 bytes; the packet's data is bounded by the list.
bool SendMIDIPacket(AUMIDIOutputCallbackStruct const& output, AudioTimeStamp const& blockTime,
                    Corvel::Audio::MIDI::IConstMIDIEvent const& event)
{
  if (!output.midiOutputCallback)
    return false;
  // The list is 268 bytes (shorter than the full packet record): its fields are written by offset.
  alignas(MIDIPacketList) uint8_t storage[kMIDIPacketListSize] = {};
  // The offsets come from the full records, so they follow any padding in them; only the fields
  // written here have to lie within the shorter list.
  constexpr size_t kPacketOffset = offsetof(MIDIPacketList, packet);
  constexpr size_t kLengthOffset = kPacketOffset + offsetof(MIDIPacket, length);
  constexpr size_t kDataOffset = kPacketOffset + offsetof(MIDIPacket, data);
  const int32_t length = event.GetLength();
  // An event without data still goes out, as a packet of length 0. A long one, such as system
  // exclusive data, is cut to the room left after the packet's header.
  const size_t bytes = event.GetData() && length > 0
                         ? std::min(static_cast<size_t>(length), kMIDIPacketListSize - kDataOffset)
                         : 0;
  const UInt32 packets = 1;
  const UInt16 packetLength = static_cast<UInt16>(bytes);
  // Copied bytewise because the fields are reached as raw storage. The packet's own time stamp
  // stays zero from the initialiser; the event's time travels in the AudioTimeStamp below.
  std::memcpy(storage, &packets, sizeof packets);
  std::memcpy(storage + kLengthOffset, &packetLength, sizeof packetLength);
  if (bytes)
    std::memcpy(storage + kDataOffset, event.GetData(), bytes);
  auto const* list = reinterpret_cast<MIDIPacketList const*>(storage);
  AudioTimeStamp time{};
  // The event's time is an offset in samples from the block's start: 64 in a block that starts at
  // sample 48000 is sent as 48064.
  time.mSampleTime = blockTime.mSampleTime + event.GetTime();
  time.mFlags = kAudioTimeStampSampleTimeValid;
  return output.midiOutputCallback(output.userData, &time, 0, list) == noErr;
}

} // namespace

bool CAUMIDITarget::SendEvent(Corvel::Audio::MIDI::IConstMIDIEvent const& event)
{
  return SendMIDIPacket(mOutput, mBlockTime, event);
}

bool CAUMIDITarget::SendEvents(Corvel::Containers::IConstVector<Corvel::Audio::MIDI::IConstMIDIEvent> const& events)
{
  // Stops at the first event that is not delivered, so after false the earlier events of the list
  // have already gone out. An empty list gives true.
  for (int i = 0; i < events.GetCount(); ++i)
    if (!SendEvent(events.GetItem(i)))
      return false;
  return true;
}

namespace {

} // namespace

// ---- Elements for the "Live" quirk ----

template <class Base>
class TAUPlugLayoutElement : public Base
{
public:
  // Keeps a reference to the plug-in's tag list. The elements are made before the constructor
  // fills the lists, and through the reference they still report the tags put in later.
  TAUPlugLayoutElement(AUBase& audioUnit, std::vector<AudioChannelLayoutTag> const& tags)
    : Base(audioUnit), mTags(tags)
  {
  }

  std::vector<AudioChannelLayoutTag> GetChannelLayoutTags() override { return mTags; }

  UInt32 GetAudioChannelLayout(AudioChannelLayout* layout, Boolean& writable) override
  {
    // A layout belongs to one channel count. When the element's count no longer matches the stored
    // tag, the layout is replaced by the default for the new count instead of being reported.
    if (!mHasLayout || AudioChannelLayoutTag_GetNumberOfChannels(mLayout.mChannelLayoutTag) != this->NumberChannels()) {
      mLayout = AudioChannelLayout{};
      mLayout.mChannelLayoutTag = DefaultLayoutTag(this->NumberChannels());
      mHasLayout = true;
    }
    writable = true;
    // A null layout is a question about the size only; the size returned is the same either way.
    if (layout)
      std::memcpy(layout, &mLayout, AudioChannelLayoutSize(0));
    return AudioChannelLayoutSize(0);
  }

  OSStatus SetAudioChannelLayout(AudioChannelLayout const& layout) override
  {
    // A layout for another channel count is refused before anything is stored. Only the tag and
    // the bitmap are taken over, so what GetAudioChannelLayout copies out fits the size it
    // reports.
    if (AudioChannelLayoutTag_GetNumberOfChannels(layout.mChannelLayoutTag) != this->NumberChannels())
      return kAudioUnitErr_InvalidPropertyValue;
    mLayout = AudioChannelLayout{};
    mLayout.mChannelLayoutTag = layout.mChannelLayoutTag;
    mLayout.mChannelBitmap = layout.mChannelBitmap;
    mHasLayout = true;
    return noErr;
  }

  OSStatus RemoveAudioChannelLayout() override
  {
    // Dropping the flag is enough: the next GetAudioChannelLayout builds the default for the
    // channel count of that moment.
    mHasLayout = false;
    return noErr;
  }

private:
  std::vector<AudioChannelLayoutTag> const& mTags;
  AudioChannelLayout mLayout{};
  bool mHasLayout = false;
};

class CAUPlug::CAUPlugInputElement : public TAUPlugLayoutElement<AUInputElement>
{
public:
  using TAUPlugLayoutElement<AUInputElement>::TAUPlugLayoutElement;
};

class CAUPlug::CAUPlugOutputElement : public TAUPlugLayoutElement<AUOutputElement>
{
public:
  using TAUPlugLayoutElement<AUOutputElement>::TAUPlugLayoutElement;
};

// ---- Entry and construction ----

OSStatus CAUPlugEntry(ComponentParameters* params, void* storage)
{
  return AUComponentEntry<CAUPlug>::Dispatch(params, storage);
}

Corvel::Audio::Plugin::CAudioPluginCreationInfo CAUPlug::MakeCreationInfo()
{
  // Runs in the constructor's initialiser list before mCore exists, so it must not touch the core.
  // InitPluginSettings has to come first, since the product's own values are then written over
  // what it set.
  Corvel::Audio::Plugin::CAudioPluginCreationInfo info;
  Corvel::Audio::Plugin::InitPluginSettings(info);
  info.filter = PluginsFilters::CreateFilter();
  info.pluginGUI = PluginsFilters::CreatePluginGUI();
  info.productInfo = PluginsFilters::GetProductInfo();
  info.packageInfo = PluginsFilters::GetPackageInfo();
  info.defaultOutputRefreshRate = PluginsFilters::GetOutputRefreshRate();
  info.options = PluginsFilters::GetPluginOptions();
  return info;
}

CAUPlug::CAUPlug(ComponentInstance instance)
  : AUMIDIEffectBase(instance, false), mCore(MakeCreationInfo()),
    mOutputCommand(this, &CAUPlug::RefreshLatencyAndOutputs)
{
  // The render bypasses through the core's bypass manager.
  SetActsOnBypassEffect(true);
  IProcessInfo const& processInfo = GetProcessInfo();
  IIOConfiguration const& defaultConfiguration = Corvel::Audio::DSP::GetDefaultIOConfiguration(processInfo);

  // Buses and their channels.
  CreateElements();
  // At least one bus per side, even when the configurations list none, because
  // FindBestIOConfiguration and Initialize read element 0 of both sides.
  SetBusCount(kAudioUnitScope_Input, static_cast<UInt32>(std::max(1, GetMaxInputBusCount(processInfo))));
  SetBusCount(kAudioUnitScope_Output, static_cast<UInt32>(std::max(1, GetMaxOutputBusCount(processInfo))));
  int mainInputs = 0, mainOutputs = 0;
  GetMainChannelCounts(defaultConfiguration, mainInputs, mainOutputs);
  for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
    AUScope& elements = GetScope(scope);
    for (UInt32 j = 0; j < elements.GetNumberOfElements(); ++j) {
      // Bus 0 takes the main count and every further bus its own count in the default
      // configuration. A negative count is raised to 0 below, before the cast to unsigned would
      // make it huge.
      const int channels = j == 0 ? (scope == kAudioUnitScope_Input ? mainInputs : mainOutputs)
                                  : (scope == kAudioUnitScope_Input
                                       ? Corvel::Audio::DSP::GetInputBusChannels(defaultConfiguration, int(j))
                                       : Corvel::Audio::DSP::GetOutputBusChannels(defaultConfiguration, int(j)));
      AUIOElement* element = elements.GetIOElement(j);
      AudioStreamBasicDescription format = element->GetStreamFormat();
      ChangeNumberChannels(format, static_cast<UInt32>(std::max(0, channels)));
      element->SetStreamFormat(format);
    }
  }
  // In-place work is allowed only with one bus on each side and as many input as output channels.
  mInPlace = Inputs().GetNumberOfElements() == 1 && Outputs().GetNumberOfElements() == 1 &&
             processInfo.GetInputInfos().GetCount() == processInfo.GetOutputInfos().GetCount();

  // Parameters: the core's inputs ("Bypass" first), then its outputs.
  Corvel::Audio::Plugin::CMIDIController& controller = mCore.GetMIDIController();
  // Identifiers run on from the inputs to the outputs: with 10 inputs and 3 outputs, the outputs
  // are 10 to 12. FindAdapter, SetParameter and GetParameterInfo all rely on this split.
  mInputParams.Bind(GetComponentInstance(), mCore.GetInputParamInfos(), controller.GetInputMIDISettings(), 0);
  mOutputParams.Bind(GetComponentInstance(), mCore.GetOutputParamInfos(), controller.GetOutputMIDISettings(),
                     static_cast<AudioUnitParameterID>(mInputParams.GetCount()));
  const int count = GetParameterCount();
  AUElement* globals = Globals().GetElement(0);
  globals->UseIndexedParameters(static_cast<UInt32>(count));
  // The plug-in publishes its outputs to the element itself: the entry ignores host writes to them.
  for (int k = 0; k < mOutputParams.GetCount(); ++k)
    mOutputParams.GetAdapter(k).SetOwnElement(globals);
  mStoredValues.assign(static_cast<size_t>(count), 0.0);
  auto adapterAt = [this](int id) -> CAUParamAdapter& {
    return id < mInputParams.GetCount() ? mInputParams.GetAdapter(id)
                                        : mOutputParams.GetAdapter(id - mInputParams.GetCount());
  };
  // First pass: the element holds each parameter's own default before the core is connected. The
  // pass after the preset replaces these values.
  for (int id = 0; id < count; ++id) {
    CAUParamAdapter& adapter = adapterAt(id);
    globals->SetParameter(AudioUnitParameterID(id),
                          static_cast<AudioUnitParameterValue>(adapter.ToNormalized(adapter.GetInfo().GetDefault())));
  }
  mCore.Connect(&mInputParams, &mOutputParams, &mOutputCommand);
  mCore.LoadDefaultPreset();
  // Second pass, now from the adapters, because the default preset may have moved them. The values
  // are also kept in mStoredValues, which GetParameterInfo reports as the defaults, so a host's
  // "reset to default" returns to the preset's value and not to the info's.
  for (int id = 0; id < count; ++id) {
    CAUParamAdapter& adapter = adapterAt(id);
    globals->SetParameter(AudioUnitParameterID(id),
                          static_cast<AudioUnitParameterValue>(adapter.ToNormalized(adapter.GetValue())));
    mStoredValues[static_cast<size_t>(id)] = adapter.GetValue();
  }

  // Render records and MIDI.
  SizeChannelRecords(processInfo.GetInputInfos().GetCount(), processInfo.GetOutputInfos().GetCount());
  CacheBusChannels();
  mOutputEvent.SetLength(3);
  mInputEvent.SetLength(3);
  mMIDIQueue.reserve(kMIDIQueueSize);
  mMIDIQueue.clear();

  // Channel pairs, one per configuration (and the option's 1-in/1-out).
  const int configurations = Corvel::Audio::DSP::GetIOConfigurationsCount(processInfo);
  const bool inputElementOption = PluginsFilters::GetInputElementOption();
  // The list stays empty only for a music device with at most one configuration and no input
  // element option. That changes later rules: ChangeStreamFormat checks each bus against the
  // default configuration, Initialize skips its pair check, and FindBestIOConfiguration demands an
  // exact match.
  if (!(configurations <= 1 && !inputElementOption &&
        GetComponentDescription().componentType == kAudioUnitType_MusicDevice)) {
    for (int i = 0; i < configurations; ++i) {
      int inputs = 0, outputs = 0;
      GetMainChannelCounts(Corvel::Audio::DSP::GetIOConfiguration(processInfo, i), inputs, outputs);
      mChannelPairs.push_back({static_cast<SInt16>(inputs), static_cast<SInt16>(outputs)});
    }
    if (inputElementOption)
      mChannelPairs.push_back({1, 1});
  }

  if (IsLiveHost()) {
    mInputLayoutTags.assign(1, kAudioChannelLayoutTag_UseChannelDescriptions);
    mOutputLayoutTags.assign(1, kAudioChannelLayoutTag_UseChannelDescriptions);
  }
}

CAUPlug::~CAUPlug()
{
  // Closed first, while the adapters and the output command it was connected to still exist;
  // members are destroyed only after this body. The preset names were created by GetPresets and
  // are owned here.
  mCore.Close();
  for (AUPreset& preset : mFactoryPresets)
    if (preset.presetName)
      CFRelease(preset.presetName);
}

IProcessInfo const& CAUPlug::GetProcessInfo() const
{
  return mCore.GetFilter()->GetProcessInfo();
}

void CAUPlug::SizeChannelRecords(int inputs, int outputs)
{
  // A negative count is taken as 0, since converted to size_t it would ask for an enormous vector.
  mInputRecords.resize(static_cast<size_t>(std::max(0, inputs)));
  mOutputRecords.resize(static_cast<size_t>(std::max(0, outputs)));
}

void CAUPlug::CacheBusChannels()
{
  // Copies the current configuration's bus widths and the element pointers into plain vectors, so
  // rendering needs no lookup through the core or the scopes. The copies go stale when the
  // configuration or the set of elements changes, so any code that changes either must call this
  // again afterwards, as Initialize does.
  IIOConfiguration const& current = mCore.GetFilter()->GetCurrentIOConfiguration();
  mInputBusChannels.resize(static_cast<size_t>(std::max(0, Corvel::Audio::DSP::GetInputBusesCount(current))));
  for (size_t b = 0; b < mInputBusChannels.size(); ++b)
    mInputBusChannels[b] = std::max(0, Corvel::Audio::DSP::GetInputBusChannels(current, int(b)));
  mOutputBusChannels.resize(static_cast<size_t>(std::max(0, Corvel::Audio::DSP::GetOutputBusesCount(current))));
  for (size_t b = 0; b < mOutputBusChannels.size(); ++b)
    mOutputBusChannels[b] = Corvel::Audio::DSP::GetOutputBusChannels(current, int(b));
  mInputElements.resize(Inputs().GetNumberOfElements());
  for (size_t b = 0; b < mInputElements.size(); ++b)
    mInputElements[b] = GetInput(UInt32(b));
  mOutputElements.resize(Outputs().GetNumberOfElements());
  for (size_t b = 0; b < mOutputElements.size(); ++b)
    mOutputElements[b] = GetOutput(UInt32(b));
}

AUElement* CAUPlug::CreateElement(AudioUnitScope scope, AudioUnitElement element)
{
  // The constructor's body calls CreateElements, and by then the object is a CAUPlug, so this
  // override is reached. Called from a base constructor instead, the base layer's version would
  // run and the layout elements would not be made.
  if (IsLiveHost()) {
    if (scope == kAudioUnitScope_Input)
      return new CAUPlugInputElement(*this, mInputLayoutTags);
    if (scope == kAudioUnitScope_Output)
      return new CAUPlugOutputElement(*this, mOutputLayoutTags);
  }
  return AUMIDIEffectBase::CreateElement(scope, element);
}

// ---- Host ----

void CAUPlug::SetHostExecutablePathForTesting(std::string const& path)
{
  // An empty path hands the decision back to the process's own executable. Units that exist
  // already keep the elements they were built with.
  std::lock_guard<std::mutex> lock(gHostPathLock);
  gHostPath = path;
}

bool CAUPlug::IsLiveHost()
{
  std::string path;
  {
    std::lock_guard<std::mutex> lock(gHostPathLock);
    path = gHostPath;
  }
  if (path.empty()) {
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the returned length marks the end of the path. When
    // the link cannot be read, the host counts as an ordinary one.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
      return false;
    path.assign(buffer, static_cast<size_t>(length));
  }
  // Only the start of the file name decides, not the folders: "/opt/tools/live-engine" matches,
  // while "/opt/live/engine" and "/opt/LIVE" do not.
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.compare(0, 4, "live") == 0 || name.compare(0, 4, "Live") == 0;
}

// Packs a dotted version into one number, the major part from bit 16 up. With three or more parts,
// the second and third are placed at bits 8 and 0: "1.2.3" gives 0x010203. With a single part
// after the dot its digits are spread instead: "1.23" gives 0x010203 as well, and "2" gives
// 0x020000. Parts after the third are ignored; null or empty text gives 0.
UInt32 CAUPlug::VersionFromText(char const* text)
{
  if (!text || !*text)
    return 0;
  std::vector<std::string> parts;
  std::string part;
  for (char const* c = text; *c; ++c) {
    if (*c == '.') {
      parts.push_back(part);
      part.clear();
    } else {
      part += *c;
    }
  }
  parts.push_back(part);
  auto number = [](std::string const& digits) -> UInt32 {
    UInt32 value = 0;
    for (char c : digits) {
      // Reading ends at the first character that is no digit, so "3b1" counts as 3 and an empty
      // part as 0.
      if (c < '0' || c > '9')
        break;
      value = value * 10 + static_cast<UInt32>(c - '0');
    }
    return value;
  };
  UInt32 version = number(parts[0]) << 16;
  if (parts.size() >= 3) {
    version |= number(parts[1]) << 8;
    version |= number(parts[2]);
    return version;
  }
  // One part after the dot: each digit in its own byte, from bits 8 down.
  int shift = 8;
  for (size_t p = 1; p < parts.size(); ++p)
    for (char c : parts[p]) {
      // The shift goes 8, 0, -8, so a third digit ends the loop before it would be shifted by a
      // negative count, which the language leaves undefined: "1.234" gives the same as "1.23".
      if (shift < 0 || c < '0' || c > '9')
        break;
      version |= static_cast<UInt32>(c - '0') << shift;
      shift -= 8;
    }
  return version;
}

OSStatus CAUPlug::Version()
{
  // Worked out once per module and shared by its instances, so the first instance's product text
  // decides the answer for later ones.
  static const UInt32 version = VersionFromText(mCore.GetEffectiveProductInfo().GetVersion());
  return static_cast<OSStatus>(version);
}

// ---- Formats and initialisation ----

UInt32 CAUPlug::SupportedNumChannels(AUChannelInfo const** outPairs)
{
  // A null pointer asks for the count alone. The pairs belong to the instance and are filled only
  // in its constructor, so the pointer handed out holds for the instance's life.
  if (outPairs)
    *outPairs = mChannelPairs.empty() ? nullptr : mChannelPairs.data();
  return static_cast<UInt32>(mChannelPairs.size());
}

OSStatus CAUPlug::ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                     AudioStreamBasicDescription const& previous,
                                     AudioStreamBasicDescription const& format)
{
  if (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output)
    return AUMIDIEffectBase::ChangeStreamFormat(scope, element, previous, format);
  const bool input = scope == kAudioUnitScope_Input;
  const int channels = static_cast<int>(format.mChannelsPerFrame);
  bool accepted = false;
  if (!mChannelPairs.empty()) {
    // The host sets one side at a time, so a count passes when any pair has it on that side.
    // Whether both sides together form a listed pair cannot be known yet and is left to
    // Initialize.
    for (AUChannelInfo const& pair : mChannelPairs)
      accepted = accepted || (input ? pair.inChannels : pair.outChannels) == channels;
  } else {
    IIOConfiguration const& configuration = Corvel::Audio::DSP::GetDefaultIOConfiguration(GetProcessInfo());
    const int buses = input ? Corvel::Audio::DSP::GetInputBusesCount(configuration)
                            : Corvel::Audio::DSP::GetOutputBusesCount(configuration);
    // The bus test stands first so that the configuration is not asked about a bus it does not
    // have.
    accepted = static_cast<int>(element) < buses &&
               channels == (input ? Corvel::Audio::DSP::GetInputBusChannels(configuration, int(element))
                                  : Corvel::Audio::DSP::GetOutputBusChannels(configuration, int(element)));
  }
  if (!accepted)
    return kAudioUnitErr_FormatNotSupported;
  // Reached only for an accepted format: a stored layout describes the old channel count and has
  // to go, while a refused format must leave it in place.
  if (format.mChannelsPerFrame != previous.mChannelsPerFrame)
    RemoveAudioChannelLayout(scope, element);
  return AUMIDIEffectBase::ChangeStreamFormat(scope, element, previous, format);
}

int CAUPlug::FindBestIOConfiguration()
{
  IProcessInfo const& processInfo = GetProcessInfo();
  const int inputElements = static_cast<int>(Inputs().GetNumberOfElements());
  const int outputElements = static_cast<int>(Outputs().GetNumberOfElements());
  if (inputElements == 0 || outputElements == 0)
    return -1;
  const int input0 = static_cast<int>(GetInput(0)->NumberChannels());
  const int output0 = static_cast<int>(GetOutput(0)->NumberChannels());
  int best = -1;
  long bestScore = 0;
  bool bestExact = false;
  // Runs downwards and accepts equal scores, so among equals the lowest index wins. A score of 0
  // means that nothing matched, and such a configuration is not taken.
  for (int i = Corvel::Audio::DSP::GetIOConfigurationsCount(processInfo) - 1; i >= 0; --i) {
    IIOConfiguration const& configuration = Corvel::Audio::DSP::GetIOConfiguration(processInfo, i);
    int inputs = 0, outputs = 0;
    GetMainChannelCounts(configuration, inputs, outputs);
    const int inputBuses = Corvel::Audio::DSP::GetInputBusesCount(configuration);
    const int outputBuses = Corvel::Audio::DSP::GetOutputBusesCount(configuration);
    // The weights rank the matches: main channel counts first, then bus counts, then the widths of
    // further buses. A configuration that matches both main counts and both bus counts gets
    // 2020000; one that misses the main input gets 1020000, and matching side buses at 10 points
    // each do not make up for that.
    long score = 0;
    bool exact = inputs == input0 && outputs == output0;
    score += inputs == input0 ? 1000000 : 0;
    score += outputs == output0 ? 1000000 : 0;
    score += inputBuses == inputElements ? 10000 : 0;
    score += outputBuses == outputElements ? 10000 : 0;
    for (int j = 1; j < std::min(inputBuses, inputElements); ++j) {
      const bool match = Corvel::Audio::DSP::GetInputBusChannels(configuration, j) ==
                         static_cast<int>(GetInput(UInt32(j))->NumberChannels());
      score += match ? 10 : 0;
      exact = exact && match;
    }
    for (int j = 1; j < std::min(outputBuses, outputElements); ++j) {
      const bool match = Corvel::Audio::DSP::GetOutputBusChannels(configuration, j) ==
                         static_cast<int>(GetOutput(UInt32(j))->NumberChannels());
      score += match ? 10 : 0;
      exact = exact && match;
    }
    if (score != 0 && score >= bestScore) {
      best = i;
      bestScore = score;
      bestExact = exact;
    }
  }
  if (best < 0)
    return -1;
  // With a pair list the best near match will do, because Initialize has already held the main
  // counts against the list. Without one, every compared channel count must be equal, otherwise
  // the answer is -1 and Initialize refuses the format.
  return !mChannelPairs.empty() || bestExact ? best : -1;
}

// Adds up the channels of the buses that both the configuration and the unit have, then limits the
// sum to the channels the configuration describes. Output buses of 2, 2 and 2 on a unit with two
// output elements give 4, provided the configuration has at least 4 output infos.
void CAUPlug::GetConfigurationChannelCounts(int index, int& inputs, int& outputs)
{
  IIOConfiguration const& configuration = Corvel::Audio::DSP::GetIOConfiguration(GetProcessInfo(), index);
  inputs = 0;
  outputs = 0;
  const int inputBuses = std::min(Corvel::Audio::DSP::GetInputBusesCount(configuration),
                                  static_cast<int>(Inputs().GetNumberOfElements()));
  for (int j = 0; j < inputBuses; ++j)
    inputs += Corvel::Audio::DSP::GetInputBusChannels(configuration, j);
  inputs = std::min(inputs, configuration.GetInputInfos().GetCount());
  const int outputBuses = std::min(Corvel::Audio::DSP::GetOutputBusesCount(configuration),
                                   static_cast<int>(Outputs().GetNumberOfElements()));
  for (int j = 0; j < outputBuses; ++j)
    outputs += Corvel::Audio::DSP::GetOutputBusChannels(configuration, j);
  outputs = std::min(outputs, configuration.GetOutputInfos().GetCount());
}

void CAUPlug::SetName(AudioUnitScope scope, AudioUnitElement element, char const* name)
{
  // A null name becomes an empty text, since the string function needs a valid pointer. The
  // release below balances this create.
  CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, name ? name : "", kCFStringEncodingUTF8);
  SafeGetElement(scope, element)->SetName(string);
  CFRelease(string);
}

OSStatus CAUPlug::Initialize()
{
  AUMIDIEffectBase::Initialize();  // its status is not used
  // A rate that reached an element without the property's check (or from an older state) never reaches
  // the core.
  if (!IsUsableSampleRate(GetSampleRate()))
    return kAudioUnitErr_FormatNotSupported;
  // Checks the pair as a whole: with pairs 1-1 and 2-2, an input of 1 and an output of 2 each pass
  // ChangeStreamFormat, and the combination is refused here. Without a list the search below has
  // to decide alone.
  if (!mChannelPairs.empty()) {
    const SInt16 inputs = static_cast<SInt16>(GetInput(0)->NumberChannels());
    const SInt16 outputs = static_cast<SInt16>(GetOutput(0)->NumberChannels());
    bool listed = false;
    for (AUChannelInfo const& pair : mChannelPairs)
      listed = listed || (pair.inChannels == inputs && pair.outChannels == outputs);
    if (!listed)
      return kAudioUnitErr_FormatNotSupported;
  }
  const int index = FindBestIOConfiguration();
  if (index < 0)
    return kAudioUnitErr_FormatNotSupported;
  int inputs = 0, outputs = 0;
  GetConfigurationChannelCounts(index, inputs, outputs);
  Corvel::Audio::DSP::CFilterSetup setup;
  setup.mApplyDefaults = false;
  setup.mMaxBlockSize = static_cast<int>(GetMaxFramesPerSlice());
  setup.mVariationsCount = 1;
  setup.mIOConfigurationIndex = index;
  setup.mInputChannels = inputs;
  setup.mOutputChannels = outputs;
  mCore.InitializeProcessing(GetSampleRate(), setup);

  // InitializeProcessing may have switched the configuration, so the records, the bus caches and
  // the latency are read after it; taken earlier, they would describe the former layout.
  IIOConfiguration const& current = mCore.GetFilter()->GetCurrentIOConfiguration();
  SizeChannelRecords(current.GetInputInfos().GetCount(), current.GetOutputInfos().GetCount());
  CacheBusChannels();
  // -1 equals neither bypass state, so the next block hands the state to the bypass manager again
  // even when it has not changed.
  mBypassSent = -1;
  mLatency = mCore.GetBypassManager().GetLatency();
  mRendered = false;

  for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
    auto const& buses = scope == kAudioUnitScope_Input ? current.GetInputBusInfos() : current.GetOutputBusInfos();
    for (UInt32 i = 0; i < GetScope(scope).GetNumberOfElements(); ++i) {
      // The elements were created for the largest bus count of all configurations, so the chosen
      // one may have fewer; the surplus elements get a name that says so.
      if (static_cast<int>(i) < buses.GetCount())
        SetName(scope, i, buses.GetItem(int(i)).GetName());
      else
        SetName(scope, i, i == 0 ? "Main" : "Not Used");
    }
  }
  return noErr;
}

void CAUPlug::Cleanup()
{
  AUMIDIEffectBase::Cleanup();
}

OSStatus CAUPlug::Reset(AudioUnitScope scope, AudioUnitElement element)
{
  mCore.ResetDSP();
  // Forgets the last block. Otherwise a host that starts again at the same sample time would be
  // given the old buffers instead of a new block.
  mRendered = false;
  mBypassSent = -1;
  return AUMIDIEffectBase::Reset(scope, element);
}

// ---- Parameters ----

OSStatus CAUPlug::SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                               AudioUnitParameterValue value, UInt32 bufferOffset)
{
  // Host values are normalised: a non-finite one is refused, others are clamped to 0..1. Output
  // parameters are the plug-in's to publish: a host write to one is ignored.
  if (scope == kAudioUnitScope_Global) {
    if (!std::isfinite(value))
      return kAudioUnitErr_InvalidParameterValue;
    value = std::min(1.0f, std::max(0.0f, value));
    // Compared in 64 bits, because identifiers are unsigned and a large one converted to int could
    // turn negative and pass for an input. An identifier past the outputs goes on to the base
    // layer, whose status is the answer.
    if (static_cast<int64_t>(id) >= mInputParams.GetCount() &&
        static_cast<int64_t>(id) - mInputParams.GetCount() < mOutputParams.GetCount())
      return noErr;
  }
  OSStatus status = AUMIDIEffectBase::SetParameter(id, scope, element, value, bufferOffset);
  if (scope == kAudioUnitScope_Global) {
    const int inputs = mInputParams.GetCount();
    // Only global inputs reach an adapter. When this write began in SetValueToHost, the adapter
    // already holds the value and drops it, which ends the round trip.
    if (static_cast<int64_t>(id) < inputs)
      mInputParams.GetAdapter(int(id)).SetNormalizedValue(value);
  }
  return status;
}

void CAUPlug::SetBypassEffect(bool bypass)
{
  // The host's own value: the parameter follows it without an event back to the host.
  if (mInputParams.GetCount() > 0)
    mInputParams.GetAdapter(0).SetValueToHost(bypass ? 1.0 : 0.0);
  AUMIDIEffectBase::SetBypassEffect(bypass);
}

OSStatus CAUPlug::GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& outInfo)
{
  outInfo = AudioUnitParameterInfo{};
  outInfo.flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_CanRamp |
                  kAudioUnitParameterFlag_IsHighResolution | kAudioUnitParameterFlag_ValuesHaveStrings;
  if (mOutputParams.GetCount() > 0)
    outInfo.flags |= kAudioUnitParameterFlag_IsElementMeta;
  if (scope != kAudioUnitScope_Global)
    return kAudioUnitErr_InvalidParameter;
  const int inputs = mInputParams.GetCount();
  CAUParamAdapter* adapter = nullptr;
  char const* prefix = "";
  if (static_cast<int64_t>(id) < inputs) {
    adapter = &mInputParams.GetAdapter(int(id));
  } else {
    const int64_t k = static_cast<int64_t>(id) - inputs;
    if (k >= mOutputParams.GetCount())
      return kAudioUnitErr_InvalidParameter;
    adapter = &mOutputParams.GetAdapter(int(k));
    prefix = "OUT:";
  }
  outInfo.flags |= kAudioUnitParameterFlag_IsWritable;
  // The branches above have checked the identifier, so it is a valid index here. The stored value
  // is in plug-in units and goes through the adapter to become the 0..1 value the host expects.
  FillParameterInfo(outInfo, prefix, adapter->GetInfo(), adapter->ToNormalized(mStoredValues[id]));
  return noErr;
}

void CAUPlug::FillParameterInfo(AudioUnitParameterInfo& outInfo, char const* prefix,
                                Corvel::DataModel::Objects::IConstParamInfo const& info, double defaultValue)
{
  const std::string name = std::string(prefix) + (info.GetName() ? info.GetName() : "");
  outInfo.cfNameString = CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8);
  // The second flag passes the created string on to the host, which releases it; releasing it here
  // as well would free it too early.
  outInfo.flags |= kAudioUnitParameterFlag_HasCFNameString | kAudioUnitParameterFlag_CFNameRelease;
  std::memset(outInfo.name, 0, sizeof outInfo.name);
  // The fixed field takes the name only when it fits together with its terminating zero. A longer
  // name leaves the field empty, which avoids a cut in the middle of a UTF-8 character; the full
  // name is in cfNameString.
  if (name.size() < sizeof outInfo.name)
    std::memcpy(outInfo.name, name.c_str(), name.size() + 1);
  if (info.GetType() == Corvel::DataModel::Objects::kParamTypeBoolean) {
    outInfo.unit = kAudioUnitParameterUnit_Boolean;
  } else {
    outInfo.unit = kAudioUnitParameterUnit_CustomUnit;
    // Hosts do not release the unit name: one static empty string of the module.
    static CConstantString const emptyUnit("");
    outInfo.unitName = &emptyUnit;
  }
  outInfo.minValue = 0.0f;
  outInfo.maxValue = 1.0f;
  outInfo.defaultValue = static_cast<AudioUnitParameterValue>(defaultValue);
}

// ---- Properties ----

namespace {

// GetPropertyInfo answers this identifier with a size, while GetProperty has no case for it and
// passes it to the base layer.
constexpr AudioUnitPropertyID kDeclaredOnlyProperty = 1000;
constexpr char const* kStateKey = "QVA_PluginState";

void LogAdapterError(char const* message)
{
  std::fprintf(stderr, "%s: %s\n", PluginsFilters::GetProductInfo()->GetName(), message);
}

} // namespace

// Identifiers below the input count are inputs and the following ones outputs; anything beyond
// gives null, which the caller has to test. The 64-bit arithmetic keeps large unsigned identifiers
// from wrapping into the valid range.
CAUParamAdapter* CAUPlug::FindAdapter(AudioUnitParameterID id)
{
  const int inputs = mInputParams.GetCount();
  if (static_cast<int64_t>(id) < inputs)
    return &mInputParams.GetAdapter(int(id));
  const int64_t k = static_cast<int64_t>(id) - inputs;
  return k < mOutputParams.GetCount() ? &mOutputParams.GetAdapter(int(k)) : nullptr;
}

OSStatus CAUPlug::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                  UInt32& outDataSize, Boolean& outWritable)
{
  if (scope == kAudioUnitScope_Global) {
    // Read-only unless a case below says otherwise, as those for the MIDI callback and the offline
    // flag do; these are the two that SetProperty handles itself.
    outWritable = false;
    switch (id) {
    case kAudioUnitProperty_CocoaUI:
      // Tested on disk at each call, so the view is offered only while its bundle is there to be
      // loaded. GetProperty makes the same test, as a host may ask it directly.
      if (!HasCocoaViewBundle())
        return fnfErr;
      outDataSize = sizeof(AudioUnitCocoaViewInfo);
      return noErr;
    case kAudioUnitProperty_ParameterStringFromValue:
    case kAudioUnitProperty_ParameterValueFromString:
      // For these two properties the host passes the parameter's identifier as the element.
      // GetProperty does not use the element for them: it takes the identifier from the request
      // itself.
      if (static_cast<int64_t>(element) >= GetParameterCount())
        return kAudioUnitErr_InvalidElement;
      outDataSize = id == kAudioUnitProperty_ParameterStringFromValue ? sizeof(AudioUnitParameterStringFromValue)
                                                                      : sizeof(AudioUnitParameterValueFromString);
      return noErr;
    case kAudioUnitProperty_MIDIOutputCallbackInfo:
      outDataSize = sizeof(CFArrayRef);
      return noErr;
    case kAudioUnitProperty_MIDIOutputCallback:
      outDataSize = sizeof(AUMIDIOutputCallbackStruct);
      outWritable = true;
      return noErr;
    case kAudioUnitProperty_OfflineRender:
      outDataSize = sizeof(UInt32);
      outWritable = true;
      return noErr;
    case kAUEditorProperty:
      outDataSize = sizeof(CAUEditorRecord);
      return noErr;
    case kDeclaredOnlyProperty:
      outDataSize = sizeof(UInt32);
      return noErr;
    default:
      break;
    }
  }
  return AUMIDIEffectBase::GetPropertyInfo(id, scope, element, outDataSize, outWritable);
}

std::string CAUPlug::GetCocoaViewBundlePath()
{
  // Asks the loader which file contains CAUPlugEntry, so the path follows the bundle to wherever
  // it is installed. A module at "/a/bin/plug" leads to "/a/bin/../Resources/" followed by the
  // view bundle's name. Empty when the loader has no answer.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void const*>(&CAUPlugEntry), &info) == 0 || !info.dli_fname)
    return std::string();
  std::string folder = info.dli_fname;
  const size_t slash = folder.find_last_of('/');
  folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
  char const* bundle = PluginsFilters::GetCocoaViewBundleName();
  return folder + "/../Resources/" + (bundle ? bundle : "");
}

bool CAUPlug::HasCocoaViewBundle()
{
  const std::string path = GetCocoaViewBundlePath();
  struct stat info;
  // A bundle is a folder, so a plain file of that name does not count.
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

OSStatus CAUPlug::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* outData)
{
  if (scope != kAudioUnitScope_Global)
    return AUMIDIEffectBase::GetProperty(id, scope, element, outData);
  switch (id) {
  case kAudioUnitProperty_CocoaUI: {
    if (!HasCocoaViewBundle())
      return fnfErr;
    const std::string path = GetCocoaViewBundlePath();
    CFStringRef pathString = CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, pathString, kCFURLPOSIXPathStyle, true);
    if (pathString)
      CFRelease(pathString);
    if (!url)
      return fnfErr;
    char const* factory = PluginsFilters::GetCocoaViewFactoryName();
    AudioUnitCocoaViewInfo view{};
    // The URL and the class name are created for the caller: the host owns both after this call
    // and releases them, so neither is released here.
    view.mCocoaAUViewBundleLocation = url;
    view.mCocoaAUViewClass[0] = CFStringCreateWithCString(kCFAllocatorDefault, factory ? factory : "",
                                                          kCFStringEncodingUTF8);
    std::memcpy(outData, &view, sizeof view);
    return noErr;
  }
  case kAudioUnitProperty_ParameterStringFromValue: {
    AudioUnitParameterStringFromValue request;
    // The host's buffer is both question and answer. It is copied out, completed and copied back,
    // which asks no particular alignment of the buffer.
    std::memcpy(&request, outData, sizeof request);
    CAUParamAdapter* adapter = FindAdapter(request.inParamID);
    if (!adapter)
      return kAudioUnitErr_InvalidElement;
    // Without a value in the request, the text is made for the parameter's current value. A given
    // value is normalised and has to be turned into plug-in units first.
    const double value = request.inValue ? adapter->FromNormalized(*request.inValue) : adapter->GetValue();
    request.outString = nullptr;
    char* text = nullptr;
    adapter->GetInfo().GetValueToText().ToText(text, value);
    if (text) {
      // The converter's text is an array the caller frees, so it is copied before the delete. A
      // unit is added after a space: "3.0" with the unit "dB" becomes "3.0 dB". When the converter
      // gives no text, the call still succeeds with a null string.
      std::string result = text;
      delete[] text;
      char const* unit = adapter->GetInfo().GetUnit();
      if (unit && *unit)
        result += std::string(" ") + unit;
      request.outString = CFStringCreateWithCString(kCFAllocatorDefault, result.c_str(), kCFStringEncodingUTF8);
    }
    std::memcpy(outData, &request, sizeof request);
    return noErr;
  }
  case kAudioUnitProperty_ParameterValueFromString: {
    AudioUnitParameterValueFromString request;
    std::memcpy(&request, outData, sizeof request);
    CAUParamAdapter* adapter = FindAdapter(request.inParamID);
    if (!adapter)
      return kAudioUnitErr_InvalidElement;
    if (!request.inString)
      return kAudioUnitErr_InvalidPropertyValue;
    // The maximum size counts the characters' bytes only; the added 1 makes room for the
    // terminating zero, without which a text that fills the buffer could not be copied out.
    const CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(request.inString),
                                                           kCFStringEncodingUTF8) + 1;
    std::vector<char> text(static_cast<size_t>(size));
    if (!CFStringGetCString(request.inString, text.data(), size, kCFStringEncodingUTF8))
      return kAudioUnitErr_InvalidPropertyValue;
    double value = 0.0;
    // A text that is no value of the parameter, or one outside its range, is refused (not limited), as the
    // offline renderer refuses it; the answer tells which.
    if (!Corvel::DataModel::Objects::ParamValueFromText(adapter->GetInfo(), text.data(), value))
      return kAudioUnitErr_InvalidPropertyValue;
    if (value < adapter->GetInfo().GetMin() || value > adapter->GetInfo().GetMax())
      return kAudioUnitErr_InvalidParameterValue;
    // The text and the range check are in plug-in units, but the host knows the parameter as 0..1,
    // so the answer is converted last.
    request.outValue = static_cast<AudioUnitParameterValue>(adapter->ToNormalized(value));
    std::memcpy(outData, &request, sizeof request);
    return noErr;
  }
  case kAudioUnitProperty_MIDIOutputCallbackInfo: {
    CFMutableArrayRef names = CFArrayCreateMutable(kCFAllocatorDefault, 1, nullptr);
    // A constant string of the module; the array (no callbacks) neither retains nor releases it.
    static CConstantString const midiOut("MIDI Out");
    CFArrayAppendValue(names, &midiOut);
    CFArrayRef result = names;
    std::memcpy(outData, &result, sizeof result);
    return noErr;
  }
  case kAudioUnitProperty_OfflineRender: {
    const UInt32 offline = mOfflineRender.load();
    std::memcpy(outData, &offline, sizeof offline);
    return noErr;
  }
  case kAUEditorProperty: {
    // The record carries a bare pointer. The editor still belongs to the core, so the view must
    // have let go of it before this unit is destroyed.
    CAUEditorRecord record{kAUEditorRecordMagic, kAUEditorRecordVersion, mCore.GetPluginGUI()};
    std::memcpy(outData, &record, sizeof record);
    return noErr;
  }
  default:
    return AUMIDIEffectBase::GetProperty(id, scope, element, outData);
  }
}

OSStatus CAUPlug::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              void const* data, UInt32 dataSize)
{
  if (scope == kAudioUnitScope_Global && id == kAudioUnitProperty_MIDIOutputCallback) {
    // The size must match exactly, since the whole struct is copied. A struct with a null callback
    // is accepted and turns MIDI output off: SendMIDIPacket and PublishOutputParams both test for
    // it.
    if (dataSize != sizeof(AUMIDIOutputCallbackStruct) || !data)
      return kAudioUnitErr_InvalidParameter;
    std::memcpy(&mMIDIOutput, data, sizeof mMIDIOutput);
    return noErr;
  }
  if (scope == kAudioUnitScope_Global && id == kAudioUnitProperty_OfflineRender) {
    if (dataSize != sizeof(UInt32) || !data)
      return kAudioUnitErr_InvalidParameter;
    UInt32 offline = 0;
    std::memcpy(&offline, data, sizeof offline);
    // Every non-zero value is stored as 1, so a host reads back 0 or 1. ProcessBlock looks at this
    // flag in each block to decide whether deferred work runs there.
    mOfflineRender.store(offline != 0 ? 1 : 0);
    // The plug-ins in the slots render the same way.
    mCore.SetOfflineRender(offline != 0);
    return noErr;
  }
  return AUMIDIEffectBase::SetProperty(id, scope, element, data, dataSize);
}

// ---- Factory presets and host state ----

OSStatus CAUPlug::GetPresets(CFArrayRef* outData)
{
  if (!outData)
    return noErr;
  Corvel::Containers::IConstVector<Corvel::Audio::Plugin::IPreset> const& presets = mCore.GetFactoryPresets();
  const int count = presets.GetCount();
  // The names of an earlier call are released before the list is rebuilt, so an array handed out
  // before must not be used after this point.
  for (AUPreset& preset : mFactoryPresets)
    if (preset.presetName)
      CFRelease(preset.presetName);
  mFactoryPresets.assign(static_cast<size_t>(count), AUPreset{0, nullptr});
  CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, count, nullptr);
  for (int i = 0; i < count; ++i) {
    char const* name = presets.GetItem(i).GetName();
    mFactoryPresets[size_t(i)].presetNumber = i;
    mFactoryPresets[size_t(i)].presetName =
      CFStringCreateWithCString(kCFAllocatorDefault, name ? name : "", kCFStringEncodingUTF8);
    // The array holds pointers into mFactoryPresets, without callbacks to retain anything. The
    // vector therefore gets its full size before this loop: growing it here would move the entries
    // and leave the pointers dangling.
    CFArrayAppendValue(array, &mFactoryPresets[size_t(i)]);
  }
  *outData = array;
  return noErr;
}

OSStatus CAUPlug::NewFactoryPresetSet(AUPreset const& preset)
{
  Corvel::Containers::IConstVector<Corvel::Audio::Plugin::IPreset> const& presets = mCore.GetFactoryPresets();
  // Checked before the core's current index moves, so an unknown number changes nothing.
  if (preset.presetNumber < 0 || preset.presetNumber >= presets.GetCount())
    return kAudioUnitErr_InvalidProperty;
  mCore.SetCurrentPresetIndex(preset.presetNumber);
  Corvel::Audio::Plugin::IPreset const& chosen = presets.GetItem(preset.presetNumber);
  // The list gives read-only access, hence the cast. The undo step is pushed after the load, so
  // that the history records the state the preset produced.
  const_cast<Corvel::Audio::Plugin::IPreset&>(chosen).Load();
  mCore.GetUndoHistory().PushState();
  CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, chosen.GetName() ? chosen.GetName() : "",
                                               kCFStringEncodingUTF8);
  SetAFactoryPresetAsCurrent(AUPreset{preset.presetNumber, name});
  CFRelease(name);
  return noErr;
}

OSStatus CAUPlug::SaveState(CFPropertyListRef* outData)
{
  OSStatus status = AUMIDIEffectBase::SaveState(outData);
  if (status != noErr)
    return status;
  // Failures from here on go through this function: the dictionary made by the base layer is
  // released and the host's pointer cleared, so a failed save leaves the caller nothing to free.
  auto fail = [&](char const* message) {
    LogAdapterError(message);
    CFRelease(*outData);
    *outData = nullptr;
    return kAudioUnitErr_CannotDoInCurrentContext;
  };
  // The state is always written: when the hosted plug-ins' own data would take it past the size a state
  // may be read back at, the largest blocks are left out (each reported), until the rest fits. A first
  // write measures them (written empty).
  const std::uint64_t bound = Corvel::Audio::PluginHost::kMaxStateDocumentSize;
  std::vector<Corvel::Audio::Plugin::SSlotData> records;
  std::uint64_t rest = 0;
  {
    // The plan is not an argument of WriteState; it takes effect by existing while the state is
    // written. It must therefore be constructed before the write, and its records must be fetched
    // before this scope ends.
    Corvel::Audio::Plugin::CSlotDataPlan measuring(true);
    Corvel::Serialization::CXmlDataObject document("Preset", 0);
    char* text = nullptr;
    // Any of the three conditions ends the save. The delete is right for each of them, as text
    // starts as null and deleting null does nothing.
    if (!mCore.WriteState(document) || !document.Print(text) || !text) {
      delete[] text;
      return fail("the plug-in state could not be written");
    }
    rest = std::strlen(text);
    delete[] text;
    records = measuring.GetRecords();
  }
  std::set<int> leftOut = Corvel::Audio::Plugin::ChooseLeftOutSlots(records, rest, bound);
  char* text = nullptr;
  size_t length = 0;
  // The first choice rests on measured sizes; each round then writes the real document and checks
  // its length. If it is still too long, the next choice is asked for at least one slot more. Once
  // as many slots are left out as were recorded and the text still does not fit, the save fails
  // instead of going round again.
  for (;;) {
    Corvel::Audio::Plugin::CSlotDataPlan plan(false, leftOut);
    Corvel::Serialization::CXmlDataObject document("Preset", 0);
    if (!mCore.WriteState(document) || !document.Print(text) || !text) {
      delete[] text;
      return fail("the plug-in state could not be written");
    }
    length = std::strlen(text);
    // Strictly below the bound, because the stored data includes the terminating zero. With that
    // byte the size is at most the bound, which RestoreState still accepts; it refuses only sizes
    // above it.
    if (length < bound) {
      plan.Keep();  // the lines of this write only, once each
      break;
    }
    delete[] text;
    text = nullptr;
    if (leftOut.size() >= records.size())
      return fail("the plug-in state was not written: it is larger than a state may be");
    leftOut = Corvel::Audio::Plugin::ChooseLeftOutSlots(records, rest, bound, leftOut.size() + 1);
  }
  CFDataRef data =
    CFDataCreate(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(text), static_cast<CFIndex>(length + 1));
  delete[] text;
  CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, kStateKey, kCFStringEncodingUTF8);
  // Adds the entry to the base layer's dictionary in place, so this relies on that dictionary
  // having been created mutable. The two releases below balance the creates above.
  CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(static_cast<CFDictionaryRef>(*outData)), key, data);
  CFRelease(key);
  CFRelease(data);
  return noErr;
}

void CAUPlug::SyncHostValues()
{
  // Writes straight to the element. SetParameter would ignore the outputs and would pass the
  // inputs on to the very adapters they are read from.
  AUElement* globals = Globals().GetElement(0);
  for (int id = 0; id < GetParameterCount(); ++id)
    if (CAUParamAdapter* adapter = FindAdapter(AudioUnitParameterID(id)))
      globals->SetParameter(AudioUnitParameterID(id),
                            static_cast<AudioUnitParameterValue>(adapter->ToNormalized(adapter->GetValue())));
}

namespace {

// True when the state's codes (those it carries) are this build's.
bool StateIsOfThisBuild(CFDictionaryRef state)
{
  struct Code
  {
    char const* key;
    uint32_t expected;
  };
  for (Code const& code : {Code{"type", PluginsFilters::GetComponentType()},
                           Code{"subtype", PluginsFilters::GetComponentSubType()},
                           Code{"manufacturer", PluginsFilters::GetComponentManufacturer()}}) {
    CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, code.key, kCFStringEncodingUTF8);
    CFTypeRef value = static_cast<CFTypeRef>(CFDictionaryGetValue(state, key));
    CFRelease(key);
    int64_t number = 0;
    // A missing code passes; one that is present must be a number and equal to this build's. The
    // value is borrowed from the dictionary, so only the key is released.
    if (value && (CFGetTypeID(value) != kCFNumberTypeID ||
                  !CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number) ||
                  number != int64_t(code.expected)))
      return false;
  }
  return true;
}

} // namespace

OSStatus CAUPlug::RestoreState(CFPropertyListRef state)
{
  // Everything is checked before anything changes, so that a refused state leaves the instance as it was:
  // the build the state belongs to, then the document.
  if (!state || CFGetTypeID(state) != kCFDictionaryTypeID)
    return kAudioUnitErr_InvalidPropertyValue;
  if (!StateIsOfThisBuild(static_cast<CFDictionaryRef>(state))) {
    LogAdapterError("the plug-in state was refused: it belongs to another component");
    return kAudioUnitErr_InvalidPropertyValue;
  }
  CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, kStateKey, kCFStringEncodingUTF8);
  CFTypeRef value = static_cast<CFTypeRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(state), key));
  CFRelease(key);
  Corvel::Serialization::CXmlDataObject document("Preset", 0);
  // A state without the plug-in's own entry is accepted: the base layer restores its part, the
  // core keeps its values and no undo step is pushed.
  if (value) {
    CFDataRef data = CFGetTypeID(value) == kCFDataTypeID ? static_cast<CFDataRef>(value) : nullptr;
    char const* bytes = data ? reinterpret_cast<char const*>(CFDataGetBytePtr(data)) : nullptr;
    // The size is tested before Parse, so an oversized document is turned away without the cost of
    // reading it.
    if (bytes && static_cast<std::uint64_t>(CFDataGetLength(data)) > Corvel::Audio::PluginHost::kMaxStateDocumentSize) {
      LogAdapterError("the plug-in state was refused: it is larger than a state may be");
      return kAudioUnitErr_InvalidPropertyValue;
    }
    if (!bytes || !document.Parse(bytes, static_cast<std::size_t>(CFDataGetLength(data))) ||
        !document.GetRootName() || std::strcmp(document.GetRootName(), "Preset") != 0) {
      LogAdapterError("the plug-in state was refused: it is not a readable state document");
      return kAudioUnitErr_InvalidPropertyValue;
    }
  }
  // What the base layer changes (the current preset, the host's parameter values), put back when the core
  // refuses the document.
  AUElement* globals = Globals().GetElement(0);
  // Taken from the element and not from the adapters, so that a refusal gives the host back
  // exactly the floats it had. The element's parameters are indexed, so the position serves as
  // identifier.
  std::vector<AudioUnitParameterValue> hostValues(globals->GetNumberOfParameters());
  for (UInt32 id = 0; id < hostValues.size(); ++id)
    hostValues[id] = globals->GetParameter(id);
  // The struct copies only the pointer to the name. The extra reference keeps the name alive
  // should the base layer let go of it while it changes the preset; it is given back at the end on
  // success and on failure.
  AUPreset preset = GetCurrentPreset();
  if (preset.presetName)
    CFRetain(preset.presetName);
  auto putBack = [&] {
    for (UInt32 id = 0; id < hostValues.size(); ++id)
      globals->SetParameter(id, hostValues[id]);
    SetAFactoryPresetAsCurrent(preset);
  };

  // The base layer comes first, and ReadState runs only when it succeeded and there is a document.
  // If either refuses, putBack undoes what the base layer did to the preset and the host's values.
  OSStatus status = AUMIDIEffectBase::RestoreState(state);
  if (status == noErr && value && !mCore.ReadState(document)) {
    LogAdapterError("the plug-in state was refused: the document does not load");
    status = kAudioUnitErr_InvalidPropertyValue;
  }
  if (status != noErr) {
    putBack();
  } else {
    if (value)
      mCore.GetUndoHistory().PushState();
    // Comes last, and also when there was no document: the base layer has written its own restored
    // values into the element, and this replaces them with those the adapters now hold, so that
    // host and core agree.
    SyncHostValues();
  }
  if (preset.presetName)
    CFRelease(preset.presetName);
  return status;
}

Float64 CAUPlug::GetLatency()
{
  const Float64 rate = GetSampleRate();
  // Turns samples into seconds: 480 samples at 48000 Hz give 0.01. Without a positive rate the
  // answer is 0 instead of a division by zero.
  return rate > 0.0 ? mLatency.load() / rate : 0.0;
}

Float64 CAUPlug::GetTailTime()
{
  const Float64 rate = GetSampleRate();
  // Read from the processor between blocks when asked: the tail walks every band and slot, which no
  // block needs to pay for.
  const int32_t tail = mCore.ReadTailLength();
  // A tail of 0 is a real answer and gives 0 seconds. A negative tail, or no positive rate to
  // divide by, is answered with 86401 seconds.
  return rate > 0.0 && tail >= 0 ? tail / rate : 86401.0;
}

// ---- Render and MIDI ----

OSStatus CAUPlug::RenderBus(AudioUnitRenderActionFlags& ioActionFlags, AudioTimeStamp const& timeStamp, UInt32 bus,
                            UInt32 frames)
{
  const int outputBusCount = static_cast<int>(mOutputBusChannels.size());
  // One pass of the processor fills the buffers of all buses, so only the first call at a new
  // sample time runs it: a host that pulls buses 0, 1 and 2 at sample 4096 causes one block.
  // mRendered covers the first call after Initialize or Reset, when the kept time stamp must not
  // count.
  if (!mRendered || timeStamp.mSampleTime != mTimeStamp.mSampleTime) {
    mTimeStamp = timeStamp;
    mRendered.store(true, std::memory_order_relaxed);
    const int frameCount = static_cast<int>(frames);
    if (GetComponentDescription().componentType == kAudioUnitType_MIDIProcessor) {
      // This component type handles no host audio. Each record is pointed at one shared sample
      // with step 0, so the core still finds all its channels without any buffer behind them.
      for (auto& record : mInputRecords)
        record.Wrap(&mSilentInput, frameCount, 0, 0, true);
      for (auto& record : mOutputRecords)
        record.Wrap(&mScratchOutput, frameCount, 0, 0, false);
    } else {
      // Inputs, main bus first. Each bus keeps its own channels: those it did not deliver (no connection,
      // a failed pull, fewer channels) are silent, and the next bus still starts after them.
      size_t first = 0;
      const int inputBuses = static_cast<int>(std::min(mInputElements.size(), mInputBusChannels.size()));
      for (int b = 0; b < inputBuses && first < mInputRecords.size(); ++b) {
        const int busChannels = mInputBusChannels[size_t(b)];
        const size_t end = std::min(mInputRecords.size(), first + static_cast<size_t>(busChannels));
        size_t next = first;
        AUInputElement* input = mInputElements[size_t(b)];
        AudioUnitRenderActionFlags flags = 0;
        // The connection is tested first, so an unconnected bus is not pulled. When either
        // condition fails, next still equals first, and the loop after this block makes all of the
        // bus's records silent.
        if (input->HasConnection() && input->PullInput(flags, timeStamp, UInt32(b), frames) == noErr) {
          const bool silent = (flags & kAudioUnitRenderAction_OutputIsSilence) != 0;
          AudioBufferList& list = input->GetBufferList();
          for (UInt32 buffer = 0; buffer < list.mNumberBuffers; ++buffer) {
            AudioBuffer& data = list.mBuffers[buffer];
            // Interleaved samples are read in place, without a copy: for 512 frames of 2 channels,
            // the second channel is wrapped with length 1024, offset 1 and step 2. Channels beyond
            // the bus's configured width are left out by the test against end.
            for (UInt32 c = 0; c < data.mNumberChannels && next < end; ++c, ++next) {
              if (data.mData)
                mInputRecords[next].Wrap(static_cast<float*>(data.mData), frameCount * int(data.mNumberChannels),
                                         int(c), int(data.mNumberChannels), silent);
              else
                mInputRecords[next].Wrap(&mSilentInput, frameCount, 0, 0, true);
            }
          }
        }
        for (; next < end; ++next)
          mInputRecords[next].Wrap(&mSilentInput, frameCount, 0, 0, true);
        // Moves on by the configured width, not by what arrived. With buses of 2 and 1 channels
        // and a mono signal on the first, record 0 has audio, record 1 is silent and the second
        // bus still starts at record 2.
        first = end;
      }
      for (size_t next = first; next < mInputRecords.size(); ++next)
        mInputRecords[next].Wrap(&mSilentInput, frameCount, 0, 0, true);

      // Outputs: every bus's buffers, the rendered one prepared by the base layer.
      size_t next = 0;
      const int outputBuses = std::min(static_cast<int>(mOutputElements.size()), outputBusCount);
      for (int b = 0; b < outputBuses && next < mOutputRecords.size(); ++b) {
        AUOutputElement* output = mOutputElements[size_t(b)];
        // The other buses have no prepared buffers yet, as the host has not asked for them. They
        // are prepared here because this one pass writes their audio too, and their own calls at
        // this sample time will only collect it.
        AudioBufferList& list = static_cast<UInt32>(b) == bus ? output->GetBufferList() : output->PrepareBuffer(frames);
        int taken = 0;
        const int busChannels = mOutputBusChannels[size_t(b)];
        for (UInt32 buffer = 0; buffer < list.mNumberBuffers; ++buffer) {
          AudioBuffer& data = list.mBuffers[buffer];
          for (UInt32 c = 0; c < data.mNumberChannels && taken < busChannels && next < mOutputRecords.size(); ++c) {
            mOutputRecords[next].Wrap(static_cast<float*>(data.mData), frameCount * int(data.mNumberChannels), int(c),
                                      int(data.mNumberChannels), false);
            ++next;
            ++taken;
          }
        }
      }
      // Records without a host buffer share one scratch sample with step 0, so the core can write
      // to them without a null check or an effect on the host.
      for (; next < mOutputRecords.size(); ++next)
        mOutputRecords[next].Wrap(&mScratchOutput, frameCount, 0, 0, false);
    }
    OSStatus status = ProcessBlock(ioActionFlags, frames);
    if (status != noErr)
      return status;
  }

  // The rendered bus: channels beyond the configuration's are cleared; a bus beyond them is silent.
  if (outputBusCount == 0)
    return noErr;
  // Uses the cached pointer where there is one; an element beyond the cache is looked up.
  AUOutputElement* output = bus < mOutputElements.size() ? mOutputElements[bus] : GetOutput(bus);
  AudioBufferList& list = output->GetBufferList();
  // A bus beyond the configuration counts 0 channels, so the loop below clears all of it. Setting
  // the silence flag alone would leave old samples in place for a host that does not look at the
  // flag.
  const int busChannels = static_cast<int>(bus) < outputBusCount ? mOutputBusChannels[bus] : 0;
  if (static_cast<int>(bus) < outputBusCount)
    ioActionFlags &= ~kAudioUnitRenderAction_OutputIsSilence;
  else
    ioActionFlags |= kAudioUnitRenderAction_OutputIsSilence;
  int channel = 0;
  for (UInt32 buffer = 0; buffer < list.mNumberBuffers; ++buffer) {
    AudioBuffer& data = list.mBuffers[buffer];
    // The channel count runs on across buffers, so interleaved and separate channels are treated
    // alike. With 1 configured channel and an interleaved stereo buffer, channel 1 is cleared at
    // samples 1, 3, 5 and so on, while channel 0 keeps the audio.
    for (UInt32 c = 0; c < data.mNumberChannels; ++c, ++channel)
      if (channel >= busChannels && data.mData) {
        auto* samples = static_cast<float*>(data.mData);
        for (UInt32 i = 0; i < frames; ++i)
          samples[i * data.mNumberChannels + c] = 0.0f;
      }
  }
  return noErr;
}

OSStatus CAUPlug::ProcessBlock(AudioUnitRenderActionFlags&, UInt32 frames)
{
  // Offline, blocks come faster than the message loop's ticks: what it would carry out (a program change
  // received with this block's MIDI, room for a latency reported in the last block) is done now, between
  // blocks, on the rendering thread. Live, it stays off the render thread.
  if (mOfflineRender.load(std::memory_order_relaxed) != 0)
    mCore.RunDeferredWork();
  mCore.BeginProcessing();
  // Two sources can bypass the block: parameter 0, the core's bypass input, above one half, or the
  // base layer's own flag. The parameter count is tested first so that an element without
  // parameters is not read.
  const bool bypass = Globals().GetElement(0)->GetNumberOfParameters() > 0 &&
                          Globals().GetElement(0)->GetParameter(0) > 0.5f
                        ? true
                        : ShouldBypassEffect();
  // Handed on a change only: the bypass manager passes it down the whole processor.
  if (mBypassSent.load(std::memory_order_relaxed) != int(bypass)) {
    mCore.GetBypassManager().SetBypassed(bypass);
    mBypassSent.store(int(bypass), std::memory_order_relaxed);
  }
  mBlockStats.bypassed.store(bypass, std::memory_order_relaxed);

  Corvel::Audio::DSP::CAudioStreams inputs(static_cast<int>(mInputRecords.size()), mInputRecords.data(), false);
  Corvel::Audio::DSP::CAudioStreams outputs(static_cast<int>(mOutputRecords.size()), mOutputRecords.data(), false);
  // A processor without inputs is never treated as silent; it would otherwise be sent down the
  // silent path in each block, although nothing says that it has nothing to play.
  const bool silent = inputs.GetCount() > 0 && Corvel::Audio::DSP::StreamsAreSilent(inputs, kSilenceThreshold);
  CAUTransportInfo transport(*this, mTimeStamp);
  CAUMIDITarget midiOut(mMIDIOutput, mTimeStamp);
  CMIDIQueueView midiIn(mMIDIQueue);
  Corvel::Audio::DSP::CProcessContext context;
  context.mInputs = &inputs;
  context.mOutputs = &outputs;
  context.mSampleCount = static_cast<int>(frames);
  context.mChanges = mCore.PrepareChanges(static_cast<int32_t>(frames));
  context.mMIDIIn = &midiIn;
  context.mMIDIOut = &midiOut;
  context.mTransport = &transport;

  mCore.LockDSP();
  if (silent)
    mCore.GetBypassManager().ProcessSilentInput(context);
  else
    mCore.GetBypassManager().Process(context);
  // Released before the outputs are published, because PublishOutputParams takes this lock itself.
  mCore.UnlockDSP();
  // Written by the render thread only: no read-modify-write needed.
  mBlockStats.blocks.store(mBlockStats.blocks.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  if (silent)
    mBlockStats.tailBlocks.store(mBlockStats.tailBlocks.load(std::memory_order_relaxed) + 1,
                                 std::memory_order_relaxed);

  // A processor without outputs (a meter): the host's output 0 carries the input through.
  if (mOutputRecords.empty() && Inputs().GetNumberOfElements() > 0 && Outputs().GetNumberOfElements() > 0 &&
      GetInput(0)->HasConnection()) {
    AudioBufferList const& in = GetInput(0)->GetBufferList();
    AudioBufferList& out = GetOutput(0)->GetBufferList();
    // Surplus output buffers repeat the last input: with 1 buffer in and 2 out, both carry input
    // 0. Pairs that share their memory need no copy, and pairs of different size are skipped,
    // since the copy takes the source's length.
    for (UInt32 b = 0; b < out.mNumberBuffers && in.mNumberBuffers > 0; ++b) {
      AudioBuffer const& source = in.mBuffers[std::min(b, in.mNumberBuffers - 1)];
      AudioBuffer& target = out.mBuffers[b];
      if (source.mData && target.mData && source.mData != target.mData &&
          source.mDataByteSize == target.mDataByteSize)
        std::memcpy(target.mData, source.mData, source.mDataByteSize);
    }
  }

  mCore.AddProcessedSamples(static_cast<int32_t>(frames));
  mCore.CommitChanges();
  // Cleared only now, as midiIn referred to the queue during processing. Clearing keeps the
  // reserved capacity, so the next block's events need no new memory for the queue.
  mMIDIQueue.clear();
  Corvel::Audio::DSP::IOutputDataSync& sync = mCore.GetOutputDataSync();
  // Output values go out at the refresh rate and not in each block. If RefreshOutputs reported
  // failure at the last attempt, the blocks in between try it again until it succeeds.
  if (sync.IsDue()) {
    sync.Reset();
    PublishOutputParams();
  } else if (mRetryRefresh.load(std::memory_order_relaxed)) {
    mRetryRefresh = !mCore.RefreshOutputs(false);
  }
  mCore.EndProcessing();
  // Read after the block, so that a latency changed during processing is announced with this block
  // and not one later.
  AnnounceLatency(mCore.GetBypassManager().GetLatency());
  return noErr;
}

void CAUPlug::PublishOutputParams()
{
  Corvel::Audio::DSP::IFilter* filter = mCore.GetFilter();
  // Held for the update only. The loop below calls into the host, and a host that answers by
  // calling back must not meet a lock still held by this thread.
  mCore.LockDSP();
  filter->UpdateOutputValues();
  mCore.UnlockDSP();
  Corvel::Containers::IConstValueVector<double> const& values = filter->GetOutputParamValues();
  const int count = std::min(mOutputParams.GetCount(), values.GetCount());
  for (int i = 0; i < count; ++i) {
    CAUParamAdapter& adapter = mOutputParams.GetAdapter(i);
    // With automation enabled the value is enclosed in a gesture and sent with an event, so a host
    // can record it; otherwise only the host's parameter is set. The gesture goes out in each
    // refresh, while SetValue stays quiet when the value has not changed.
    if (adapter.GetCCSetting().IsAutomationEnabled()) {
      adapter.BeginCapture();
      adapter.SetValue(values.GetValue(i));
      adapter.EndCapture();
    } else {
      adapter.SetValueToHost(values.GetValue(i));
    }
    if (mMIDIOutput.midiOutputCallback && mCore.MakeMIDIOutputEvent(i, mOutputEvent))
      SendMIDIPacket(mMIDIOutput, mTimeStamp, mOutputEvent);
  }
  mRetryRefresh = !mCore.RefreshOutputs(false);
}

void CAUPlug::AnnounceLatency(int latency)
{
  // The plain load keeps the usual case, no change, cheap for the render thread. The exchange
  // settles the case of two callers with the same new latency: only the first gets the old value
  // back, so the host is told once.
  if (mLatency.load(std::memory_order_relaxed) != latency && mLatency.exchange(latency) != latency)
    PropertyChanged(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0);
}

// The target of mOutputCommand, which the constructor gives to the core. It passes on the output
// values the filter already holds, without asking it to update them, and uses SetValueToHost, so
// the host's parameters move without change events.
void CAUPlug::RefreshLatencyAndOutputs()
{
  if (Corvel::Audio::DSP::IFilter* filter = mCore.GetFilter()) {
    AnnounceLatency(mCore.GetBypassManager().GetLatency());
    Corvel::Containers::IConstValueVector<double> const& values = filter->GetOutputParamValues();
    const int count = std::min(mOutputParams.GetCount(), values.GetCount());
    for (int i = 0; i < count; ++i)
      mOutputParams.GetAdapter(i).SetValueToHost(values.GetValue(i));
  }
}

OSStatus CAUPlug::HandleMidiEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2, UInt32 startFrame)
{
  // The two names differ only in case. HandleMIDIEvent calls the base layer's HandleMidiEvent by
  // its qualified name; without the qualification that call would come back here and never end.
  HandleMIDIEvent(status, channel, data1, data2, startFrame);
  return noErr;
}

OSStatus CAUPlug::HandleMIDIEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2, UInt32 startFrame)
{
  AUMIDIBase::HandleMidiEvent(status, channel, data1, data2, startFrame);
  uint8_t* data = mInputEvent.GetData();
  // The channel takes the low half of the status byte: status 0xB0 on channel 2 becomes 0xB2. One
  // member event is reused for each call, so the queue stores copies of it.
  data[0] = static_cast<uint8_t>((status & 0xF0) | (channel & 0x0F));
  data[1] = data1;
  data[2] = data2;
  mInputEvent.SetTime(startFrame);
  mInputEvent.SetLength(3);
  // With a full queue the event is lost to the next block, but it still reaches HandleMIDIInput
  // below, so the core's controller handling does not depend on the room left here.
  if (mMIDIQueue.size() < kMIDIQueueSize)
    mMIDIQueue.push_back(mInputEvent);
  Corvel::Audio::Plugin::CMIDICCMessage message;
  if (mCore.HandleMIDIInput(mInputEvent, message))
    mCore.GetMIDIController().GetLastCCMessage().SetFromEvent(message, false);
  return noErr;
}

} // namespace AUPlugin
} // namespace CorvelExt
