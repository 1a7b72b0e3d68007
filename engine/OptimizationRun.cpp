#include "engine/OptimizationRun.h"

#include <exception>
#include <string>
#include "engine/Catalogue.h"
#include "engine/OriginalSettings.h"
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

// Sees whether an exception leaves the tick it guards, without catching it: the failure still
// travels on to the event guard and its error box. Its destructor raises nothing.
class OptimizationRun::FailedTickWatch {
public:
    FailedTickWatch(OptimizationRun& run, const RunControls& c)
        : run_(run), c_(c), passing_(std::uncaught_exceptions())
    {
    }
    ~FailedTickWatch()
    {
        if (std::uncaught_exceptions() <= passing_) return;
        if (++run_.failedTicks_ < kFailedTicksToStop) return;
        // A second error here, while the tick's own is passing, would end the program: stopping
        // can raise (the status caption needs its font), so what it cannot show is given up,
        // and the steps that cannot fail are done regardless, so that the run does stop.
        try {
            End(c_, kStatusStoppedWrites);
        } catch (...) {
            StopQuietly(c_);
        }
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
    keyRefused_ = false;
    notAllChanged_ = false;
    failedTicks_ = 0;
    originalsSaved_ = false;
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
    FailedTickWatch watch(*this, c);
    c.status.SetCaption(kStatusOptimizing);
    // The boxes are read afresh in every tick: a change during a run counts from the next tick.
    for (const OptionGroup& group : OptionGroups()) {
        if (!BoxOf(c, group.checkBox).Checked()) continue;
        if (!OriginalsSaved()) {
            End(c, kStatusStoppedOriginals);
            return;
        }
        for (const Procedure& p : group.procedures) {
            if (p.run()) continue;
            if (LastShortfall() == SettingShortfall::NotAllChanged)
                notAllChanged_ = true;
            else
                keyRefused_ = true;
        }
    }
    failedTicks_ = 0;
    c.progress.SetPosition(c.progress.Position() + kStep);
    if (c.progress.Position() < kEnd) return;
    End(c, keyRefused_      ? kStatusPartlyRefused
           : notAllChanged_ ? kStatusPartlyNotChanged
                            : kStatusOptimized);
}

// Nothing is changed before the copy of the original settings is there: made before the run's
// first procedure (unless an earlier run left it), asked for once a run.
bool OptimizationRun::OriginalsSaved()
{
    if (!originalsSaved_) {
        const OriginalsCopy copy = SaveOriginalSettings();
        originalsSaved_ = copy == OriginalsCopy::Saved || copy == OriginalsCopy::AlreadyThere;
    }
    return originalsSaved_;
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
