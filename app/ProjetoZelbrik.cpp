#include "platform/Forms.h"
#include "platform/JPEGImage.h"
#include "ui/pQuarvineZELBRIK.h"

// The application and screen objects exist before WinMain runs. The JPEG class must be registered
// before the main window is created: the window's banner is a JPEG picture.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    RegisterJPEGImage();
    Application.Initialize();
    Application.SetTitle("Quarvine Zelbrik!");
    Application.CreateForm(wndQuarvine);
    Application.Run();
    return 0;
}
