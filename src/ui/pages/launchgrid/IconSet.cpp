/*
 * Loads a fixed set of icons once and draws them scaled and, on request, recoloured. Lasting
 * colours go through a sprite cache backed by tinted copies, while passing colours reuse one
 * scratch copy per icon and bypass both caches. The loaded icons themselves are not recoloured, so
 * copies can be made from them again at any time.
 */
#include "ui/pages/launchgrid/IconSet.h"

#include "foundation/text/NumericHelpers.h"
#include "widgets/gfx/GroupActions.h"
#include "widgets/gfx/Icons.h"

namespace pattern
{

namespace
{

std::unique_ptr<juce::Drawable> loadIconSafely(const char* path, juce::uint32 colour)
{
    // A missing icon draws nothing rather than failing the grid.
    try
    {
        return loadIcon(path, juce::Colour(colour));
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

/** Recoloured copies are few (a handful of text and state colours) but the queued pulse adds a stream of
 * them. */
constexpr size_t maxTintedCopies = 64;

} // namespace

IconSet::IconSet()
{
    icons[0] = loadIconSafely("plugin/play.svg", 0xffffffff);
    icons[1] = loadIconSafely("plugin/transport-stop.svg", 0xff404040);
    icons[2] = loadIconSafely("plugin/continue.svg", 0xff404040);
    icons[3] = loadIconSafely("plugin/restart.svg", 0xff404040);
    icons[4] = loadIconSafely("plugin/transport-stop.svg", 0xff808080);
    icons[5] = loadIconSafely("plugin/continue.svg", 0xff808080);
    icons[6] = loadIconSafely("plugin/restart.svg", 0xff808080);
    icons[7] = loadIconSafely("plugin/chain.svg", 0xff404040);

    // Takes in both the path and the drawable bounds, as draw needs the full extent of the ink. An
    // icon that failed to load is skipped.
    for (size_t i = 0; i < icons.size(); ++i)
        if (icons[i] != nullptr)
            outlines[i] = icons[i]->getOutlineAsPath().getBounds().getUnion(icons[i]->getDrawableBounds());
}

IconSet::~IconSet()
{
    tinted.clear();

    for (auto& copy : scratch)
        copy.reset();

    for (auto i = icons.size(); i-- > 0;)
        icons[i].reset();
}

// Gives null for an index out of range as well as for an icon that failed to load. draw depends on
// this check before it indexes scratch and outlines.
juce::Drawable* IconSet::get(int index) const noexcept
{
    return index >= 0 && index < (int)icons.size() ? icons[(size_t)index].get() : nullptr;
}

juce::Drawable* IconSet::find(int index, std::optional<juce::Colour> colour)
{
    auto* icon = get(index);

    if (icon == nullptr || !colour)
        return icon;

    const auto key = std::make_pair(index, colour->getARGB());

    if (auto found = tinted.find(key); found != tinted.end())
        return found->second.get();

    // The whole map is emptied, not just one entry: with 64 copies held, the next new pair leaves
    // 1. Pointers returned earlier for a tint are then dead, so use them at once.
    if (tinted.size() >= maxTintedCopies)
        tinted.clear();

    auto copy = icon->createCopy();
    gfx::FillGroupAction fill(*colour);
    gfx::applyToGroup(copy.get(), "icon", fill);
    return tinted.emplace(key, std::move(copy)).first->second.get();
}

void IconSet::draw(juce::Graphics& g, int index, juce::Rectangle<float> box,
                   std::optional<juce::Colour> colour, Tint tint)
{
    auto* base = get(index);

    if (base == nullptr)
        return;

    const auto fitted = fitRectangle(base->getDrawableBounds(), box, 4);

    // A stream of changing colours would fill the tinted map and push out the lasting ones, so one
    // copy per icon is recoloured on each draw.
    if (colour && tint == Tint::passing)
    {
        auto& copy = scratch[(size_t)index];

        if (copy == nullptr)
            copy = base->createCopy();

        gfx::FillGroupAction fill(*colour);
        gfx::applyToGroup(copy.get(), "icon", fill);
        copy->drawWithin(g, fitted, juce::RectanglePlacement::stretchToFit, 1.0f);
        return;
    }
    const auto ink = [this, base, index, fitted]
    {
        // The outline may reach past the drawable bounds. Bounds of 0 to 16 fitted to 4 to 12 turn
        // an outline of -1 to 17 into 3.5 to 12.5.
        const auto toFitted = juce::RectanglePlacement(juce::RectanglePlacement::stretchToFit)
                                  .getTransformToFit(base->getDrawableBounds(), fitted);
        return outlines[(size_t)index].transformedBy(toFitted).getUnion(fitted);
    };

    // Untinted icons take a key of their own: no colour's ARGB can be confused with "none".
    const SpriteCache::Key key{
        colour ? index : index + numIcons, colour ? colour->getARGB() : 0u, fitted, {}};

    sprites.draw(g, key, ink,
                 [this, index, colour, fitted](juce::Graphics& target)
                 {
                     // Looked up inside the callback, so no pointer to a tinted copy is held that
                     // a later find could destroy.
                     if (auto* icon = find(index, colour))
                         icon->drawWithin(target, fitted, juce::RectanglePlacement::stretchToFit, 1.0f);
                 });
}

// Keeps the loaded icons and their outlines, so the next draw can rebuild what it needs.
void IconSet::clearCaches() noexcept
{
    sprites.clear();
    tinted.clear();

    for (auto& copy : scratch)
        copy.reset();
}

} // namespace pattern
