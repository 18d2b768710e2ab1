/*
 * Gives the exception its one fixed text, naming no start.
 */
#include "patch/clips/NoClipException.h"

namespace arrange
{

NoClipException::NoClipException() : std::runtime_error("Invalid clip position") {}

} // namespace arrange
