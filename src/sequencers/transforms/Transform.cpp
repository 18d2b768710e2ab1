/*
 * Runs one transform over a selection and holds the hook through which settings dialogs are made.
 * In applyTransform the cell filter narrows the selection, the item filter adjusts the rows that
 * remain, the source supplies their items, the function edits these in place, and the source turns
 * them into an action.
 */
#include "sequencers/transforms/Transform.h"

#include "foundation/files/ClipboardText.h"
#include "foundation/undo/CompoundAction.h"
#include "sequencers/transforms/TransformSettingsDialog.h"

#include <algorithm>
#include <atomic>

namespace transform
{
namespace
{
std::atomic<SettingsDialogMaker> settingsDialogMaker{nullptr};
} // namespace

void setSettingsDialogMaker(SettingsDialogMaker maker) noexcept
{
    // Release here pairs with the acquire in makeSettingsDialogFactory, so a thread that sees the
    // pointer also sees what was written before it was stored. Until a maker is set, the factory
    // is null.
    settingsDialogMaker.store(maker, std::memory_order_release);
}

std::unique_ptr<CreateSettingsDialog> makeSettingsDialogFactory(SettingsPanel panel)
{
    const auto maker = settingsDialogMaker.load(std::memory_order_acquire);
    return maker != nullptr ? maker(panel) : nullptr;
}

bool CanPaste::canApply(const juce::String& clipboard) const
{
    return clipboard::hasKind(clipboard, "sequence-data");
}

CustomTransform::CustomTransform(std::unique_ptr<CellFilter> cells, std::unique_ptr<ItemFilter> items,
                                 std::unique_ptr<TransformFunction> f,
                                 std::unique_ptr<CreateSettingsDialog> d, std::unique_ptr<CanApply> test)
    : cellFilter(std::move(cells)), itemFilter(std::move(items)), function(std::move(f)),
      dialog(std::move(d)), canApply(std::move(test))
{
}

CustomTransform::~CustomTransform() = default;

std::unique_ptr<TransformSettingsDialog> CustomTransform::createSettingsDialog()
{
    return dialog != nullptr ? dialog->make(this) : nullptr;
}

std::optional<TransformOutcome> applyTransform(Transform& transform, TransformItemSource& source,
                                               const CellRegionList& cells, int numSteps, int editScope,
                                               int insertMode, juce::String& clipboard,
                                               const juce::XmlElement* settings)
{
    // Without a cell filter the selection passes through unchanged.
    const auto* cellFilter = transform.getCellFilter();
    const auto filtered =
        cellFilter != nullptr ? cellFilter->filter(cells, editScope, insertMode, settings) : cells;

    std::vector<int> rowKeys;
    // Collects each row once, in order of first appearance: regions on rows 5, 7, 5 give 5, 7.
    for (const auto& region : filtered.getEntries())
        if (std::find(rowKeys.begin(), rowKeys.end(), region.rowKey) == rowKeys.end())
            rowKeys.push_back(region.rowKey);

    if (const auto* itemFilter = transform.getItemFilter())
        rowKeys = itemFilter->filter(rowKeys);

    auto items = source.getItems(rowKeys, numSteps);
    // The function gets both the original and the filtered selection, and may change items and
    // clipboard through their references.
    auto result =
        transform.getFunction()->apply(cells, filtered, items, editScope, insertMode, clipboard, settings);
    // On failure the edited items are dropped before any action is made from them.
    if (!result.ok)
        return std::nullopt;

    return TransformOutcome{std::move(result.selection), source.makeAction(items)};
}

} // namespace transform
