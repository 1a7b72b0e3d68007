#pragma once
#include "platform/classlib/Controls.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/WorkerThread.h"
#include "engine/RunStep.h"
#include <exception>
#include <functional>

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

// The optimization run: a click starts it, every timer tick hands the registry work of one step
// (the checked option groups, engine/RunStep.h) to a worker thread so that the window keeps
// answering, and each step done moves the bar up 25; the fourth ends the run.
//
// Beyond the controls it keeps only what the run has found (so that the end claims no more than
// was done), how many steps in a row have failed (so that a failure repeated every tick stops the
// run), and whether the program waits for the work in hand to close.
class OptimizationRun {
public:
    static constexpr int kFailedTicksToStop = 3;

    // "Status: Wait...", hourglass, both buttons off, bar at 0 of 100, timer armed. Raises
    // EOutOfResources when no timer is left, with everything before the arming left as it is.
    void Start(const RunControls& c);
    // One tick: "Status: Optimizing...", the boxes read, the step's registry work handed to the
    // worker thread (its end, StepDone, moves the bar). While the step before is in hand a tick
    // starts nothing and the status reads "Status: Wait...". A failure (here or in the work) ends
    // the step and goes to the error box, the timer still armed; the third in a row stops the run.
    void Tick(const RunControls& c);
    // The registry work of a step has been handed over and its end not yet taken.
    bool WorkInHand() const { return worker_.Busy(); }
    // The program is to end: no further step starts, and `close` is called once the work in hand
    // is done (at once when there is none), so that no key is left half-deleted by the exit.
    void CloseWhenDone(std::function<void()> close);

private:
    struct Step;
    class FailedTickWatch;
    void StepDone(const RunControls& c, const Step& step, std::exception_ptr error);
    void CountFailedStep(const RunControls& c) noexcept;
    static void End(const RunControls& c, const char* status);
    // The end without its status: only steps that raise nothing.
    static void StopQuietly(const RunControls& c) noexcept;

    RunFindings findings_;
    int failedTicks_ = 0;
    bool held_ = false;  // a tick found the work in hand and said "Status: Wait..."
    bool closing_ = false;
    std::function<void()> close_;
    TWorkerThread worker_;  // destroyed first: its end waits for the work in hand
};
