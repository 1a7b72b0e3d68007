#include "engine/UnattendedRun.h"

#include <algorithm>
#include "engine/Catalogue.h"
#include "engine/OriginalSettings.h"
#include "engine/StatusTexts.h"

namespace {

struct StepShortfalls {
    bool refused = false;
    bool notAllChanged = false;
};

bool Chosen(const std::vector<std::string>& checkBoxes, const OptionGroup& g)
{
    return std::find(checkBoxes.begin(), checkBoxes.end(), g.checkBox) != checkBoxes.end();
}

// The registry work of one step of a run, as the window's tick does it: every procedure of the
// chosen groups in the run's order, and what fell short. Kept to itself so that the tick and
// this run can share one such function.
StepShortfalls ApplyOneStep(const std::vector<std::string>& checkBoxes)
{
    StepShortfalls s;
    for (const OptionGroup& group : OptionGroups()) {
        if (!Chosen(checkBoxes, group)) continue;
        for (const Procedure& p : group.procedures) {
            if (p.run()) continue;
            if (LastShortfall() == SettingShortfall::NotAllChanged)
                s.notAllChanged = true;
            else
                s.refused = true;
        }
    }
    return s;
}

}  // namespace

UnattendedRun RunUnattended(const std::vector<std::string>& checkBoxes)
{
    const auto& groups = OptionGroups();
    // As the window's run: nothing chosen, nothing changed, and no copy needed.
    if (std::none_of(groups.begin(), groups.end(), [&](const OptionGroup& g) { return Chosen(checkBoxes, g); }))
        return UnattendedRun::Optimized;
    const OriginalsCopy copy = SaveOriginalSettings();
    if (copy != OriginalsCopy::Saved && copy != OriginalsCopy::AlreadyThere) return UnattendedRun::OriginalsUnsaved;
    const StepShortfalls s = ApplyOneStep(checkBoxes);
    return s.refused ? UnattendedRun::PartlyRefused : s.notAllChanged ? UnattendedRun::PartlyNotChanged : UnattendedRun::Optimized;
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
