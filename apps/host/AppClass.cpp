#include "AppClass.h"

#include "foundation/settings/ProductInfo.h"

#include <atomic>
#include <csignal>

namespace
{
std::atomic<bool> quitRequestedBySignal{false};
}

void AppClass::requestQuitFromSignal(int)
{
    quitRequestedBySignal.store(true);
}

void AppClass::timerCallback()
{
    // A signal cannot touch the message thread itself; the request is picked
    // up here and takes the same path as the close button.
    if (quitRequestedBySignal.exchange(false))
        systemRequestedQuit();
}

AppClass::~AppClass() = default;

const juce::String AppClass::getApplicationName()
{
    return product::name;
}

const juce::String AppClass::getApplicationVersion()
{
    return product::versionText;
}

void AppClass::initialise(const juce::String&)
{
    mainWindow = std::make_unique<StandaloneAppWindow>(product::name, juce::Colour(0xffc0c0c0));
    mainWindow->setVisible(true);

    std::signal(SIGINT, &AppClass::requestQuitFromSignal);
    std::signal(SIGTERM, &AppClass::requestQuitFromSignal);
    startTimer(100);
}

void AppClass::shutdown()
{
    stopTimer();
    // The window goes with the application object; deleting it here keeps the
    // order the same when JUCE tears down without destroying us first.
    mainWindow = nullptr;
}

void AppClass::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->requestQuit();
    else
        quit();
}
