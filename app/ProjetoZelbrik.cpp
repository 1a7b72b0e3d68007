#include "platform/Forms.h"
#include "ui/pQuarvineZELBRIK.h"

// The class library's units (application, screen, picture classes with TJPEGImage) have started
// before WinMain runs; the main window's banner needs the JPEG class registered by then.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    Application.Initialize();
    Application.SetTitle("Quarvine Zelbrik!");
    Application.CreateForm(wndQuarvine);
    Application.Run();
    return 0;
}
