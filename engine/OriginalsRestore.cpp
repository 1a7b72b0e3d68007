#include "engine/OriginalsRestore.h"

#include "engine/OriginalSettings.h"

// Not there yet: the copy is still put back by importing it with regedit.
OriginalsRestore RestoreOriginalSettings() { return RestoreOriginalSettingsFrom(OriginalSettingsPath()); }

OriginalsRestore RestoreOriginalSettingsFrom(const std::u16string&) { return OriginalsRestore::Failed; }
