#pragma once
// IPluginGUIConnections: everything the plug-in core publishes to its editor and to the plug-in model, one
// accessor per entry. CGUIConnections stores the entries; the core fills its fields directly when it is
// connected. Every pointer is null until then; the options hold the defaults.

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

typedef Core::TValue<int, System::CMTEventProvider> CMTIntValue;
typedef Core::TValue<bool, System::CMTEventProvider> CMTBoolValue;
typedef Core::TValue<double, System::CMTEventProvider> CMTDoubleValue;
typedef Containers::IVector<DataModel::Objects::ICaptureParam> CInputParams;
typedef Containers::IConstVector<DataModel::Objects::IConstCaptureParam> COutputParams;

class IPluginGUIConnections
{
public:
  virtual DSP::IConstFilterProductInfo const* GetProductInfo() const = 0;
  virtual IPackageInfo const* GetPackageInfo() const = 0;
  virtual DSP::IProcessInfo const* GetProcessInfo() const = 0;
  virtual CMTIntValue* GetConnectedInputChannels() const = 0;
  virtual CMTIntValue* GetConnectedOutputChannels() const = 0;
  virtual CMTIntValue* GetInputBusCount() const = 0;
  virtual CMTIntValue* GetOutputBusCount() const = 0;
  virtual CInputParams* GetInputParams() const = 0;
  virtual CMTInputStringFactories* GetInputStrings() const = 0;
  virtual CMTInputCurveFactories* GetInputCurves() const = 0;
  virtual CMTInputSurfaceFactories* GetInputSurfaces() const = 0;
  virtual CMTInputCustomPropertyFactories* GetInputCustomProperties() const = 0;
  virtual COutputParams const* GetOutputParams() const = 0;
  virtual CInputParams* GetPrivateOutputParams() const = 0;
  virtual CMTOutputStringFactories* GetOutputStrings() const = 0;
  virtual CMTOutputCurveFactories* GetOutputCurves() const = 0;
  virtual CMTOutputSurfaceFactories* GetOutputSurfaces() const = 0;
  virtual CMTOutputCustomPropertyFactories* GetOutputCustomProperties() const = 0;
  virtual IAudioPluginModel* GetPluginModel() const = 0;
  virtual Serialization::ISerializable* GetPluginState() const = 0;
  virtual Serialization::IHistoryManager* GetUndoHistory() const = 0;
  virtual IMIDIController* GetMIDIController() const = 0;
  virtual IAudioPluginDefaultSettings* GetGlobalSettings() const = 0;
  virtual CMTBoolValue* GetMIDIInputDefault() const = 0;
  virtual CMTBoolValue* GetMIDIOutputDefault() const = 0;
  virtual IPresetsManager* GetPresetsManager() const = 0;
  virtual IAudioPluginDataPath const* GetDataPath() const = 0;
  virtual CMTDoubleValue* GetSampleRate() const = 0;
  virtual CMTDoubleValue* GetMaxBlockSize() const = 0;
  virtual CAudioPluginOptions GetOptions() const = 0;
  virtual Core::ICommand* GetEditorIdleCommand() const = 0;
  virtual ~IPluginGUIConnections() {}
};

class CGUIConnections : public IPluginGUIConnections
{
public:
  CGUIConnections() {}
  CGUIConnections(CGUIConnections const& other) { CopyFrom(&other); }
  CGUIConnections& operator=(CGUIConnections const& other)
  {
    CopyFrom(&other);
    return *this;
  }
  ~CGUIConnections() override {}

  // Copies every entry of other; null resets every pointer and the options to their defaults.
  void CopyFrom(IPluginGUIConnections const* other)
  {
    if (other == nullptr)
    {
      *this = CGUIConnections(Defaults());
      return;
    }
    productInfo = other->GetProductInfo();
    packageInfo = other->GetPackageInfo();
    processInfo = other->GetProcessInfo();
    connectedInputChannels = other->GetConnectedInputChannels();
    connectedOutputChannels = other->GetConnectedOutputChannels();
    inputBusCount = other->GetInputBusCount();
    outputBusCount = other->GetOutputBusCount();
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
    pluginState = other->GetPluginState();
    undoHistory = other->GetUndoHistory();
    midiController = other->GetMIDIController();
    globalSettings = other->GetGlobalSettings();
    midiInputDefault = other->GetMIDIInputDefault();
    midiOutputDefault = other->GetMIDIOutputDefault();
    presetsManager = other->GetPresetsManager();
    dataPath = other->GetDataPath();
    sampleRate = other->GetSampleRate();
    maxBlockSize = other->GetMaxBlockSize();
    options = other->GetOptions();
    editorIdleCommand = other->GetEditorIdleCommand();
  }

  DSP::IConstFilterProductInfo const* GetProductInfo() const override { return productInfo; }
  IPackageInfo const* GetPackageInfo() const override { return packageInfo; }
  DSP::IProcessInfo const* GetProcessInfo() const override { return processInfo; }
  CMTIntValue* GetConnectedInputChannels() const override { return connectedInputChannels; }
  CMTIntValue* GetConnectedOutputChannels() const override { return connectedOutputChannels; }
  CMTIntValue* GetInputBusCount() const override { return inputBusCount; }
  CMTIntValue* GetOutputBusCount() const override { return outputBusCount; }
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
  Serialization::ISerializable* GetPluginState() const override { return pluginState; }
  Serialization::IHistoryManager* GetUndoHistory() const override { return undoHistory; }
  IMIDIController* GetMIDIController() const override { return midiController; }
  IAudioPluginDefaultSettings* GetGlobalSettings() const override { return globalSettings; }
  CMTBoolValue* GetMIDIInputDefault() const override { return midiInputDefault; }
  CMTBoolValue* GetMIDIOutputDefault() const override { return midiOutputDefault; }
  IPresetsManager* GetPresetsManager() const override { return presetsManager; }
  IAudioPluginDataPath const* GetDataPath() const override { return dataPath; }
  CMTDoubleValue* GetSampleRate() const override { return sampleRate; }
  CMTDoubleValue* GetMaxBlockSize() const override { return maxBlockSize; }
  CAudioPluginOptions GetOptions() const override { return options; }
  Core::ICommand* GetEditorIdleCommand() const override { return editorIdleCommand; }

  DSP::IConstFilterProductInfo const* productInfo = nullptr;
  IPackageInfo const* packageInfo = nullptr;
  DSP::IProcessInfo const* processInfo = nullptr;
  CMTIntValue* connectedInputChannels = nullptr;
  CMTIntValue* connectedOutputChannels = nullptr;
  CMTIntValue* inputBusCount = nullptr;
  CMTIntValue* outputBusCount = nullptr;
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
  IAudioPluginModel* pluginModel = nullptr;
  Serialization::ISerializable* pluginState = nullptr;
  Serialization::IHistoryManager* undoHistory = nullptr;
  IMIDIController* midiController = nullptr;
  IAudioPluginDefaultSettings* globalSettings = nullptr;
  CMTBoolValue* midiInputDefault = nullptr;
  CMTBoolValue* midiOutputDefault = nullptr;
  IPresetsManager* presetsManager = nullptr;
  IAudioPluginDataPath const* dataPath = nullptr;
  CMTDoubleValue* sampleRate = nullptr;
  CMTDoubleValue* maxBlockSize = nullptr;
  CAudioPluginOptions options;
  Core::ICommand* editorIdleCommand = nullptr;

private:
  struct Defaults
  {
  };
  explicit CGUIConnections(Defaults) {}
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
