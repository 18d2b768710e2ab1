/*
 * Builds the drawables for the graph's module icons, keyed by an integer kind, and looks up the
 * drawable for the error mark. The icons come from one pass over a static table and belong to the
 * caller, while the error drawable stays with the shared SvgResourceHolder and is only lent out. A
 * picture that cannot be had shows as an absent map entry or a null pointer, so callers check
 * before drawing.
 */
#include "graph_editor/ModuleIcons.h"

#include "foundation/resources/SvgResourceHolder.h"
#include "widgets/gfx/Icons.h"

#include <stdexcept>

namespace rack
{

std::map<int, std::unique_ptr<juce::Drawable>> makeModuleIcons()
{
    const juce::Colour ink(0xff242424), second(0xff909090);
    struct Entry
    {
        int kind;
        const char* path;
        const char* secondGroup;
    };
    // A null third column means one ink colour throughout; a name there is a group painted in the
    // second colour. Kinds 14 and 15 share a file, yet each gets its own drawable.
    static const Entry entries[] = {{1, "plugin/macro.svg", nullptr},
                                    {2, "plugin/script.svg", nullptr},
                                    {3, "plugin/sequencer.svg", "second-layer"},
                                    {4, "plugin/control.svg", nullptr},
                                    {5, "plugin/inlet.svg", nullptr},
                                    {6, "plugin/outlet.svg", nullptr},
                                    {7, "plugin/variable.svg", nullptr},
                                    {8, "plugin/value.svg", nullptr},
                                    {9, "plugin/scalar.svg", nullptr},
                                    {10, "plugin/vector.svg", nullptr},
                                    {11, "plugin/midi.svg", nullptr},
                                    {12, "plugin/debug.svg", nullptr},
                                    {13, "plugin/console.svg", "secondary"},
                                    {14, "plugin/send.svg", nullptr},
                                    {15, "plugin/send.svg", nullptr},
                                    {16, "plugin/generator.svg", nullptr}};

    std::map<int, std::unique_ptr<juce::Drawable>> icons;
    for (const auto& entry : entries)
    {
        auto drawable = entry.secondGroup == nullptr
                            ? loadIcon(entry.path, ink)
                            : loadRecolouredSvg(entry.path, {{"icon", ink}, {entry.secondGroup, second}});
        // Storing no null keeps the rule that every key present has a drawable.
        if (drawable != nullptr)
            icons[entry.kind] = std::move(drawable);
    }
    return icons;
}

const juce::Drawable* errorIcon()
{
    auto* holder = SvgResourceHolder::getInstance();
    if (holder == nullptr)
        return nullptr;
    try
    {
        // A std::runtime_error here ends as the same null as a missing holder.
        return holder->getResource("plugin/error.svg");
    }
    catch (const std::runtime_error&)
    {
        return nullptr;
    }
}

} // namespace rack
