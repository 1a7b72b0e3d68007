#include "engine/OptimizationRun.h"

#include <memory>
#include <string>
#include "engine/StatusTexts.h"
#include "platform/classlib/Exception.h"

namespace {

constexpr int kStep = 25;
constexpr int kEnd = 100;

TCheckBox& BoxOf(const RunControls& c, const char* name)
{
    for (const RunControls::Box& b : c.boxes)
        if (b.box && std::string(b.name) == name) return *b.box;
    throw Exception(std::string("No check box for the option group ") + name);
}

}  // namespace

// One step's registry work: what it is to do and what the run has found, handed to the worker
// thread with the job and back with its end; one thread at a time has it.
struct OptimizationRun::Step {
    CheckedGroups checked{};
    RunFindings findings;
};

// Sees whether an exception leaves the tick it guards, without catching it: the failure still
// travels on to the event guard and its error box.
class OptimizationRun::FailedTickWatch {
public:
    FailedTickWatch(OptimizationRun& run, const RunControls& c)
        : run_(run), c_(c), passing_(std::uncaught_exceptions())
    {
    }
    ~FailedTickWatch()
    {
        if (std::uncaught_exceptions() > passing_) run_.CountFailedStep(c_);
    }
    FailedTickWatch(const FailedTickWatch&) = delete;
    FailedTickWatch& operator=(const FailedTickWatch&) = delete;

private:
    OptimizationRun& run_;
    const RunControls& c_;
    int passing_;
};

void OptimizationRun::Start(const RunControls& c)
{
    findings_ = {};
    failedTicks_ = 0;
    held_ = false;
    c.status.SetCaption(kStatusWait);
    c.screen.SetCursor(crHourGlass);
    c.optimize.SetEnabled(false);
    c.backup.SetEnabled(false);
    c.progress.SetPosition(0);
    c.progress.SetMax(kEnd);
    c.timer.SetEnabled(true);
}

void OptimizationRun::Tick(const RunControls& c)
{
    if (closing_) return;
    FailedTickWatch watch(*this, c);
    if (WorkInHand()) {
        held_ = true;
        c.status.SetCaption(kStatusWait);
        return;
    }
    c.status.SetCaption(kStatusOptimizing);
    // The boxes are read afresh in every tick: a change during a run counts from the next tick.
    auto step = std::make_shared<Step>();
    const std::span<const OptionGroup> groups = OptionGroups();
    for (std::size_t g = 0; g < groups.size(); ++g) step->checked[g] = BoxOf(c, groups[g].checkBox).Checked();
    step->findings = findings_;
    worker_.Start([step] { ApplyRunStep(step->checked, step->findings); },
                  [this, c, step](std::exception_ptr error) { StepDone(c, *step, error); });
}

void OptimizationRun::StepDone(const RunControls& c, const Step& step, std::exception_ptr error)
{
    // Kept also when a refused write ended the step: what it found before counts for the end.
    findings_ = step.findings;
    if (closing_) {
        const std::function<void()> close = std::move(close_);
        close_ = nullptr;
        if (close) close();
        return;
    }
    FailedTickWatch watch(*this, c);
    if (held_) {
        held_ = false;
        c.status.SetCaption(kStatusOptimizing);
    }
    if (error) std::rethrow_exception(error);
    if (findings_.originalsUnsaved) {
        End(c, kStatusStoppedOriginals);
        return;
    }
    failedTicks_ = 0;
    c.progress.SetPosition(c.progress.Position() + kStep);
    if (c.progress.Position() < kEnd) return;
    End(c, RunEndStatus(findings_));
}

void OptimizationRun::CloseWhenDone(std::function<void()> close)
{
    if (!WorkInHand()) {
        close();
        return;
    }
    closing_ = true;
    close_ = std::move(close);
}

void OptimizationRun::CountFailedStep(const RunControls& c) noexcept
{
    if (++failedTicks_ < kFailedTicksToStop) return;
    // A second error here, while the step's own is passing, would end the program: stopping can
    // raise (the status caption needs its font), so what it cannot show is given up, and the
    // steps that cannot fail are done regardless, so that the run does stop.
    try {
        End(c, kStatusStoppedWrites);
    } catch (...) {
        StopQuietly(c);
    }
}

void OptimizationRun::StopQuietly(const RunControls& c) noexcept
{
    c.timer.SetEnabled(false);
    c.screen.SetCursor(crDefault);
    c.backup.SetEnabled(true);
    c.optimize.SetEnabled(true);
}

void OptimizationRun::End(const RunControls& c, const char* status)
{
    c.status.SetCaption(status);
    c.backup.SetEnabled(true);
    c.optimize.SetEnabled(true);
    c.screen.SetCursor(crDefault);
    c.timer.SetEnabled(false);
}
