#include "platform/classlib/Forms.h"
#include "platform/classlib/JPEGImage.h"
#include "ui/pQuarvineZELBRIK.h"

// The application and screen objects exist before WinMain runs. The JPEG class must be registered
// before the main window is created: the window's banner is a JPEG picture. An error before the
// event loop runs is shown in the error box, and the exit code is then not 0.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return Application.Execute([] {
        RegisterJPEGImage();
        Application.Initialize();
        Application.SetTitle("Quarvine Zelbrik!");
        Application.CreateForm(wndQuarvine);
        Application.Run();
    });
}
