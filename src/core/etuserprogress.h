#pragma once

#include <QString>

#include <functional>
#include <memory>

// The progress of a long task that the model and service floors report. The GUI and the
// test harness install a factory that shows it as a modal dialog (ETProgressDialogController);
// without one, as in batch runs and on worker threads, every call is ignored and the task is
// never cancelled.
class ETUserProgress
{
public:
    using Factory = std::function<std::unique_ptr<ETUserProgress>()>;

    virtual ~ETUserProgress() = default;

    // A progress from the installed factory, else one that ignores every call; never null.
    static std::unique_ptr<ETUserProgress> create();
    // Installed once at start; an empty factory goes back to ignoring.
    static void setFactory(const Factory &factory);

    // Callers open only while no progress is shown.
    virtual void open(const QString &label, int maximum, int value);
    virtual void setMaximum(int maximum);
    virtual bool wasCanceled();
    // With waitSeconds > 0 the full bar stays visible that long before it goes.
    virtual void close(int waitSeconds);
    // Shows again the state remembered by the last close.
    virtual void reopen();
    virtual bool isOpen() const;
    virtual void increaseProgress(int step);
    virtual void increaseProgress();
    virtual void setProgress(int value);
    virtual void setLabelText(const QString &text);
    // Called on the GUI thread the moment the user cancels, even while the task waits for a
    // transfer; wasCanceled() answers true afterwards all the same. Kept across close and
    // reopen; an empty handler removes it.
    virtual void setCancelHandler(const std::function<void()> &handler);
};
