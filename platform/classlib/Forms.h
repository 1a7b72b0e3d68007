#pragma once
// The form, the application, the screen and the message boxes together, for the windows and
// callers that use them all.
#include "platform/classlib/Controls.h"
#include "platform/classlib/Exception.h"
#include "platform/classlib/Form.h"
#include "platform/classlib/Application.h"
#include "platform/classlib/Screen.h"
#include "platform/classlib/MessageBoxes.h"
