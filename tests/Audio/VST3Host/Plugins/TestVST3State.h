#pragma once
// The record a test VST3 module keeps of what its host did, read by the tests through the module's
// exported TestVST3GetState (each module, loaded with its own symbols, has its own record).

struct TestVST3State
{
  int entries;
  int exits;
  int factoryControllerInstances;  // controller instances the factory created
  int componentsAlive;
  int controllersAlive;
  int componentInitializes;
  int controllerInitializes;
  int terminates;
  int knobMode;  // -1: never set
  int handlersSet;
  int componentStatesToController;
  int connects;
  int disconnects;
  int viewsAlive;
  int attaches;
  int removes;
  void* lastParent;
  int processCalls;
  float gain;            // the component's gain (its state)
  float controllerGain;  // the gain the controller last received from the component's state
  int controllerExtra;   // the controller's own state
  double programValue;   // the program-change parameter's value in the controller
  int performEdits;
  void* entryArgument;  // what the module's entry was given
};

typedef TestVST3State* (*TestVST3GetStateProc)();
typedef void (*TestVST3ResetProc)();
typedef int (*TestVST3RequestResizeProc)(int width, int height);
