#pragma once
// The verbs of au-host beyond info: rendering audio files through a deliverable, and validating one.

#include <string>
#include <vector>

namespace Platform {
namespace AUHost {

// au-host render --plugin B --in IN.wav --out OUT.wav [options]: 0 on success, 2 for a usage or input error
// (with a message), 1 when the plug-in fails.
int RenderCommand(std::vector<std::string> const& args);
// au-host generate OUT.wav [seconds] [rate] [channels]: writes a test sweep; 2 for bad arguments.
int GenerateCommand(std::vector<std::string> const& args);
// au-host validate B: one line per check; 0 when every check passed, 1 otherwise, 2 when the bundle does
// not load.
int ValidateCommand(std::vector<std::string> const& args);

// A standard MIDI file's channel messages, in time order with their time in seconds. False with a message
// for a file that is not a standard MIDI file or is damaged.
struct CMIDIFileEvent
{
  double seconds;
  unsigned char status;
  unsigned char data1;
  unsigned char data2;
};
bool ReadMIDIFile(std::vector<unsigned char> const& bytes, std::vector<CMIDIFileEvent>& events, std::string& error);

} // namespace AUHost
} // namespace Platform
