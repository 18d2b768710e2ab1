#pragma once

#include "StandaloneAppWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The standalone program: one main window playing one processor core. */
class AppClass : public juce::JUCEApplication, private juce::Timer
{
public:
    AppClass() = default;
    ~AppClass() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String&) override {}
    void systemRequestedQuit() override;
    void memoryWarningReceived() override {}
    bool backButtonPressed() override { return false; }

    /** Async-signal-safe: asks the running program to quit as its close button
        would (installed for SIGINT and SIGTERM).
    */
    static void requestQuitFromSignal(int signalNumber);

private:
    void timerCallback() override;

    std::unique_ptr<StandaloneAppWindow> mainWindow;
};
