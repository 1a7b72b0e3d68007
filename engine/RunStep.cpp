#include "engine/RunStep.h"

#include "engine/OriginalSettings.h"
#include "engine/StatusTexts.h"

namespace {

bool AnyChecked(const CheckedGroups& checked)
{
    for (bool c : checked)
        if (c) return true;
    return false;
}

// Nothing is changed before the copy is there: asked for before the first change of a run, once
// it is known to be there not again.
bool OriginalsSaved(RunFindings& findings)
{
    if (!findings.originalsSaved) {
        const OriginalsCopy copy = SaveOriginalSettings();
        findings.originalsSaved = copy == OriginalsCopy::Saved || copy == OriginalsCopy::AlreadyThere;
        findings.originalsUnsaved = !findings.originalsSaved;
    }
    return findings.originalsSaved;
}

}  // namespace

void ApplyRunStep(const CheckedGroups& checked, RunFindings& findings)
{
    if (!AnyChecked(checked) || !OriginalsSaved(findings)) return;
    const std::span<const OptionGroup> groups = OptionGroups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (!checked[g]) continue;
        for (const RegistrySetting& setting : groups[g].settings) {
            switch (ApplySetting(setting)) {
            case SettingShortfall::None: break;
            case SettingShortfall::Refused: findings.keyRefused = true; break;
            case SettingShortfall::NotAllChanged: findings.notAllChanged = true; break;
            }
        }
    }
}

const char* RunEndStatus(const RunFindings& findings)
{
    if (findings.originalsUnsaved) return kStatusStoppedOriginals;
    if (findings.keyRefused) return kStatusPartlyRefused;
    if (findings.notAllChanged) return kStatusPartlyNotChanged;
    return kStatusOptimized;
}
