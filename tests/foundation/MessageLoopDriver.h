#pragma once

#include "support/MessageLoop.h"

using MessageLoopDriver = testsupport::MessageLoop;
