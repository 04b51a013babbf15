// dropdown_dialog_demo: shows the drop-down dialog with the message "Please select the plug-in to insert:"
// and three items, headless. A script inside the modal loop writes the window's picture (with --out),
// chooses item 1 in the list's pop-up menu and presses "Ok"; the result is printed as
// "accepted=<0|1> index=<n>".
//
//   dropdown_dialog_demo [--out FILE.png]

#include <cstdio>
#include <cstring>

#include "Corvel/GUI/OSX/CDropDownDialog.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "Platform/AppKit/AppKit.h"

namespace {

struct SScript
{
  Corvel::GUI::Dialogs::CDropDownDialog* mDialog;
  char const* mOut;
  bool mWritten;
};

void ChooseSecondItem(id menuWindow, void*)
{
  if (!Platform::AppKit::ChooseMenuItem(menuWindow, {1}))
    Platform::AppKit::DismissMenu(menuWindow);
}

void RunScript(id window, void* context)
{
  SScript* script = static_cast<SScript*>(context);
  if (script->mOut != nullptr)
    script->mWritten = Platform::AppKit::WriteWindowPNG(window, script->mOut);
  Platform::AppKit::PushModalScript(ChooseSecondItem, nullptr);
  ObjCSend<void, id>(static_cast<id>(script->mDialog->GetList().GetNativeHandle()), "performClick:", nullptr);
  script->mDialog->GetOkButton().Click();
}

} // namespace

int main(int argc, char** argv)
{
  char const* out = nullptr;
  for (int i = 1; i < argc; ++i)
  {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
      out = argv[++i];
    else
    {
      std::fprintf(stderr, "usage: dropdown_dialog_demo [--out FILE.png]\n");
      return 2;
    }
  }
  Platform::AppKit::SetHeadless(true);
  Corvel::GUI::Private::CAutoreleasePool pool;
  Corvel::GUI::Dialogs::CDropDownDialog dialog;
  dialog.SetTitle("Insert Plug-in");
  dialog.SetMessage("Please select the plug-in to insert:");
  dialog.AddItem("Tolvane Gate");
  dialog.AddItem("Tolvane Compressor");
  dialog.AddItem("Tolvane Limiter");
  SScript script{&dialog, out, false};
  Platform::AppKit::PushModalScript(RunScript, &script);
  int index = -1;
  const bool accepted = dialog.ShowModal(index);
  std::printf("accepted=%d index=%d\n", accepted ? 1 : 0, index);
  std::fflush(stdout);
  if (out != nullptr && !script.mWritten)
  {
    std::fprintf(stderr, "dropdown_dialog_demo: could not write %s\n", out);
    return 1;
  }
  return 0;
}
