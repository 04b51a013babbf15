#pragma once
// The verbs of au-host beyond info: rendering audio files through a deliverable, and validating one.

#include <functional>
#include <string>
#include <vector>

namespace Platform {
namespace AUHost {

class CAUHostInstance;

// A verb run inside render's session (the editor verbs): render's options set up the instance as for
// render; options render does not know go to option first. With no input file nothing is rendered and
// the plug-in keeps its own format. run gets the open, initialised instance after the input was rendered
// (into no file when there is no output) and before the state is saved; its result is the exit status.
struct CRenderSession
{
  // Takes args[i] with its values (moving i to the last one); false for an option it does not know.
  std::function<bool(std::vector<std::string> const& args, size_t& i)> option;
  std::function<int(CAUHostInstance& instance)> run;
};

// au-host render --plugin B --in IN.wav --out OUT.wav [options]: 0 on success, 2 for a usage or input error
// (with a message), 1 when the plug-in fails.
int RenderCommand(std::vector<std::string> const& args, CRenderSession const* session = nullptr);
// au-host snapshot|edit --plugin B [--out F.png] [--set "NAME=VALUE"]... [--play IN.wav] [--load-state S]
// [--save-state S]: the plug-in's editor in a headless window written as PNG (snapshot), or in a window on
// the display until it is closed (edit); 0 on success, 1 when the editor fails or showed an error box, 2
// for a usage or input error (edit also without a display).
int EditorCommand(std::string const& verb, std::vector<std::string> const& args);
// The open editor of a snapshot, for a step file (au-host snapshot --steps F): the host's window; pump runs
// the main loop ms milliseconds on the manual clock (0: one pass), printing boxes and events; topUp adds the
// session's standing answers to message boxes after those a step queued.
struct CEditorSteps
{
  void* window;
  std::function<void(int ms)> pump;
  std::function<void()> topUp;
};
// True when every line of the step file at path can be followed; false with a message naming the line.
bool CheckEditorSteps(std::string const& path);
// Runs the steps of the file at path; 0 on success, 1 when a step fails, 2 for a bad step file.
int RunEditorSteps(std::string const& path, CAUHostInstance& instance, CEditorSteps const& context);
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
