#pragma once

#include <optional>

/**
    The semitone (0 to 11) of a pitch-class name: "C", "C#" ... "B" in upper or
    lower case, sharps only. The whole text must match one name exactly; "Db",
    "H", "C4" or a trailing space give no value.
*/
std::optional<int> noteNameToSemitone(const char* name) noexcept;
