/*
 * Loads the module icons in their colours and turns drawables into flat lists of coloured paths.
 * flatten fits a drawable into a target rectangle and walks its component tree once, with all
 * transforms applied to the paths, so that FlatIcon::draw only has to fill them in order. Icons
 * that fail to load are left out or reported as null.
 */
#include "ui/pages/graph/ModuleIcons.h"

#include "foundation/resources/SvgResourceHolder.h"
#include "foundation/text/NumericHelpers.h"
#include "widgets/gfx/Icons.h"

#include <cmath>
#include <stdexcept>

namespace rack
{

// The keys are icon kinds, and 14 and 15 load the same picture as separate drawables. The caller
// owns the map.
std::map<int, std::unique_ptr<juce::Drawable>> makeModuleIcons()
{
    const juce::Colour ink(0xff242424), second(0xff909090);
    struct Entry
    {
        int kind;
        const char* path;
        const char* secondGroup;
    };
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
        // Entries with a second group need two colours, so the groups are recoloured by name; the
        // others get a single ink.
        auto drawable = entry.secondGroup == nullptr
                            ? loadIcon(entry.path, ink)
                            : loadRecolouredSvg(entry.path, {{"icon", ink}, {entry.secondGroup, second}});
        // A kind whose picture did not load has no entry at all, so a lookup must allow for a
        // missing key.
        if (drawable != nullptr)
            icons[entry.kind] = std::move(drawable);
    }
    return icons;
}

namespace
{

// Walks depth first and adds a part before its children, and its fill before its stroke, so the
// layers keep the painting order from back to front.
void collectLayers(const juce::Component& part, const juce::AffineTransform& toTarget, FlatIcon& icon)
{
    // A part's path is in the drawable's coordinates once the transforms of the groups above it apply.
    if (auto* shape = dynamic_cast<const juce::DrawablePath*>(&part))
    {
        auto add = [&icon](juce::Colour colour, const juce::Path& path)
        {
            // Only neighbours of equal colour are merged. Red, red, blue, red gives three layers,
            // because joining the last red to the first would put it beneath the blue.
            if (icon.layers.empty() || icon.layers.back().first != colour)
                icon.layers.push_back({colour, {}});
            icon.layers.back().second.addPath(path);
        };
        auto path = shape->getPath();
        path.applyTransform(toTarget);
        // Only solid, visible colours are taken; gradient and image fills add no layer.
        if (shape->getFill().isColour() && !shape->getFill().colour.isTransparent())
            add(shape->getFill().colour, path);
        const auto& stroke = shape->getStrokeType();
        if (stroke.getStrokeThickness() > 0.0f && shape->getStrokeFill().isColour() &&
            !shape->getStrokeFill().colour.isTransparent())
        {
            juce::Path outline;
            // The path is already in target coordinates, so the stroke width must be scaled to
            // match. The root of the determinant is the mean scale: doubling both axes gives
            // determinant 4 and factor 2. The absolute value keeps mirrored drawings valid.
            juce::PathStrokeType(stroke.getStrokeThickness() * std::sqrt(std::abs(toTarget.getDeterminant())),
                                 stroke.getJointStyle(), stroke.getEndStyle())
                .createStrokedPath(outline, path);
            add(shape->getStrokeFill().colour, outline);
        }
    }
    // The child's own transform comes first and the enclosing ones after it; the reverse order
    // would misplace shapes in scaled or rotated groups.
    for (auto* child : part.getChildren())
        collectLayers(*child, child->getTransform().followedBy(toTarget), icon);
}

} // namespace

void FlatIcon::draw(juce::Graphics& g) const
{
    for (const auto& [colour, path] : layers)
    {
        g.setColour(colour);
        g.fillPath(path);
    }
}

FlatIcon flatten(const juce::Drawable& drawable, juce::Rectangle<float> target)
{
    FlatIcon icon;
    const auto bounds = drawable.getDrawableBounds();
    // An empty drawable gives an icon without layers, which draws nothing, and spares the mapping
    // below a source without area.
    if (bounds.isEmpty())
        return icon;
    const auto fitted = fitRectangle(bounds, target, 4);
    // Three corner pairs fix an affine transform completely, here the one from the drawable's
    // bounds to the fitted rectangle.
    const auto toTarget = juce::AffineTransform::fromTargetPoints(
        bounds.getTopLeft(), fitted.getTopLeft(), bounds.getTopRight(), fitted.getTopRight(),
        bounds.getBottomLeft(), fitted.getBottomLeft());
    collectLayers(drawable, toTarget, icon);
    return icon;
}

const juce::Drawable* errorIcon()
{
    auto* holder = SvgResourceHolder::getInstance();
    if (holder == nullptr)
        return nullptr;
    try
    {
        // The returned pointer is not owned by the caller. A runtime_error from the lookup becomes
        // null, so callers have one failure case to test; other exceptions pass through.
        return holder->getResource("plugin/error.svg");
    }
    catch (const std::runtime_error&)
    {
        return nullptr;
    }
}

} // namespace rack
