/*
 * Carries out a parsed Command and turns the result of the engine call into an exit code and one
 * line of text. CarryOut picks the helper for the action, and each helper maps one result enum.
 * Errors raised anywhere below are caught in CarryOut, so its caller gets a CommandOutcome in
 * every case.
 */
#include "engine/CommandOutcome.h"

#include <exception>
#include "engine/DefaultsRestore.h"
#include "engine/OriginalsRestore.h"
#include "engine/StatusTexts.h"
#include "engine/UnattendedRun.h"

namespace {

CommandOutcome Optimize(const Command& command)
{
    const UnattendedRun result = RunUnattended(command.groups);
    switch (result) {
    case UnattendedRun::Optimized: return {kExitDone, UnattendedRunText(result)};
    case UnattendedRun::PartlyRefused: return {kExitAccessRefused, UnattendedRunText(result)};
    case UnattendedRun::PartlyNotChanged: return {kExitNotAllChanged, UnattendedRunText(result)};
    case UnattendedRun::OriginalsUnsaved: break;
    }
    // Standing after the switch, this return serves OriginalsUnsaved and also gives the function a
    // value on every path.
    return {kExitOriginalsUnsaved, UnattendedRunText(result)};
}

CommandOutcome RestoreDefaultsCommand()
{
    const DefaultsRestore result = RestoreDefaults();
    switch (result) {
    case DefaultsRestore::Restored: return {kExitDone, DefaultsRestoreText(result)};
    case DefaultsRestore::AccessRefused: return {kExitAccessRefused, DefaultsRestoreText(result)};
    case DefaultsRestore::OriginalsUnsaved: break;
    }
    return {kExitOriginalsUnsaved, DefaultsRestoreText(result)};
}

CommandOutcome RestoreOriginalsCommand()
{
    switch (RestoreOriginalSettings()) {
    case OriginalsRestore::Restored: return {kExitDone, kOriginalsRestoredText};
    // A missing or unusable copy exits with 1 but leaves the error flag false: it is an outcome,
    // not a raised error.
    case OriginalsRestore::NoCopy: return {kExitError, kOriginalsNoCopyText};
    case OriginalsRestore::NotACopy: return {kExitError, kOriginalsNotACopyText};
    case OriginalsRestore::AccessRefused: return {kExitAccessRefused, kOriginalsPartlyRefusedText};
    case OriginalsRestore::Failed: break;
    }
    return {kExitNotAllChanged, kOriginalsFailedText};
}

}  // namespace

CommandOutcome CarryOut(const Command& command)
{
    try {
        switch (command.action) {
        case CommandAction::Optimize: return Optimize(command);
        case CommandAction::RestoreDefaults: return RestoreDefaultsCommand();
        case CommandAction::RestoreOriginals: return RestoreOriginalsCommand();
        case CommandAction::Window:
        case CommandAction::Usage:
        case CommandAction::Wrong: break;
        }
        // For Wrong this carries the parser's reason. Window and Usage come here too, and the
        // parser leaves their reason empty.
        return {kExitWrongCommandLine, command.wrong};
    } catch (const std::exception& e) {
        return {kExitError, e.what(), true};
    } catch (...) {
        // Catches whatever is not derived from std::exception and so has no message to pass on.
        return {kExitError, "Unknown error", true};
    }
}
