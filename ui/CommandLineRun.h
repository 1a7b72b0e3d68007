#pragma once
#include "engine/CommandLine.h"

// Does what the command line asks, without the main window: the result goes to the exit code,
// as one line to whoever started the program from a command line (see
// platform/system/ConsoleLine.h), and, unless /quiet, into a box: the plain box for an outcome,
// the error box for an error. The usage goes to the command line when there is one, else into
// the box. With /quiet no window of any kind is made. Returns the exit code.
int RunCommand(const Command& command);
