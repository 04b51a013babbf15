/*
 * Passes a set of non-owned pointers and one options value around as a single object. Readers go
 * through the abstract getters, while the concrete class adds public fields for whoever fills it
 * and a copy routine that accepts any implementation of the interface. Copying and resetting both
 * run through Assign. A copy is a snapshot: it shares the objects behind the pointers but doesn't
 * follow later changes to the source's fields, so those objects must outlive every copy still in
 * use.
 */
#pragma once
// IPluginGUIConnections: everything the plug-in core publishes to its editor and to the plug-in model, one
// accessor per entry. CGUIConnections stores the entries; the core fills its fields directly when it is
// connected. Every pointer is null until then; the options hold the defaults.

#include <atomic>

#include "Corvel/Audio/DSP/IFilterProductInfo.h"
#include "Corvel/Audio/DSP/IPackageInfo.h"
#include "Corvel/Audio/DSP/IProcessInfo.h"
#include "Corvel/Audio/Plugin/CAudioPluginOptions.h"
#include "Corvel/Audio/Plugin/TMTCaptureObjectFactory.h"
#include "Corvel/Audio/Plugin/TMTRefCountCaptureObjectFactory.h"
#include "Corvel/Containers/IVector.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/System/CMTEventProvider.h"

namespace Corvel {
namespace Serialization {
// These types and the ones declared further down are used here only through pointers, so their
// names suffice. Code that calls through such a pointer must include the full definition itself.
class ISerializable;
class IHistoryManager;
} // namespace Serialization
namespace Audio {
namespace Plugin {

class IAudioPluginModel;
class IMIDIController;
class IAudioPluginDefaultSettings;
class IPresetsManager;
class IAudioPluginDataPath;

// The three value types differ only in what they store; each is built on the CMTEventProvider
// event source.
typedef Core::TValue<int, System::CMTEventProvider> CMTIntValue;
typedef Core::TValue<bool, System::CMTEventProvider> CMTBoolValue;
typedef Core::TValue<double, System::CMTEventProvider> CMTDoubleValue;
// Inputs are exposed through the writable parameter interface, outputs through the const one in a
// const vector.
typedef Containers::IVector<DataModel::Objects::ICaptureParam> CInputParams;
typedef Containers::IConstVector<DataModel::Objects::IConstCaptureParam> COutputParams;

// A new entry needs an accessor here and, in CGUIConnections, a field, an override and a line in
// Assign. The compiler reports a missing override, because the class would stay abstract, but it
// can't report a missing Assign line.
class IPluginGUIConnections
{
public:
  virtual DSP::IConstFilterProductInfo const* GetProductInfo() const = 0;
  virtual IPackageInfo const* GetPackageInfo() const = 0;
  virtual DSP::IProcessInfo const* GetProcessInfo() const = 0;
  // The getter is const but the pointer it returns is not, so code holding only a const
  // connections object can still change the value behind it. The same goes for the other non-const
  // pointers below.
  virtual CMTIntValue* GetConnectedInputsCount() const = 0;
  virtual CMTIntValue* GetConnectedOutputsCount() const = 0;
  virtual CMTIntValue* GetInputBussesCount() const = 0;
  virtual CMTIntValue* GetOutputBussesCount() const = 0;
  virtual CInputParams* GetInputParams() const = 0;
  virtual CMTInputStringFactories* GetInputStrings() const = 0;
  virtual CMTInputCurveFactories* GetInputCurves() const = 0;
  virtual CMTInputSurfaceFactories* GetInputSurfaces() const = 0;
  virtual CMTInputCustomPropertyFactories* GetInputCustomProperties() const = 0;
  virtual COutputParams const* GetOutputParams() const = 0;
  // Uses the vector type of the input parameters, so unlike the outputs above, these are reached
  // through the writable interface.
  virtual CInputParams* GetPrivateOutputParams() const = 0;
  virtual CMTOutputStringFactories* GetOutputStrings() const = 0;
  virtual CMTOutputCurveFactories* GetOutputCurves() const = 0;
  virtual CMTOutputSurfaceFactories* GetOutputSurfaces() const = 0;
  virtual CMTOutputCustomPropertyFactories* GetOutputCustomProperties() const = 0;
  virtual IAudioPluginModel* GetPluginModel() const = 0;
  virtual Serialization::ISerializable* GetPresetObject() const = 0;
  virtual Serialization::IHistoryManager* GetHistoryManager() const = 0;
  virtual IMIDIController* GetMIDIController() const = 0;
  virtual IAudioPluginDefaultSettings* GetDefaultSettings() const = 0;
  virtual CMTBoolValue* GetMIDIInputUseDefault() const = 0;
  virtual CMTBoolValue* GetMIDIOutputUseDefault() const = 0;
  virtual IPresetsManager* GetPresetsManager() const = 0;
  virtual IAudioPluginDataPath const* GetDataPath() const = 0;
  virtual CMTDoubleValue* GetSampleRate() const = 0;
  virtual CMTDoubleValue* GetMaxBlockSize() const = 0;
  // Set while the host renders offline.
  virtual std::atomic<bool> const* GetOfflineRender() const = 0;
  // Returned by value, so the caller gets its own copy and sees no later change to the stored
  // options.
  virtual CAudioPluginOptions GetOptions() const = 0;
  virtual Core::ICommand* GetRefreshCommand() const = 0;
  virtual ~IPluginGUIConnections() {}
};

// Owns none of the objects it points to: the destructor releases nothing, and copies may share the
// same pointers freely.
class CGUIConnections : public IPluginGUIConnections
{
public:
  CGUIConnections() {}
  // The fields first take their initialisers from the declarations below, then Assign overwrites
  // them with the entries of other.
  CGUIConnections(CGUIConnections const& other) { Assign(&other); }
  CGUIConnections& operator=(CGUIConnections const& other)
  {
    // Self-assignment needs no guard, since it only writes each field back to itself.
    Assign(&other);
    return *this;
  }
  ~CGUIConnections() override {}

  // Copies every entry of other; null resets every pointer and the options to their defaults.
  void Assign(IPluginGUIConnections const* other)
  {
    // Null is handled by one nested call: the temporary holds only default values, operator=
    // passes its address to Assign, and that second call gets a non-null pointer and takes the
    // copying path below. Resetting therefore covers exactly the fields that the copying path
    // covers.
    if (other == nullptr)
    {
      *this = CGUIConnections(Defaults());
      return;
    }
    // Reads through the virtual getters, not the fields, so the source may be any implementation
    // of the interface. An entry left out here would stay null in a new copy and keep its old
    // pointer after an assignment or a reset. Nothing locks during the sequence, so no other
    // thread may read this object until it ends.
    productInfo = other->GetProductInfo();
    packageInfo = other->GetPackageInfo();
    processInfo = other->GetProcessInfo();
    connectedInputsCount = other->GetConnectedInputsCount();
    connectedOutputsCount = other->GetConnectedOutputsCount();
    inputBussesCount = other->GetInputBussesCount();
    outputBussesCount = other->GetOutputBussesCount();
    inputParams = other->GetInputParams();
    inputStrings = other->GetInputStrings();
    inputCurves = other->GetInputCurves();
    inputSurfaces = other->GetInputSurfaces();
    inputCustomProperties = other->GetInputCustomProperties();
    outputParams = other->GetOutputParams();
    privateOutputParams = other->GetPrivateOutputParams();
    outputStrings = other->GetOutputStrings();
    outputCurves = other->GetOutputCurves();
    outputSurfaces = other->GetOutputSurfaces();
    outputCustomProperties = other->GetOutputCustomProperties();
    pluginModel = other->GetPluginModel();
    presetObject = other->GetPresetObject();
    historyManager = other->GetHistoryManager();
    midiController = other->GetMIDIController();
    defaultSettings = other->GetDefaultSettings();
    midiInputUseDefault = other->GetMIDIInputUseDefault();
    midiOutputUseDefault = other->GetMIDIOutputUseDefault();
    presetsManager = other->GetPresetsManager();
    dataPath = other->GetDataPath();
    sampleRate = other->GetSampleRate();
    maxBlockSize = other->GetMaxBlockSize();
    offlineRender = other->GetOfflineRender();
    // The options are copied as a whole struct. With undoHistorySize 64 in the source, this object
    // gets 64; a later Assign(nullptr) brings it back to 128, the default in CAudioPluginOptions.
    options = other->GetOptions();
    refreshCommand = other->GetRefreshCommand();
  }

  // Each getter hands back its field as it stands, without a check, so a caller must expect null
  // for any pointer that hasn't been filled in.
  DSP::IConstFilterProductInfo const* GetProductInfo() const override { return productInfo; }
  IPackageInfo const* GetPackageInfo() const override { return packageInfo; }
  DSP::IProcessInfo const* GetProcessInfo() const override { return processInfo; }
  CMTIntValue* GetConnectedInputsCount() const override { return connectedInputsCount; }
  CMTIntValue* GetConnectedOutputsCount() const override { return connectedOutputsCount; }
  CMTIntValue* GetInputBussesCount() const override { return inputBussesCount; }
  CMTIntValue* GetOutputBussesCount() const override { return outputBussesCount; }
  CInputParams* GetInputParams() const override { return inputParams; }
  CMTInputStringFactories* GetInputStrings() const override { return inputStrings; }
  CMTInputCurveFactories* GetInputCurves() const override { return inputCurves; }
  CMTInputSurfaceFactories* GetInputSurfaces() const override { return inputSurfaces; }
  CMTInputCustomPropertyFactories* GetInputCustomProperties() const override { return inputCustomProperties; }
  COutputParams const* GetOutputParams() const override { return outputParams; }
  CInputParams* GetPrivateOutputParams() const override { return privateOutputParams; }
  CMTOutputStringFactories* GetOutputStrings() const override { return outputStrings; }
  CMTOutputCurveFactories* GetOutputCurves() const override { return outputCurves; }
  CMTOutputSurfaceFactories* GetOutputSurfaces() const override { return outputSurfaces; }
  CMTOutputCustomPropertyFactories* GetOutputCustomProperties() const override { return outputCustomProperties; }
  IAudioPluginModel* GetPluginModel() const override { return pluginModel; }
  Serialization::ISerializable* GetPresetObject() const override { return presetObject; }
  Serialization::IHistoryManager* GetHistoryManager() const override { return historyManager; }
  IMIDIController* GetMIDIController() const override { return midiController; }
  IAudioPluginDefaultSettings* GetDefaultSettings() const override { return defaultSettings; }
  CMTBoolValue* GetMIDIInputUseDefault() const override { return midiInputUseDefault; }
  CMTBoolValue* GetMIDIOutputUseDefault() const override { return midiOutputUseDefault; }
  IPresetsManager* GetPresetsManager() const override { return presetsManager; }
  IAudioPluginDataPath const* GetDataPath() const override { return dataPath; }
  CMTDoubleValue* GetSampleRate() const override { return sampleRate; }
  CMTDoubleValue* GetMaxBlockSize() const override { return maxBlockSize; }
  std::atomic<bool> const* GetOfflineRender() const override { return offlineRender; }
  CAudioPluginOptions GetOptions() const override { return options; }
  Core::ICommand* GetRefreshCommand() const override { return refreshCommand; }

  // The initialisers serve twice: they set up a new object, and they are the values that a null
  // Assign copies back. A pointer field without one would be indeterminate in both cases.
  DSP::IConstFilterProductInfo const* productInfo = nullptr;
  IPackageInfo const* packageInfo = nullptr;
  DSP::IProcessInfo const* processInfo = nullptr;
  CMTIntValue* connectedInputsCount = nullptr;
  CMTIntValue* connectedOutputsCount = nullptr;
  CMTIntValue* inputBussesCount = nullptr;
  CMTIntValue* outputBussesCount = nullptr;
  CInputParams* inputParams = nullptr;
  CMTInputStringFactories* inputStrings = nullptr;
  CMTInputCurveFactories* inputCurves = nullptr;
  CMTInputSurfaceFactories* inputSurfaces = nullptr;
  CMTInputCustomPropertyFactories* inputCustomProperties = nullptr;
  COutputParams const* outputParams = nullptr;
  CInputParams* privateOutputParams = nullptr;
  CMTOutputStringFactories* outputStrings = nullptr;
  CMTOutputCurveFactories* outputCurves = nullptr;
  CMTOutputSurfaceFactories* outputSurfaces = nullptr;
  CMTOutputCustomPropertyFactories* outputCustomProperties = nullptr;
  // CAudioPluginModel keeps a CGUIConnections of its own, so this entry can lead back to the
  // object holding the copy. As the pointer is non-owning, that makes no ownership cycle.
  IAudioPluginModel* pluginModel = nullptr;
  Serialization::ISerializable* presetObject = nullptr;
  Serialization::IHistoryManager* historyManager = nullptr;
  IMIDIController* midiController = nullptr;
  IAudioPluginDefaultSettings* defaultSettings = nullptr;
  CMTBoolValue* midiInputUseDefault = nullptr;
  CMTBoolValue* midiOutputUseDefault = nullptr;
  IPresetsManager* presetsManager = nullptr;
  IAudioPluginDataPath const* dataPath = nullptr;
  CMTDoubleValue* sampleRate = nullptr;
  CMTDoubleValue* maxBlockSize = nullptr;
  // A plain atomic flag with no change event, unlike the CMT values, so readers have to poll it.
  // The pointee is const, so it can't be set through this pointer.
  std::atomic<bool> const* offlineRender = nullptr;
  // The only entry held by value; it is usable even before anything is connected, with the
  // defaults of its own type.
  CAudioPluginOptions options;
  Core::ICommand* refreshCommand = nullptr;

private:
  // An empty private tag that only selects the constructor below. That constructor leaves every
  // field at its initialiser, giving the same state as the public default constructor.
  struct Defaults
  {
  };
  explicit CGUIConnections(Defaults) {}
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
