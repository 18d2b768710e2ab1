#pragma once

#include "support/TempFolder.h"

using testsupport::TempFolder;
using testsupport::uniqueFolder;

/** Points HOME, XDG_CONFIG_HOME and XDG_DATA_HOME of this test program at a
    temporary home, so that the process-wide log and resources never touch the
    real one. Done once, before any test runs.
*/
const juce::File& testHome();
