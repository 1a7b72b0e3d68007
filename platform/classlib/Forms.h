#pragma once
#include "platform/classlib/Controls.h"
#include "platform/classlib/Exception.h"
#include "platform/classlib/Form.h"
#include "platform/classlib/Application.h"
#include "platform/classlib/Screen.h"
#include "platform/classlib/MessageBoxes.h"
