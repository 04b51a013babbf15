#pragma once
// The control side of a VST3 plug-in as this project declares it: parameter descriptions, the edit
// controller and its knob-mode extension, the host's component handler interfaces, connection points and
// messages, unit and program information, MIDI controller mapping and the host application.

#include "Platform/VST3/IComponent.h"

namespace Steinberg {

class IPlugView;

namespace Vst {

struct ParameterInfo
{
  enum ParameterFlags
  {
    kNoFlags = 0,
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsWrapAround = 1 << 2,
    kIsList = 1 << 3,
    kIsHidden = 1 << 4,
    kIsProgramChange = 1 << 15,
    kIsBypass = 1 << 16
  };

  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  int32 stepCount;
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32 flags;
};

enum KnobModes
{
  kCircularMode = 0,
  kRelativCircularMode,
  kLinearMode
};
typedef int32 KnobMode;

class IComponentHandler : public FUnknown
{
public:
  virtual tresult beginEdit(ParamID id) = 0;
  virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
  virtual tresult endEdit(ParamID id) = 0;
  virtual tresult restartComponent(int32 flags) = 0;

  CORVEL_VST3_IID(0x5C3A7E30, 0x91B44F0E, 0xA6D2C3F1, 0x0B7E4D21);
};

class IComponentHandler2 : public FUnknown
{
public:
  virtual tresult setDirty(TBool state) = 0;
  virtual tresult requestOpenEditor(FIDString name) = 0;
  virtual tresult startGroupEdit() = 0;
  virtual tresult finishGroupEdit() = 0;

  CORVEL_VST3_IID(0x5C3A7E31, 0x91B44F0E, 0xA6D2C3F1, 0x0B7E4D21);
};

class IUnitHandler : public FUnknown
{
public:
  virtual tresult notifyUnitSelection(UnitID unitId) = 0;
  virtual tresult notifyProgramListChange(ProgramListID listId, int32 programIndex) = 0;

  CORVEL_VST3_IID(0x5C3A7E32, 0x91B44F0E, 0xA6D2C3F1, 0x0B7E4D21);
};

class IEditController : public IPluginBase
{
public:
  virtual tresult setComponentState(IBStream* state) = 0;
  virtual tresult setState(IBStream* state) = 0;
  virtual tresult getState(IBStream* state) = 0;
  virtual int32 getParameterCount() = 0;
  virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
  virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
  virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
  virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
  virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  virtual ParamValue getParamNormalized(ParamID id) = 0;
  virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
  virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
  // A new view of the given name ("editor"), or null.
  virtual IPlugView* createView(FIDString name) = 0;

  CORVEL_VST3_IID(0x5C3A7E33, 0x91B44F0E, 0xA6D2C3F1, 0x0B7E4D21);
};

class IEditController2 : public FUnknown
{
public:
  virtual tresult setKnobMode(KnobMode mode) = 0;
  virtual tresult openHelp(TBool onlyCheck) = 0;
  virtual tresult openAboutBox(TBool onlyCheck) = 0;

  CORVEL_VST3_IID(0x5C3A7E34, 0x91B44F0E, 0xA6D2C3F1, 0x0B7E4D21);
};

class IAttributeList;

class IMessage : public FUnknown
{
public:
  virtual FIDString getMessageID() = 0;
  virtual void setMessageID(FIDString id) = 0;
  virtual IAttributeList* getAttributes() = 0;

  CORVEL_VST3_IID(0x5C3A7E35, 0x91B44F0E, 0xA6D2C3F1, 0x0B7E4D21);
};

class IConnectionPoint : public FUnknown
{
public:
  virtual tresult connect(IConnectionPoint* other) = 0;
  virtual tresult disconnect(IConnectionPoint* other) = 0;
  virtual tresult notify(IMessage* message) = 0;

  CORVEL_VST3_IID(0x5C3A7E36, 0x91B44F0E, 0xA6D2C3F1, 0x0B7E4D21);
};

struct UnitInfo
{
  UnitID id;
  UnitID parentUnitId;
  String128 name;
  ProgramListID programListId;
};

struct ProgramListInfo
{
  ProgramListID id;
  String128 name;
  int32 programCount;
};

class IUnitInfo : public FUnknown
{
public:
  virtual int32 getUnitCount() = 0;
  virtual tresult getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
  virtual int32 getProgramListCount() = 0;
  virtual tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
  virtual tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
  virtual tresult getProgramInfo(ProgramListID listId, int32 programIndex, FIDString attributeId,
                                 String128 attributeValue) = 0;
  virtual tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
  virtual tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                      String128 name) = 0;
  virtual UnitID getSelectedUnit() = 0;
  virtual tresult selectUnit(UnitID unitId) = 0;
  virtual tresult getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                               UnitID& unitId) = 0;
  virtual tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;

  CORVEL_VST3_IID(0x5C3A7E37, 0x91B44F0E, 0xA6D2C3F1, 0x0B7E4D21);
};

// Controller numbers beyond the 128 MIDI controllers.
enum ControllerNumbers
{
  kAfterTouch = 128,
  kPitchBend = 129,
  kCtrlProgramChange = 130
};

class IMidiMapping : public FUnknown
{
public:
  // The parameter a MIDI controller on an event bus and channel (0 to 15) drives; kResultFalse when none.
  virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                              ParamID& id) = 0;

  CORVEL_VST3_IID(0x5C3A7E38, 0x91B44F0E, 0xA6D2C3F1, 0x0B7E4D21);
};

class IHostApplication : public FUnknown
{
public:
  virtual tresult getName(String128 name) = 0;
  virtual tresult createInstance(TUID cid, TUID _iid, void** obj) = 0;

  CORVEL_VST3_IID(0x5C3A7E39, 0x91B44F0E, 0xA6D2C3F1, 0x0B7E4D21);
};

} // namespace Vst
} // namespace Steinberg
