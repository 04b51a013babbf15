// The code of the test plug-in bundle "TestPlugin.vst": exports a factory of the in-process test plug-in,
// so that tests can load real code through the bundle loader and drive it through IAudioPlugin.

#include "Audio/PluginHost/TestAudioPlugin.h"

extern "C" __attribute__((visibility("default"))) Corvel::Audio::Plugin::IAudioPlugin*
CorvelCreateTestPlugin(int inputs, int outputs)
{
  return new CorvelTest::CTestAudioPlugin(inputs, outputs);
}
