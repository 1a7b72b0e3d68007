#include "engine/UnattendedRun.h"

#include <algorithm>
#include "engine/RunStep.h"
#include "engine/StatusTexts.h"

UnattendedRun RunUnattended(const std::vector<std::string>& checkBoxes)
{
    const auto groups = OptionGroups();
    CheckedGroups checked{};
    for (std::size_t i = 0; i < groups.size() && i < checked.size(); ++i)
        checked[i] = std::find(checkBoxes.begin(), checkBoxes.end(), groups[i].checkBox) != checkBoxes.end();
    // One step of the window's run, written once: the copy first, then the groups in the run's order.
    RunFindings findings;
    ApplyRunStep(checked, findings);
    if (findings.originalsUnsaved) return UnattendedRun::OriginalsUnsaved;
    if (findings.keyRefused) return UnattendedRun::PartlyRefused;
    if (findings.notAllChanged) return UnattendedRun::PartlyNotChanged;
    return UnattendedRun::Optimized;
}

const char* UnattendedRunText(UnattendedRun result)
{
    switch (result) {
    case UnattendedRun::Optimized: return kStatusOptimized;
    case UnattendedRun::PartlyRefused: return kStatusPartlyRefused;
    case UnattendedRun::PartlyNotChanged: return kStatusPartlyNotChanged;
    case UnattendedRun::OriginalsUnsaved: break;
    }
    return kStatusStoppedOriginals;
}
