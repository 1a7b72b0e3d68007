#pragma once
#include <array>
#include "engine/Catalogue.h"

// The registry work of one step of an optimization run, the same for the main window's run (on its
// worker thread) and for the command line.

// Which option groups a step applies, by their place in OptionGroups().
using CheckedGroups = std::array<bool, kOptionGroupCount>;

// What a run has found so far; a run starts with all of it false.
struct RunFindings {
    bool originalsSaved = false;    // the copy of the original settings is there: not asked for again
    bool originalsUnsaved = false;  // it could not be saved, and the step changed nothing
    bool keyRefused = false;        // some key, or part of a subtree, was refused
    bool notAllChanged = false;     // some subtree is still there in part for another reason
};

// One step: when some group is checked and the copy of the original settings is not known to be
// there, saves it first (SaveOriginalSettings) and changes nothing when it cannot; then applies the
// checked groups in the order of OptionGroups(), each group's settings in order. What falls short
// is added to `findings` as the work goes, so that it is kept when a refused write raises
// ERegistryException, which leaves the settings after it unapplied.
void ApplyRunStep(const CheckedGroups& checked, RunFindings& findings);

// The status a run ends with after what it found: kStatusStoppedOriginals,
// kStatusPartlyRefused, kStatusPartlyNotChanged or kStatusOptimized (engine/StatusTexts.h).
const char* RunEndStatus(const RunFindings& findings);
