/*
 * Opens VST3 modules, lists their audio classes and builds a plug-in adapter from one class, then
 * takes it all down again in a fixed order. CreatePluginAdapter and CreateStoredPluginAdapter
 * differ in the loader and meet in CreateFromBundle, which opens the module, creates and
 * initialises component and controller, checks their counts and hands them with the open module to
 * a CVST3PluginAdapter. Until that hand-over a failure is undone locally; afterwards the adapter's
 * destructor does it. Plug-in code lives in the bundle, so references to plug-in objects must be
 * dropped before the exit function runs and the bundle is released.
 */
#include "Corvel/Audio/VST3Host/CVST3PluginAdapter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Corvel/Audio/PluginHost/StateSizeLimits.h"
#include "Corvel/Audio/VST3Host/CVST3StateStream.h"
#include "Corvel/Audio/VST3Host/Private/VST3Strings.h"
#include "Platform/ModuleCheck/ModuleCheck.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

using namespace Steinberg;

namespace {

// The argument is either the code handle or the bundle itself, depending on which entry name
// OpenModule finds.
typedef bool (*BundleEntryProc)(void*);
typedef IPluginFactory* (*GetFactoryProc)();

// An opened module: the bundle, its exit function and factory.
struct CModule
{
  // Null means there is nothing to close; callers of OpenModule test this after a failure.
  System::CBundle* mBundle = nullptr;
  // Null when the module exports no exit function; CloseModule then skips the call.
  BundleExitProc mExit = nullptr;
  // One owned reference, dropped by CloseModule or, once an adapter has been created, by
  // CreateFromBundle.
  IPluginFactory* mFactory = nullptr;
};

// Runs the entry and takes the factory of bundle (taken). False when the entry refuses the module (the
// bundle is released without exit and, as no instance was made from it, unloaded) or there is no factory
// (the module is closed). A module of this
// platform's layout exports "ModuleEntry" (given the code's handle) and "ModuleExit"; a bundle of the other
// layout "bundleEntry" (given the bundle) and "bundleExit".
bool OpenModule(System::CBundle* bundle, CModule& module)
{
  // Callers pass the loader's result unchecked, so a failed load ends here with module untouched.
  if (bundle == nullptr)
    return false;
  char const* exitName = "ModuleExit";
  void* entryArgument = System::GetBundleCodeHandle(bundle);
  BundleEntryProc entry = reinterpret_cast<BundleEntryProc>(System::GetBundleSymbol(bundle, "ModuleEntry"));
  // Exit name and entry argument switch together with the entry name, so a module is left by the
  // convention it was entered with. When neither entry exists, "bundleExit" is the name looked up
  // below.
  if (entry == nullptr)
  {
    exitName = "bundleExit";
    entryArgument = bundle;
    entry = reinterpret_cast<BundleEntryProc>(System::GetBundleSymbol(bundle, "bundleEntry"));
  }
  if (entry != nullptr)
    Platform::FillStackBeforeModuleEntry();
  // A missing entry counts as acceptance; an entry returning false is a refusal. module.mBundle is
  // still null at this point, so the caller does not close the bundle a second time.
  if (entry != nullptr && !entry(entryArgument))
  {
    System::ReleaseRefusedBundle(bundle);
    return false;
  }
  // From here module owns the bundle. If no factory is found below, the function returns false
  // with mBundle set, which tells the caller to run CloseModule, including the exit function,
  // because the entry has already succeeded.
  module.mBundle = bundle;
  module.mExit = reinterpret_cast<BundleExitProc>(System::GetBundleSymbol(bundle, exitName));
  GetFactoryProc getFactory = reinterpret_cast<GetFactoryProc>(System::GetBundleSymbol(bundle, "GetPluginFactory"));
  if (getFactory != nullptr)
    Platform::FillStackBeforeModuleEntry();
  module.mFactory = getFactory != nullptr ? getFactory() : nullptr;
  return module.mFactory != nullptr;
}

// Releases the factory, calls the exit function and releases the bundle; a refused module (no factory, no
// instance made) is unloaded.
void CloseModule(CModule& module, bool refused = false)
{
  // The factory's release runs code from the bundle, so it comes before the exit function, and
  // both come before the bundle goes. The factory is null here when OpenModule found none.
  if (module.mFactory != nullptr)
    module.mFactory->release();
  module.mFactory = nullptr;
  if (module.mExit != nullptr)
    module.mExit();
  module.mExit = nullptr;
  if (refused)
    System::ReleaseRefusedBundle(module.mBundle);
  else
    System::ReleaseBundle(module.mBundle);
  module.mBundle = nullptr;
}

// A fixed-size text of a class record as a zero-terminated string.
std::string FieldText(char const* field, size_t size)
{
  // strnlen stops at the field's end, so a text that fills the whole field without a terminator is
  // not read past it: an 8-byte field holding 8 characters gives 8, one holding "Echo" and zeros
  // gives 4.
  return std::string(field, strnlen(field, size));
}

// Prefers the per-class record of IPluginFactory2, which carries vendor, version and
// sub-categories. Without that interface, or when it has no readable record for classID, the basic
// record gives the name and the factory-wide record the vendor; version and category then keep
// their initial values.
DSP::CFilterProductInfo ReadProductInfo(IPluginFactory* factory, FUID const& classID)
{
  DSP::CFilterProductInfo info("", "", "", "", "", DSP::CFilterProductInfo::kDefaultCategory);
  IPluginFactory2* factory2 = nullptr;
  if (factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)) == kResultOk &&
      factory2 != nullptr)
  {
    const int32 count = factory2->countClasses();
    for (int32 i = 0; i < count; ++i)
    {
      PClassInfo2 classInfo;
      // Zeroed first, so that a field the plug-in leaves unwritten reads as an empty text.
      std::memset(&classInfo, 0, sizeof(classInfo));
      if (factory2->getClassInfo2(i, &classInfo) != kResultOk || !IIDEqual(classInfo.cid, classID))
        continue;
      const std::string vendor = FieldText(classInfo.vendor, sizeof(classInfo.vendor));
      info.SetName(FieldText(classInfo.name, sizeof(classInfo.name)).c_str());
      info.SetManufacturer(vendor.c_str());
      info.SetCopyright(vendor.c_str());
      info.SetVersion(FieldText(classInfo.version, sizeof(classInfo.version)).c_str());
      info.SetCategory(ToCategoryCode(FieldText(classInfo.subCategories, sizeof(classInfo.subCategories)).c_str()));
      factory2->release();
      return info;
    }
    factory2->release();
  }
  const int32 count = factory->countClasses();
  for (int32 i = 0; i < count; ++i)
  {
    PClassInfo classInfo;
    std::memset(&classInfo, 0, sizeof(classInfo));
    if (factory->getClassInfo(i, &classInfo) != kResultOk || !IIDEqual(classInfo.cid, classID))
      continue;
    info.SetName(FieldText(classInfo.name, sizeof(classInfo.name)).c_str());
    PFactoryInfo factoryInfo;
    std::memset(&factoryInfo, 0, sizeof(factoryInfo));
    if (factory->getFactoryInfo(&factoryInfo) == kResultOk)
    {
      const std::string vendor = FieldText(factoryInfo.vendor, sizeof(factoryInfo.vendor));
      info.SetManufacturer(vendor.c_str());
      info.SetCopyright(vendor.c_str());
    }
    break;
  }
  return info;
}

// The controller of component: the component itself, else an instance of the controller class it names
// (only that class: another class of the factory may belong to another plug-in). Null when none.
Vst::IEditController* FindController(IPluginFactory* factory, Vst::IComponent* component, bool& single)
{
  // The returned controller carries one reference in both cases, which the caller releases. single
  // tells the caller whether initialize and terminate on the component already cover the
  // controller.
  single = false;
  Vst::IEditController* controller = nullptr;
  if (component->queryInterface(Vst::IEditController::iid, reinterpret_cast<void**>(&controller)) == kResultOk &&
      controller != nullptr)
  {
    single = true;
    return controller;
  }
  controller = nullptr;
  TUID controllerID;
  std::memset(controllerID, 0, sizeof(controllerID));
  if (component->getControllerClassId(controllerID) == kResultOk && FUID(controllerID).IsValid())
  {
    // A failed call may leave anything in the pointer, so it is reset to null before it is
    // returned.
    if (factory->createInstance(controllerID, Vst::IEditController::iid, reinterpret_cast<void**>(&controller)) !=
        kResultOk)
      controller = nullptr;
  }
  return controller;
}

// Connects (or, with connect false, disconnects) the component's and the controller's connection points,
// each to the other, when both have one.
void LinkConnectionPoints(FUnknown* component, FUnknown* controller, bool connect)
{
  // Each successful query adds a reference, and these are dropped at the end even when only one
  // side has a connection point and nothing was linked.
  Vst::IConnectionPoint* componentPoint = nullptr;
  Vst::IConnectionPoint* controllerPoint = nullptr;
  if (component->queryInterface(Vst::IConnectionPoint::iid, reinterpret_cast<void**>(&componentPoint)) != kResultOk)
    componentPoint = nullptr;
  if (controller->queryInterface(Vst::IConnectionPoint::iid, reinterpret_cast<void**>(&controllerPoint)) != kResultOk)
    controllerPoint = nullptr;
  if (componentPoint != nullptr && controllerPoint != nullptr)
  {
    if (connect)
    {
      componentPoint->connect(controllerPoint);
      controllerPoint->connect(componentPoint);
    }
    else
    {
      componentPoint->disconnect(controllerPoint);
      controllerPoint->disconnect(componentPoint);
    }
  }
  if (componentPoint != nullptr)
    componentPoint->release();
  if (controllerPoint != nullptr)
    controllerPoint->release();
}

// Whether the buses, their channels and the parameters of a plug-in are within the bounds; otherwise
// refusal (when given) says why.
bool AreCountsBounded(Vst::IComponent* component, Vst::IEditController* controller, char const* name,
                      Core::CCharString* refusal)
{
  // The buffer doubles as the result: while its first character is 0 no bound has been exceeded.
  // The first excess fills it and ends both loops, so later ones are not reported.
  char text[320];
  text[0] = 0;
  for (int direction = Vst::kInput; direction <= Vst::kOutput && text[0] == 0; ++direction)
  {
    char const* const side = direction == Vst::kInput ? "input" : "output";
    // The limits are inclusive: 16 event inputs pass, while 17 give "declares 17 event input
    // buses; at most 16 are supported".
    const int32 eventBuses = component->getBusCount(Vst::kEvent, direction);
    const int32 audioBuses = component->getBusCount(Vst::kAudio, direction);
    if (eventBuses > kMaxEventBuses)
      std::snprintf(text, sizeof(text), "declares %d event %s buses; at most %d are supported",
                    static_cast<int>(eventBuses), side, kMaxEventBuses);
    else if (audioBuses > kMaxAudioBuses)
      std::snprintf(text, sizeof(text), "declares %d audio %s buses; at most %d are supported",
                    static_cast<int>(audioBuses), side, kMaxAudioBuses);
    // An excessive bus count has already filled text, so this loop asks for at most kMaxAudioBuses
    // bus records per direction. A bus whose record cannot be read is not counted against the
    // plug-in.
    for (int32 b = 0; b < audioBuses && text[0] == 0; ++b)
    {
      Vst::BusInfo info;
      std::memset(&info, 0, sizeof(info));
      if (component->getBusInfo(Vst::kAudio, direction, b, info) == kResultOk && info.channelCount > kMaxBusChannels)
        std::snprintf(text, sizeof(text), "declares %d channels on audio %s bus %d; at most %d are supported",
                      static_cast<int>(info.channelCount), side, static_cast<int>(b), kMaxBusChannels);
    }
  }
  // A plug-in without controller has no parameters to bound.
  if (text[0] == 0 && controller != nullptr && controller->getParameterCount() > kMaxParams)
    std::snprintf(text, sizeof(text), "declares %d parameters; at most %d are supported",
                  static_cast<int>(controller->getParameterCount()), kMaxParams);
  if (text[0] == 0)
    return true;
  if (refusal != nullptr)
  {
    *refusal = "The plug-in \"";
    refusal->Append(name != nullptr ? name : "", false);
    refusal->Append("\" ", false);
    refusal->Append(text, false);
    refusal->Append(". It is not loaded.", false);
  }
  return false;
}

// Takes over bundle, which may be null after a failed load. refusal is written only when the
// counts are out of bounds; the other failures return null and leave it as it was.
CVST3PluginAdapter* CreateFromBundle(System::CBundle* bundle, FUID const& classID, Core::CCharString* refusal)
{
  CModule module;
  if (!OpenModule(bundle, module))
  {
    // Set only when the module was entered but offered no factory; a null or refused bundle needs
    // no closing here.
    if (module.mBundle != nullptr)
      CloseModule(module, true);
    return nullptr;
  }
  IPluginFactory* const factory = module.mFactory;
  // Instances may exist from this point on, so later failures close the module without the refused
  // flag.
  System::NoteBundleInstance(module.mBundle);

  Vst::IComponent* component = nullptr;
  if (factory->createInstance(classID, Vst::IComponent::iid, reinterpret_cast<void**>(&component)) != kResultOk ||
      component == nullptr)
  {
    CloseModule(module);
    return nullptr;
  }
  Vst::IAudioProcessor* processor = nullptr;
  if (component->queryInterface(Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&processor)) != kResultOk ||
      processor == nullptr)
  {
    component->release();
    CloseModule(module);
    return nullptr;
  }

  // Read while the factory is still held; the refusal text below also needs the name.
  const DSP::CFilterProductInfo productInfo = ReadProductInfo(factory, classID);

  CVST3HostApplication* const hostApplication = new CVST3HostApplication();
  // Undoes the component's set-up when the plug-in cannot be used.
  auto const releaseComponent = [&]() {
    component->terminate();
    hostApplication->release();
    processor->release();
    component->release();
    CloseModule(module);
  };
  if (component->initialize(static_cast<Vst::IHostApplication*>(hostApplication)) != kResultOk)
  {
    releaseComponent();
    return nullptr;
  }

  bool single = false;
  Vst::IEditController* const controller = FindController(factory, component, single);
  // A single component was already initialised through the component, and a second call would
  // initialise the same object twice.
  if (controller != nullptr && !single)
    controller->initialize(static_cast<Vst::IHostApplication*>(hostApplication));

  // Checked after initialize and before the adapter exists, because the adapter's constructor goes
  // on to read parameters and programs.
  if (!AreCountsBounded(component, controller, productInfo.GetName(), refusal))
  {
    if (controller != nullptr)
    {
      // For a single component the terminate call belongs to releaseComponent; making it here as
      // well would terminate the object twice. The reference from FindController is dropped in
      // both cases.
      if (!single)
        controller->terminate();
      controller->release();
    }
    releaseComponent();
    return nullptr;
  }

  CVST3PluginAdapter* const adapter = new CVST3PluginAdapter(component, processor, controller, hostApplication,
                                                             module.mBundle, module.mExit, productInfo);
  // The adapter holds its own references, so the local ones go. The host application's reference
  // is handed over and therefore not released. The factory is released directly instead of through
  // CloseModule, because the module must stay open for the adapter, which now owns the bundle and
  // the exit function.
  if (controller != nullptr)
    controller->release();
  processor->release();
  component->release();
  factory->release();
  return adapter;
}

} // namespace

// Matches by prefix, so further sub-categories after the matched part do not matter:
// "Instrument|Synth" gives 10.
int ToCategoryCode(char const* subCategories)
{
  if (subCategories == nullptr)
    return DSP::CFilterProductInfo::kDefaultCategory;
  // The first matching row wins, so the bare "Fx" must stay last; placed earlier it would catch
  // "Fx|Delay" and return 2 instead of 6. An effect kind without its own row, such as "Fx|EQ",
  // falls through to it and gives 2.
  static const struct
  {
    char const* mPrefix;
    int mCode;
  } kTable[] = {{"Fx|Analyzer", 0}, {"Fx|Dynamics", 1},   {"Fx|Filter", 4},   {"Fx|Distortion", 5},
                {"Fx|Delay", 6},    {"Fx|Reverb", 7},     {"Fx|Modulation", 8}, {"Instrument", 10},
                {"Fx|Generator", 11}, {"Fx", 2}};
  for (auto const& row : kTable)
    if (std::strncmp(subCategories, row.mPrefix, std::strlen(row.mPrefix)) == 0)
      return row.mCode;
  return 14;
}

// Creates no instance: it reads the class records and closes the module again, so the returned
// entries hold copies of the identifiers and names.
std::vector<CVST3ModuleClass> GetModuleClasses(char const* bundlePath)
{
  std::vector<CVST3ModuleClass> classes;
  CModule module;
  if (!OpenModule(System::LoadBundle(bundlePath), module))
  {
    if (module.mBundle != nullptr)
      CloseModule(module, true);
    return classes;
  }
  const int32 count = module.mFactory->countClasses();
  for (int32 i = 0; i < count; ++i)
  {
    PClassInfo info;
    std::memset(&info, 0, sizeof(info));
    if (module.mFactory->getClassInfo(i, &info) != kResultOk)
      continue;
    // A factory also lists classes of other categories, such as separate edit controllers, which
    // cannot be loaded as a plug-in on their own.
    if (FieldText(info.category, sizeof(info.category)) != kVstAudioEffectClass)
      continue;
    CVST3ModuleClass entry;
    entry.mClassID = FUID(info.cid);
    entry.mName = FieldText(info.name, sizeof(info.name)).c_str();
    classes.push_back(entry);
  }
  CloseModule(module);
  return classes;
}

// A failed load passes a null bundle on, which CreateFromBundle turns into a null result.
CVST3PluginAdapter* CreatePluginAdapter(char const* bundlePath, FUID const& classID, Core::CCharString* refusal)
{
  return CreateFromBundle(System::LoadBundle(bundlePath), classID, refusal);
}

// Only the loader differs from CreatePluginAdapter; opening, count checks and refusal texts are
// shared.
CVST3PluginAdapter* CreateStoredPluginAdapter(char const* bundlePath, FUID const& classID, char const* const* folders,
                                              int count, Core::CCharString* refusal)
{
  return CreateFromBundle(System::LoadStoredBundle(bundlePath, folders, count), classID, refusal);
}

// The order of the steps matters: the processor must exist before the handler, which uses its
// parameter adapter, and the handler before the presets, which receive its pointer. Without
// controller only the processor is built; handler and editor stay null and the presets empty.
CVST3PluginAdapter::CVST3PluginAdapter(Vst::IComponent* component, Vst::IAudioProcessor* processor,
                                       Vst::IEditController* controller, CVST3HostApplication* hostApplication,
                                       System::CBundle* bundle, BundleExitProc bundleExit,
                                       DSP::CFilterProductInfo const& productInfo)
    : mProductInfo(productInfo), mBundle(bundle), mBundleExit(bundleExit), mComponent(component),
      mController(controller), mSingleComponent(false), mEditor(nullptr), mHostApplication(hostApplication),
      mHandler(nullptr)
{
  mComponent->addRef();
  if (mController != nullptr)
  {
    mController->addRef();
    // Under the interface rules, asking an object for FUnknown yields the same pointer each time,
    // so equal pointers mean one object. The component and controller interface pointers
    // themselves can differ even for a single object.
    FUnknown* componentIdentity = nullptr;
    FUnknown* controllerIdentity = nullptr;
    mComponent->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&componentIdentity));
    mController->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&controllerIdentity));
    mSingleComponent = componentIdentity != nullptr && componentIdentity == controllerIdentity;
    if (componentIdentity != nullptr)
      componentIdentity->release();
    if (controllerIdentity != nullptr)
      controllerIdentity->release();

    // A single component would otherwise be connected to itself.
    if (!mSingleComponent)
      LinkConnectionPoints(mComponent, mController, true);

    // The component's state, written as a save writes it (bounded, through checked reads).
    CVST3StateStream* const stream = new CVST3StateStream(PluginHost::kMaxSavedPluginDataSize);
    // Writing leaves the position at the end of the data, so the stream is rewound before the
    // controller reads it. A failed or faulty state is not passed on, and the controller then
    // keeps its own initial values.
    if (mComponent->getState(stream) == kResultOk && stream->GetFault().empty() &&
        stream->seek(0, IBStream::kIBSeekSet) == kResultOk)
      mController->setComponentState(stream);
    stream->release();
  }

  // Built after the state transfer, so that values read from the controller from here on already
  // reflect the component's state.
  mProcessor.reset(new CVST3AudioProcessor(processor, mComponent, mController));

  if (mController != nullptr)
  {
    mHandler = new CVST3ComponentHandler(&mProcessor->GetParamsAdapter());
    mController->setComponentHandler(mHandler);
    // IEditController2 is an optional extension; a controller without it keeps its own knob mode.
    Vst::IEditController2* controller2 = nullptr;
    if (mController->queryInterface(Vst::IEditController2::iid, reinterpret_cast<void**>(&controller2)) ==
            kResultOk &&
        controller2 != nullptr)
    {
      controller2->setKnobMode(Vst::kLinearMode);
      controller2->release();
    }
    IPlugView* const view = mController->createView("editor");
    if (view != nullptr)
    {
      // Without support for X11 embedding no editor adapter is made and GetEditor returns null.
      // The local view reference is dropped either way, so the adapter relies on its own.
      if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) == kResultOk)
        mEditor = new CVST3EditorAdapter(view);
      view->release();
    }
  }

  BuildPresets();
}

// First cuts the links between plug-in and framework objects, then ends the plug-in, then its
// module, and last drops the framework objects.
CVST3PluginAdapter::~CVST3PluginAdapter()
{
  // Needs both objects alive, so it precedes the terminate calls.
  if (mController != nullptr && !mSingleComponent)
    LinkConnectionPoints(mComponent, mController, false);

  // Processor, editor and handler objects outlive the plug-in below, so they have to let go of it
  // first.
  mProcessor->Detach();
  if (mEditor != nullptr)
    mEditor->CloseForGood();
  if (mHandler != nullptr)
    mHandler->Detach();

  if (mController != nullptr)
  {
    // A separate controller is terminated here, ahead of the component; a single component gets
    // its one terminate call through mComponent.
    if (!mSingleComponent)
      mController->terminate();
    mController->release();
    mController = nullptr;
  }
  mComponent->terminate();
  mComponent->release();
  mComponent = nullptr;

  // Runs once the plug-in objects have been released and while the bundle's code is still loaded.
  if (mBundleExit != nullptr)
    mBundleExit();
  System::ReleaseBundle(mBundle);
  mBundle = nullptr;

  // These are framework objects whose code is not in the bundle, so they can go after it. Keeping
  // them until now means that a plug-in calling its handler or host application while terminating
  // still reaches a live object.
  if (mHandler != nullptr)
    mHandler->release();
  if (mEditor != nullptr)
    mEditor->release();
  mProcessor.reset();
  mHostApplication->release();
}

// Finds the program-change parameter of unit 0 and that unit's program list, and makes one preset
// for each program. If the parameter, the unit interface or the list is missing, there are no
// presets.
void CVST3PluginAdapter::BuildPresets()
{
  if (mController == nullptr)
    return;
  // -1: none found (the controller's first parameter, index 0, is a valid find).
  int programChangeIndex = -1;
  Vst::ParamID programChangeID = 0;
  const int32 count = mController->getParameterCount();
  // Stops at the first match; program-change parameters of other units are passed over.
  for (int32 i = 0; i < count && programChangeIndex < 0; ++i)
  {
    Vst::ParameterInfo info;
    std::memset(&info, 0, sizeof(info));
    if (mController->getParameterInfo(i, info) != kResultOk)
      continue;
    if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0 && info.unitId == 0)
    {
      programChangeIndex = i;
      programChangeID = info.id;
    }
  }
  if (programChangeIndex < 0)
    return;

  Vst::IUnitInfo* units = nullptr;
  if (mController->queryInterface(Vst::IUnitInfo::iid, reinterpret_cast<void**>(&units)) != kResultOk ||
      units == nullptr)
    return;
  // -1 is the VST3 value for a unit without a program list, so a unit 0 that was not found and one
  // without programs end alike.
  Vst::ProgramListID listID = -1;
  const int32 unitCount = units->getUnitCount();
  for (int32 i = 0; i < unitCount; ++i)
  {
    Vst::UnitInfo unit;
    std::memset(&unit, 0, sizeof(unit));
    if (units->getUnitInfo(i, unit) == kResultOk && unit.id == 0)
    {
      listID = unit.programListId;
      break;
    }
  }
  int32 programs = 0;
  if (listID != -1)
  {
    const int32 listCount = units->getProgramListCount();
    for (int32 i = 0; i < listCount; ++i)
    {
      Vst::ProgramListInfo list;
      std::memset(&list, 0, sizeof(list));
      if (units->getProgramListInfo(i, list) == kResultOk && list.id == listID)
      {
        // Clamped because the count comes from the plug-in and sizes the collection: -3 gives 0,
        // 70000 gives 65536.
        programs = std::min(std::max(list.programCount, 0), kMaxPrograms);
        break;
      }
    }
  }
  mPresets.SetSize(programs, false);
  for (int32 p = 0; p < programs; ++p)
  {
    String128 name;
    std::memset(name, 0, sizeof(name));
    // A program without a readable name still gets a preset, with an empty name, so that preset
    // index and program number stay equal.
    if (units->getProgramName(listID, p, name) != kResultOk)
      name[0] = 0;
    // Spreads the programs evenly over the normalized range 0 to 1: five programs give 0, 0.25,
    // 0.5, 0.75 and 1. A single program gets 0, which avoids dividing by zero.
    const double value = programs > 1 ? static_cast<double>(p) / static_cast<double>(programs - 1) : 0.0;
    mPresets.GetElement(p) = CVST3Preset(programChangeID, value, mController, mHandler,
                                         Private::UTF16ToUTF8(name, 128).c_str());
  }
  units->release();
}

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
