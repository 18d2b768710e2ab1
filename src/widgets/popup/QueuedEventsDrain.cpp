// The X headers and JUCE's window-system declarations come in only here, before anything else.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

#include "widgets/popup/QueuedEventsDrain.h"

namespace
{
constexpr int checkIntervalMs = 4;
} // namespace

QueuedEventsDrain::QueuedEventsDrain()
{
    startTimer(checkIntervalMs);
}

QueuedEventsDrain::~QueuedEventsDrain()
{
    stopTimer();
}

bool QueuedEventsDrain::drainNow()
{
#if JUCE_LINUX || JUCE_BSD
    auto* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windows != nullptr ? windows->getDisplay() : nullptr;
    if (display == nullptr)
        return false;
    auto* x11 = juce::X11Symbols::getInstance();
    int queued = 0;
    int connection = -1;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // Only what is queued already: no reading and no round trip.
        queued = x11->xEventsQueued(display, QueuedAlready);
        connection = x11->xConnectionNumber(display);
    }
    if (queued <= 0)
        return false;
    // The loop's own handler for the connection: it takes every queued event in order.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(connection);
    return true;
#else
    return false;
#endif
}

void QueuedEventsDrain::timerCallback()
{
    drainNow();
}
