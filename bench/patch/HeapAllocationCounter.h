#pragma once

#include <cstdint>

/** The number of general-heap allocations (operator new) the process has made so far. */
std::int64_t heapAllocationCount() noexcept;
