#include "engine/CommandLine.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/JPEGImage.h"
#include "platform/system/CommandLineWords.h"
#include "platform/system/Text.h"
#include "ui/CommandLineRun.h"
#include "ui/pQuarvineZELBRIK.h"

// With words on its command line the program does what they ask without its window
// (ui/CommandLineRun.h) and exits with the result. With none, the window: the JPEG class is
// registered first, as the main window's banner is a JPEG picture; an error before the event loop
// runs is shown in the error box, and the exit code is then not 0.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const Command command = ParseCommandLine(ArgumentsOf(FromWide(GetCommandLineW())));
    if (command.action != CommandAction::Window) return RunCommand(command);
    return Application.Execute([] {
        RegisterJPEGImage();
        Application.Initialize();
        Application.SetTitle("Quarvine Zelbrik!");
        Application.CreateForm(wndQuarvine);
        Application.Run();
    });
}
