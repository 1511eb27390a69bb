/*
 * Hands out progress objects through one replaceable factory and supplies the base class whose
 * calls do nothing, so a task reports the same way whether or not anything is shown.
 */
#include "core/etuserprogress.h"

namespace {

ETUserProgress::Factory &userProgressFactory()
{
    // Made at first use, so a static object elsewhere may install a factory whatever the order of
    // initialisation.
    static ETUserProgress::Factory s_factory;
    return s_factory;
}

} // namespace

std::unique_ptr<ETUserProgress> ETUserProgress::create()
{
    const Factory &factory = userProgressFactory();
    if (factory) {
        // A factory may return null; the caller still gets an object it can call.
        if (std::unique_ptr<ETUserProgress> progress = factory())
            return progress;
    }
    return std::make_unique<ETUserProgress>();
}

void ETUserProgress::setFactory(const Factory &factory)
{
    userProgressFactory() = factory;
}

void ETUserProgress::open(const QString &, int, int)
{
}

void ETUserProgress::setMaximum(int)
{
}

bool ETUserProgress::wasCanceled()
{
    return false;
}

void ETUserProgress::close(int)
{
}

void ETUserProgress::reopen()
{
}

bool ETUserProgress::isOpen() const
{
    return false;
}

void ETUserProgress::increaseProgress(int)
{
}

void ETUserProgress::increaseProgress()
{
}

void ETUserProgress::setProgress(int)
{
}

void ETUserProgress::setLabelText(const QString &)
{
}

void ETUserProgress::setCancelHandler(const std::function<void()> &)
{
}
