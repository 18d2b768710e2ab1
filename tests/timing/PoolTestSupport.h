#pragma once

#include "support/BroadcastCounter.h"
#include "support/MessageLoop.h"
#include "support/TempFolder.h"

/** The shared test rigs under the names the pool tests use. */
namespace pooltest
{
using testsupport::BroadcastCounter;
using testsupport::MessageLoop;
using testsupport::TempFolder;
} // namespace pooltest
