#pragma once

#include <string>

/**
    Documents nested far deeper than the program writes, built as text (a
    parser must never be needed to make them): the shapes that overflowed the
    stack of a recursive parser.
*/
namespace testsupport
{

/** `depth` elements "E" nested inside each other (the outermost counts). */
inline std::string nestedElements(int depth, const std::string& tag = "E")
{
    std::string text;
    text.reserve((size_t)depth * (tag.size() * 2 + 5));
    for (int i = 0; i < depth; ++i)
        text += "<" + tag + ">";
    for (int i = 0; i < depth; ++i)
        text += "</" + tag + ">";
    return text;
}

/** A "Program" root that holds `depth` nested elements below its "Patch". */
inline std::string deepProgram(int depth, const std::string& tag = "E")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Program Version=\"1\" Application=\"Tavrelion\" "
           "Name=\"Deep\"><Patch>" +
           nestedElements(depth, tag) + "</Patch></Program>";
}

/** A "Program" whose patch holds macros nested `depth` deep: one "Module" of
    type `macroType` inside the other.
*/
inline std::string deepMacroProgram(int depth, int macroType)
{
    const auto open = [macroType](int id)
    { return "<Module Id=\"" + std::to_string(id) + "\" Type=\"" + std::to_string(macroType) + "\">"; };

    std::string modules;
    for (int i = 1; i <= depth; ++i)
        modules += open(i);
    for (int i = 0; i < depth; ++i)
        modules += "</Module>";

    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Program Version=\"1\" Application=\"Tavrelion\" "
           "Name=\"Deep\"><Patch>" +
           modules + "</Patch></Program>";
}

} // namespace testsupport
