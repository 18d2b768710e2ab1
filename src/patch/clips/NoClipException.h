#pragma once

#include <stdexcept>

namespace arrange
{

/** A start that names no clip of the arrangement; the text is "Invalid clip position". */
class NoClipException : public std::runtime_error
{
public:
    NoClipException();
};

} // namespace arrange
