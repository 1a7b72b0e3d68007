#pragma once
#include "platform/classlib/Controls.h"
#include "platform/classlib/Forms.h"

// The main window's controls a run works on. The run keeps its progress in them: the bar's
// position is its counter, the timer's enabled flag says whether it is on.
struct RunControls {
    TLabel& status;
    TProgressBar& progress;
    TControl& optimize;  // "Optimize..."
    TControl& backup;    // "Backup..."
    TTimer& timer;
    TScreen& screen;
    // The check box of each option group, found by the group's check box name.
    struct Box {
        const char* name;
        TCheckBox* box;
    };
    Box boxes[4];
};

// The optimization run: a click starts it, every timer tick applies the checked option groups
// and adds 25 to the bar, the fourth completed tick ends it.
//
// Beyond the controls it remembers only these: whether some procedure of this run could not
// reach its key, or could not delete all of a subtree (so that the end does not claim more than
// was done, and says which), how many ticks in a row have failed (so that a failure that
// repeats every tick does not keep the run going forever), and whether the copy of the original settings is known to be there (so that nothing is changed
// before it is: when it cannot be saved, the run stops before its first procedure).
class OptimizationRun {
public:
    static constexpr int kFailedTicksToStop = 3;

    // "Status: Wait...", hourglass, both buttons off, bar at 0 of 100, timer armed. Raises
    // EOutOfResources when no timer is left, with everything before the arming left as it is.
    void Start(const RunControls& c);
    // One tick. A raising procedure ends the tick where it stands and the error passes on; the
    // timer stays armed, unless this was the third failed tick in a row, which stops the run.
    void Tick(const RunControls& c);

private:
    class FailedTickWatch;
    static void End(const RunControls& c, const char* status);
    // The end without its status: only steps that raise nothing.
    static void StopQuietly(const RunControls& c) noexcept;
    bool OriginalsSaved();

    bool keyRefused_ = false;
    bool notAllChanged_ = false;
    int failedTicks_ = 0;
    bool originalsSaved_ = false;
};
