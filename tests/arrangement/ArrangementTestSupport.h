#pragma once

#include "support/BroadcastCounter.h"
#include "support/XmlFixture.h"

namespace arrangeTest
{

using testsupport::BroadcastCounter;
using testsupport::parse;
using testsupport::readFixture;

} // namespace arrangeTest
