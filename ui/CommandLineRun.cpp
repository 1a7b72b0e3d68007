#include "ui/CommandLineRun.h"

#include <cstdio>
#include <exception>
#include "engine/CommandOutcome.h"
#include "platform/classlib/Forms.h"
#include "platform/system/ConsoleLine.h"

namespace {

// The box of the window's own kind (its title as caption, its font), then the application
// window gone again: a window still alive when the program's static objects go turns the exit
// code to 0 under Wine. A box that cannot be shown (no display) leaves the line on standard error.
void ShowBox(const std::string& text, bool error)
{
    try {
        Application.SetTitle("Quarvine Zelbrik!");
        Application.Initialize();
        if (error) Application.ShowException(text);
        else ShowMessage(text);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Quarvine Zelbrik!: %s (%s)\n", text.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "Quarvine Zelbrik!: %s\n", text.c_str());
    }
    Application.Shutdown();
}

}  // namespace

int RunCommand(const Command& command)
{
    if (command.action == CommandAction::Usage || command.action == CommandAction::Wrong) {
        const bool wrong = command.action == CommandAction::Wrong;
        const std::string text = wrong ? command.wrong + "\r\n\r\n" + UsageText() : UsageText();
        if (!WriteToStarter(text) && !command.quiet) ShowBox(text, false);
        return wrong ? kExitWrongCommandLine : kExitDone;
    }
    const CommandOutcome outcome = CarryOut(command);
    const std::string line = outcome.error ? TApplication::ErrorBoxText(outcome.line) : outcome.line;
    WriteToStarter(line);
    if (!command.quiet) ShowBox(outcome.line, outcome.error);
    return outcome.exitCode;
}
