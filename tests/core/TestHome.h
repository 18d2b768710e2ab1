#pragma once

#include <juce_core/juce_core.h>

/** The folder that stands in for the user's home, configuration and data
    folders in this test program (set before anything reads them).
*/
juce::File getTestHome();
