/*
 * A ParamID ties the control side together: the same number appears in ParameterInfo, in edits
 * sent to the host, in MIDI assignments and in the parameter queues of a process call. User edits
 * go from the controller to the host through IComponentHandler, and the host passes them to the
 * processor as parameter changes; values from the host come back through setParamNormalized.
 * Component state reaches the controller as a stream. Optional abilities are separate interfaces
 * found by queryInterface, so a caller must cope with kNoInterface.
 */
#pragma once
// The control side of a VST3 plug-in as this project declares it: parameter descriptions, the edit
// controller and its knob-mode extension, the host's component handler interfaces, connection points and
// messages, unit and program information, MIDI controller mapping and the host application.

#include <cstddef>

#include "Platform/VST3/IComponent.h"

namespace Steinberg {

// A forward declaration is enough because createView only returns a pointer; calling into the view
// needs the full class.
class IPlugView;

namespace Vst {

// The id and three 256-byte strings put stepCount at 772, so the double at 776 is aligned without
// padding.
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
  // The number of steps, not of values: 0 is continuous, 1 is a switch, and 3 gives four values at
  // 0, 1/3, 2/3 and 1.
  int32 stepCount;
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32 flags;
};

#if defined(__x86_64__)
static_assert(sizeof(ParameterInfo) == 792 && offsetof(ParameterInfo, stepCount) == 772 &&
                  offsetof(ParameterInfo, defaultNormalizedValue) == 776 && offsetof(ParameterInfo, flags) == 788,
              "ParameterInfo");
#endif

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
  // Opens a gesture that endEdit must close for the same id, with performEdit calls between them,
  // so that the host can record one continuous change.
  virtual tresult beginEdit(ParamID id) = 0;
  virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
  virtual tresult endEdit(ParamID id) = 0;
  virtual tresult restartComponent(int32 flags) = 0;

  CORVEL_VST3_IID(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
};

// Derives from FUnknown, not IComponentHandler, so it is reached by a query on the handler. The
// query adds a reference that must be released.
class IComponentHandler2 : public FUnknown
{
public:
  virtual tresult setDirty(TBool state) = 0;
  virtual tresult requestOpenEditor(FIDString name) = 0;
  virtual tresult startGroupEdit() = 0;
  virtual tresult finishGroupEdit() = 0;

  CORVEL_VST3_IID(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);
};

class IUnitHandler : public FUnknown
{
public:
  virtual tresult notifyUnitSelection(UnitID unitId) = 0;
  virtual tresult notifyProgramListChange(ProgramListID listId, int32 programIndex) = 0;

  CORVEL_VST3_IID(0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);
};

class IEditController : public IPluginBase
{
public:
  // Takes the bytes written by IComponent::getState, so both sides must agree on that format.
  // Writing leaves a MemoryStream positioned at its end; without a seek to 0 in between, nothing
  // would be read.
  virtual tresult setComponentState(IBStream* state) = 0;
  // IComponent declares setState and getState with the same signatures. A class deriving from both
  // interfaces has one override for each pair and can't tell the two callers apart.
  virtual tresult setState(IBStream* state) = 0;
  virtual tresult getState(IBStream* state) = 0;
  virtual int32 getParameterCount() = 0;
  // paramIndex runs from 0 to the count less one, while the calls below take the id found in info.
  virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
  // string needs room for 128 char16 units including the terminator. It arrives as a pointer, so
  // sizeof gives no buffer size here.
  virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
  virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
  // On a linear range from -60 to 0, 0.5 becomes -30. There is no result code, so an unknown id
  // can't be reported.
  virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
  virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  virtual ParamValue getParamNormalized(ParamID id) = 0;
  // Updates the controller's copy only; answering with performEdit would send the host its own
  // change back.
  virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
  virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
  // A new view of the given name ("editor"), or null.
  virtual IPlugView* createView(FIDString name) = 0;

  CORVEL_VST3_IID(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
};

class IEditController2 : public FUnknown
{
public:
  virtual tresult setKnobMode(KnobMode mode) = 0;
  // A nonzero onlyCheck asks whether help exists without opening it.
  virtual tresult openHelp(TBool onlyCheck) = 0;
  virtual tresult openAboutBox(TBool onlyCheck) = 0;

  CORVEL_VST3_IID(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
};

// Typed values of a message, by attribute name.
class IAttributeList : public FUnknown
{
public:
  typedef char const* AttrID;

  virtual tresult setInt(AttrID id, int64 value) = 0;
  virtual tresult getInt(AttrID id, int64& value) = 0;
  virtual tresult setFloat(AttrID id, double value) = 0;
  virtual tresult getFloat(AttrID id, double& value) = 0;
  virtual tresult setString(AttrID id, TChar const* string) = 0;
  // The size is in bytes, so a buffer of 128 TChar is passed as 256.
  virtual tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
  virtual tresult setBinary(AttrID id, void const* data, uint32 sizeInBytes) = 0;
  // Hands out a pointer instead of filling a buffer; the caller doesn't own the data.
  virtual tresult getBinary(AttrID id, void const*& data, uint32& sizeInBytes) = 0;

  CORVEL_VST3_IID(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
};

class IMessage : public FUnknown
{
public:
  virtual FIDString getMessageID() = 0;
  virtual void setMessageID(FIDString id) = 0;
  virtual IAttributeList* getAttributes() = 0;

  CORVEL_VST3_IID(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
};

class IConnectionPoint : public FUnknown
{
public:
  virtual tresult connect(IConnectionPoint* other) = 0;
  virtual tresult disconnect(IConnectionPoint* other) = 0;
  virtual tresult notify(IMessage* message) = 0;

  CORVEL_VST3_IID(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
};

// Units form a tree by id, not by index: parentUnitId names the id of another unit.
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
  // Takes the id from ProgramListInfo, not the listIndex used to fetch it; programIndex runs below
  // that list's programCount.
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
  // Both kinds of id are int32, so the compiler won't notice one passed for the other.
  virtual tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;

  CORVEL_VST3_IID(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
};

// Controller numbers beyond the 128 MIDI controllers.
enum ControllerNumbers
{
  kAfterTouch = 128,
  kPitchBend = 129,
  // The highest number here, so a table indexed by controller number needs 131 entries.
  kCtrlProgramChange = 130
};

// Event has no type for controller moves, so the host looks up a parameter here and sends the move
// as a parameter change.
class IMidiMapping : public FUnknown
{
public:
  // The parameter a MIDI controller on an event bus and channel (0 to 15) drives; kResultFalse when none.
  virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                              ParamID& id) = 0;

  CORVEL_VST3_IID(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
};

class IHostApplication : public FUnknown
{
public:
  virtual tresult getName(String128 name) = 0;
  // Both identifiers are non-const, so an interface's constant iid must be copied to a local TUID
  // or cast before the call.
  virtual tresult createInstance(TUID cid, TUID _iid, void** obj) = 0;

  CORVEL_VST3_IID(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
};

} // namespace Vst
} // namespace Steinberg
