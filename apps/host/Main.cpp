/*
 * Gives JUCE the function that creates the AppClass, then enters JUCE's own main.
 */
#include "AppClass.h"

static juce::JUCEApplicationBase* createApplication()
{
    return new AppClass();
}

int main(int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main(argc, (const char**)argv);
}
