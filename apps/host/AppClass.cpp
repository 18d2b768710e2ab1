#include "AppClass.h"

#include "foundation/ProductInfo.h"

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
}

void AppClass::shutdown()
{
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
