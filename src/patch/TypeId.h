#pragma once

namespace operators
{
/** A module type number, 1 to 317; 0 is the graph itself. Stored in documents, never renumbered. */
using TypeId = int;
} // namespace operators
