/*
 * Builds the transform menu: a list of names, each with a factory that assembles a new
 * CustomTransform on request. addTransforms() fills the list once with factories bound to the
 * sequencer's row groups, and create() looks a name up and runs its factory. The factories differ
 * in the filters, function, panel and enablement test they combine. The sequencer kinds differ in
 * their row groups and in the route builder that decides which rows "Delete" clears in overwrite
 * mode.
 */
#include "sequencers/transforms/TransformsImpl.h"

#include "sequencers/RowIds.h"
#include "sequencers/transforms/OrderTransforms.h"
#include "sequencers/transforms/SelectionTransforms.h"
#include "sequencers/transforms/SequenceData.h"
#include "sequencers/transforms/ValueTransforms.h"

#include <optional>

namespace transform
{

namespace
{

// Both rows of each of the three pairs lead to the auxTriggerRow one, so a deletion on either is
// aimed at that row.
void addAuxRoutes(cell::Redirect& routes)
{
    for (int i = 0; i < 3; ++i)
    {
        routes.addRoute(rowids::auxRow[i], {rowids::auxTriggerRow[i]});
        routes.addRoute(rowids::auxTriggerRow[i], {rowids::auxTriggerRow[i]});
    }
}

// Makes a new filter each time because every CustomTransform owns its parts.
std::unique_ptr<CellFilter> expand(const RowGroups& groups)
{
    return std::make_unique<cell::Expand>(groups);
}

// Serves functions that need no constructor arguments; the others have factories of their own
// below. The cells go through the group expansion, and items are made for the resulting rows.
template <class Function>
class PlainFactory : public Factory
{
public:
    explicit PlainFactory(const RowGroups& groups, std::optional<SettingsPanel> panel = std::nullopt) noexcept
        : groups(groups), panel(panel)
    {
    }

    std::unique_ptr<Transform> create() const override
    {
        // The panel maker is asked on each create(), not when the menu is filled, so a menu built
        // before the GUI installs its maker still gets panels for transforms created later.
        return std::make_unique<CustomTransform>(expand(groups), nullptr, std::make_unique<Function>(),
                                                 panel ? makeSettingsDialogFactory(*panel) : nullptr,
                                                 std::make_unique<AlwaysCanApply>());
    }

private:
    // Held by reference: the groups must outlive this factory, and a temporary passed to the
    // constructor would dangle by the time create() runs.
    const RowGroups& groups;
    const std::optional<SettingsPanel> panel;
};

// Separate from PlainFactory because CopyFunc needs the row groups itself.
class CopyFactory : public Factory
{
public:
    explicit CopyFactory(const RowGroups& groups) noexcept : groups(groups) {}
    std::unique_ptr<Transform> create() const override
    {
        return std::make_unique<CustomTransform>(expand(groups), nullptr, std::make_unique<CopyFunc>(groups),
                                                 nullptr, std::make_unique<AlwaysCanApply>());
    }

private:
    const RowGroups& groups;
};

// The reverse of the usual setup: the cells stay as given, and the item filter chooses the rows,
// so a paste is not confined to the rows of the selected cells. It is enabled by the clipboard's
// content.
class PasteFactory : public Factory
{
public:
    explicit PasteFactory(const RowGroups& groups) noexcept : groups(groups) {}
    std::unique_ptr<Transform> create() const override
    {
        return std::make_unique<CustomTransform>(nullptr, std::make_unique<AllItems>(groups),
                                                 std::make_unique<PasteFunc>(groups), nullptr,
                                                 std::make_unique<CanPaste>());
    }

private:
    const RowGroups& groups;
};

// Two deletions in one transform, chosen by insert mode: overwriting zeroes steps in the routed
// rows, inserting runs RemoveColumnsFunc on the expanded cells.
class DeleteFactory : public Factory
{
public:
    DeleteFactory(MakeDeleteRoutes routes, const RowGroups& groups) noexcept
        : makeRoutes(routes), groups(groups)
    {
    }

    std::unique_ptr<Transform> create() const override
    {
        auto overwriteFilter = std::make_unique<cell::Composition>(makeRoutes(), expand(groups));
        // The filter pair and the function pair must keep the same order, overwrite first and
        // insert second; swapping only one would run a function on cells meant for the other.
        auto filter = std::make_unique<cell::AddSwitchCellFilter>(std::move(overwriteFilter), expand(groups));
        auto function = std::make_unique<AddSwitchTransformFunction>(std::make_unique<ZeroBufferFunc>(),
                                                                     std::make_unique<RemoveColumnsFunc>());
        return std::make_unique<CustomTransform>(std::move(filter), nullptr, std::move(function), nullptr,
                                                 std::make_unique<AlwaysCanApply>());
    }

private:
    // A plain function pointer called without a check, so it must not be null.
    const MakeDeleteRoutes makeRoutes;
    const RowGroups& groups;
};

/** The shifts and rolls: a direction, and the "Amount:" panel. */
template <class Function>
class DirectionFactory : public Factory
{
public:
    DirectionFactory(const RowGroups& groups, bool left) noexcept : groups(groups), left(left) {}
    std::unique_ptr<Transform> create() const override
    {
        return std::make_unique<CustomTransform>(expand(groups), nullptr, std::make_unique<Function>(left),
                                                 makeSettingsDialogFactory(SettingsPanel::amount),
                                                 std::make_unique<AlwaysCanApply>());
    }

private:
    const RowGroups& groups;
    const bool left;
};

// Passes no cell filter: the function has to see the selection exactly as the user made it,
// without rows added from the groups.
class InvertSelectionFactory : public Factory
{
public:
    std::unique_ptr<Transform> create() const override
    {
        return std::make_unique<CustomTransform>(nullptr, nullptr, std::make_unique<InvertSelectionFunc>(),
                                                 nullptr, std::make_unique<AlwaysCanApply>());
    }
};

} // namespace

// The aux routes alone; the four builders below add the same ones to their own.
std::unique_ptr<cell::Redirect> makeAuxDeleteRoutes()
{
    auto routes = std::make_unique<cell::Redirect>();
    addAuxRoutes(*routes);
    return routes;
}

// A cell on pitchRow is routed to triggerRow: deleting pitch at step 3 is aimed at the trigger of
// step 3, not at the pitch value.
std::unique_ptr<cell::Redirect> makeMonoDeleteRoutes()
{
    auto routes = std::make_unique<cell::Redirect>();
    routes->addRoute(rowids::pitchRow, {rowids::triggerRow});
    routes->addRoute(rowids::triggerRow, {rowids::triggerRow});
    addAuxRoutes(*routes);
    return routes;
}

// The pitches route to themselves, with no separate trigger row as in the mono routes.
std::unique_ptr<cell::Redirect> makePolyDeleteRoutes()
{
    auto routes = std::make_unique<cell::Redirect>();
    routes->addRoute(rowids::pitches, {rowids::pitches});
    addAuxRoutes(*routes);
    return routes;
}

std::unique_ptr<cell::Redirect> makeGridDeleteRoutes()
{
    auto routes = std::make_unique<cell::Redirect>();
    routes->addRoute(rowids::onCells, {rowids::onCells});
    addAuxRoutes(*routes);
    return routes;
}

// One source row can have several targets. Pitch and trigger cells lead to both triggerRow and
// velocityOverrideRow, while a velocity cell leads to velocityOverrideRow only, so its route
// leaves the trigger alone.
std::unique_ptr<cell::Redirect> makeArpeggiatorDeleteRoutes()
{
    auto routes = std::make_unique<cell::Redirect>();
    routes->addRoute(rowids::pitchRow, {rowids::triggerRow, rowids::velocityOverrideRow});
    routes->addRoute(rowids::triggerRow, {rowids::triggerRow, rowids::velocityOverrideRow});
    routes->addRoute(rowids::velocityRow, {rowids::velocityOverrideRow});
    routes->addRoute(rowids::velocityOverrideRow, {rowids::velocityOverrideRow});
    addAuxRoutes(*routes);
    return routes;
}

} // namespace transform

namespace seq
{

using namespace transform;

TransformsImpl::TransformsImpl() = default;

// Releases the factories first to last, an order the standard does not promise for a vector's own
// destruction.
TransformsImpl::~TransformsImpl()
{
    for (auto& entry : entries)
        entry.factory.reset();
    entries.clear();
}

// Names are not checked for duplicates. A second entry of the same name would be listed by
// getName() but never reached by create(), which stops at the first match. The factory must not be
// null.
void TransformsImpl::add(const juce::String& name, std::unique_ptr<Factory> factory)
{
    entries.push_back({name, std::move(factory)});
}

// The index must lie in 0 to size() - 1; it is not checked, and a negative one turns into a huge
// size_t.
juce::String TransformsImpl::getName(int index) const
{
    return entries[static_cast<size_t>(index)].name;
}

std::unique_ptr<Transform> TransformsImpl::create(const juce::String& name) const
{
    for (const auto& entry : entries)
        if (entry.name == name)
            return entry.factory->create();
    return nullptr;
}

// The order of the calls is the order getName() reports. The names are also the keys under which
// TransformSettings saves options, so renaming an entry cuts it off from options already saved in
// documents.
void addTransforms(TransformsImpl& list, const RowGroups& groups, MakeDeleteRoutes makeDeleteRoutes)
{
    list.add("Copy", std::make_unique<CopyFactory>(groups));
    list.add("Paste", std::make_unique<PasteFactory>(groups));
    list.add("Reset", std::make_unique<PlainFactory<ResetFunc>>(groups));
    list.add("Delete", std::make_unique<DeleteFactory>(makeDeleteRoutes, groups));
    list.add("Set", std::make_unique<PlainFactory<SetFunc>>(groups, SettingsPanel::value));
    list.add("Add", std::make_unique<PlainFactory<AddFunc>>(groups, SettingsPanel::value));
    list.add("Multiply", std::make_unique<PlainFactory<MultiplyFunc>>(groups, SettingsPanel::value));
    list.add("Invert", std::make_unique<PlainFactory<InvertFunc>>(groups));
    list.add("Reverse", std::make_unique<PlainFactory<ReverseFunc>>(groups));
    // True means left, for the shifts and the rolls alike.
    list.add("Left Shift", std::make_unique<DirectionFactory<ShiftFunc>>(groups, true));
    list.add("Right Shift", std::make_unique<DirectionFactory<ShiftFunc>>(groups, false));
    list.add("Left Roll", std::make_unique<DirectionFactory<RollFunc>>(groups, true));
    list.add("Right Roll", std::make_unique<DirectionFactory<RollFunc>>(groups, false));
    list.add("Shuffle", std::make_unique<PlainFactory<ShuffleFunc>>(groups, SettingsPanel::shuffle));
    list.add("Select All", std::make_unique<PlainFactory<SelectAllFunc>>(groups));
    list.add("Deselect All", std::make_unique<PlainFactory<DeselectFunc>>(groups));
    list.add("Invert Selection", std::make_unique<InvertSelectionFactory>());
}

} // namespace seq
