#pragma once
#include <string>
#include <vector>

// What the program's command line asks for. With no words at all, the window; with any, the work
// is done without the main window (see ui/CommandLineRun.h).
enum class CommandAction {
    Window,            // no words
    Optimize,          // /optimize [/defrag] [/prefetch] [/cache] [/boot]
    RestoreDefaults,   // /restore: what the Restore dialog's "Restore..." does
    RestoreOriginals,  // /restore-originals: the saved copy put back by the program itself
    Usage,             // /? or /help
    Wrong,             // anything else: nothing is done
};

struct Command {
    CommandAction action = CommandAction::Window;
    // For Optimize: the check box names of the option groups to apply, in the run's order.
    std::vector<std::string> groups;
    bool quiet = false;  // /quiet: no window and no box at all
    std::string wrong;   // for Wrong: why, one line
};

// The exit codes of the command line, for administrators' scripts.
enum ExitCode : int {
    kExitDone = 0,
    kExitError = 1,
    kExitWrongCommandLine = 2,
    kExitAccessRefused = 3,     // partly done: access to some settings was refused
    kExitNotAllChanged = 4,     // partly done: some setting could not be changed
    kExitOriginalsUnsaved = 5,  // stopped before any change: the original settings could not be saved
};

// The words after the program's name. A switch starts with '/' or '-' (both are usual on
// Windows) and is matched whatever its case, as Windows programs match theirs. A repeated switch
// counts once. /? wins over everything but a word it does not know.
Command ParseCommandLine(const std::vector<std::u16string>& words);

// The usage, as shown for /? and under the reason of a wrong command line.
std::string UsageText();
