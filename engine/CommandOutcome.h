#pragma once
#include <string>
#include "engine/CommandLine.h"

// What a command of the command line did: its exit code and the one line that says so (the
// window's status and box texts).
struct CommandOutcome {
    int exitCode = kExitDone;
    std::string line;
    bool error = false;  // an error (exit 1 of a raised error), not an outcome: the error box shows it
};

// Carries out Optimize, RestoreDefaults or RestoreOriginals. Raises nothing: a refused write
// (ERegistryException) or any other error is exit 1 with its message.
CommandOutcome CarryOut(const Command& command);
