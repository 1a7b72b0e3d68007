/*
 * Writes the restore set, but only once a copy of the original settings exists, whether just saved
 * or already there; otherwise no setting is touched.
 */
#include "engine/DefaultsRestore.h"

#include "engine/Catalogue.h"
#include "engine/OriginalSettings.h"
#include "engine/StatusTexts.h"

DefaultsRestore RestoreDefaults()
{
    const OriginalsCopy copy = SaveOriginalSettings();
    if (copy != OriginalsCopy::Saved && copy != OriginalsCopy::AlreadyThere) return DefaultsRestore::OriginalsUnsaved;
    bool all = true;
    // ApplySetting stands left of && so that it still runs after an earlier setting fell short.
    for (const RegistrySetting& s : RestoreSet()) all = ApplySetting(s) == SettingShortfall::None && all;
    return all ? DefaultsRestore::Restored : DefaultsRestore::AccessRefused;
}

const char* DefaultsRestoreText(DefaultsRestore result)
{
    switch (result) {
    case DefaultsRestore::Restored: return kRestoredText;
    case DefaultsRestore::AccessRefused: return kNotFullyRestoredText;
    case DefaultsRestore::OriginalsUnsaved: break;
    }
    return kNotRestoredOriginalsText;
}
