#pragma once
#include "platform/classlib/Forms.h"

// How the main window shows a dialog: a new one each time, owned by the application and held in
// its unit's global while it is on screen (the dialog closes itself through that global). On every
// way out of the showing, errors included, the dialog is told to release itself (the loop destroys
// it once the current message is done) and the global is cleared; an error then goes on to the
// handler's guard and the error box.
template <class TDialog>
void ShowDialog(TDialog*& global)
{
    TDialog* dialog = new TDialog(&Application);
    global = dialog;
    struct ReleaseOnExit {
        TDialog* dialog;
        TDialog*& global;
        ~ReleaseOnExit()
        {
            dialog->Release();
            global = nullptr;
        }
    } release{dialog, global};
    dialog->ShowModal();
}
