#pragma once

#include "sequencers/transforms/CellRegionList.h"
#include "sequencers/transforms/TransformItem.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

class CompoundAction;

/**
    Edit transforms on sequencer data: copy, paste, reset, delete, set, add,
    multiply, invert, reverse, shift, roll, shuffle and the selection
    operations. Each is assembled from a cell filter (which cells), an
    optional item filter (which rows), a function that edits working copies
    of the rows and tells the new selection, an enablement test and an
    optional options panel. The sequencer kind's item source makes the working
    copies and turns the edited ones into one undoable action; a transform
    never writes to a pattern itself. Message thread throughout.

    Edit scope: 0 the selected cells only, 1 with the other rows of their
    groups, 2 every row. Insert mode: 0 overwrite, 1 insert.
*/
namespace transform
{

class TransformSettingsDialog;
class Transform;

enum EditScope
{
    selectedOnly = 0,
    withDependencies = 1,
    allRows = 2,
};

enum InsertMode
{
    overwrite = 0,
    insert = 1,
};

/** What a function did and what the editor's selection becomes. */
struct TransformResult
{
    bool ok = false;
    CellRegionList selection;
};

/** What applying gives the editor: the new selection and the action to perform (never null). */
struct TransformOutcome
{
    CellRegionList selection;
    std::shared_ptr<CompoundAction> action;
};

class CanApply
{
public:
    virtual ~CanApply() = default;
    virtual bool canApply(const juce::String& clipboard) const = 0;
};

class AlwaysCanApply : public CanApply
{
public:
    bool canApply(const juce::String&) const override { return true; }
};

/** True while the clipboard holds "sequence-data". */
class CanPaste : public CanApply
{
public:
    bool canApply(const juce::String& clipboard) const override;
};

class CellFilter
{
public:
    virtual ~CellFilter() = default;
    /** The cells the transform works on; the settings may be null. */
    virtual CellRegionList filter(const CellRegionList& cells, int editScope, int insertMode,
                                  const juce::XmlElement* settings) const = 0;
};

class ItemFilter
{
public:
    virtual ~ItemFilter() = default;
    /** The row keys items are made for, in order; duplicates allowed. */
    virtual std::vector<int> filter(const std::vector<int>& rowKeys) const = 0;
};

class TransformFunction
{
public:
    virtual ~TransformFunction() = default;

    /**
        Edits the items' working copies in place. `unfiltered` are the caller's
        cells, `cells` the filtered ones; `clipboard` is the editor's internal
        clipboard text (copy writes it, paste reads it); settings may be null.
    */
    virtual TransformResult apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                                  std::vector<TransformItem>& items, int editScope, int insertMode,
                                  juce::String& clipboard, const juce::XmlElement* settings) const = 0;
};

/** One per sequencer kind: working copies of the edited pattern's rows, and the action back. */
class TransformItemSource
{
public:
    virtual ~TransformItemSource() = default;

    /** One item per key, in key order, with copies of the first numSteps steps. */
    virtual std::vector<TransformItem> getItems(const std::vector<int>& rowKeys, int numSteps) = 0;

    /** One undoable row change per item that differs from its row; empty when none does. Never null. */
    virtual std::shared_ptr<CompoundAction> makeAction(const std::vector<TransformItem>& items) = 0;
};

class CreateSettingsDialog
{
public:
    virtual ~CreateSettingsDialog() = default;
    virtual std::unique_ptr<TransformSettingsDialog> make(Transform* transform) const = 0;
};

/** The options panels of the transforms that have options. */
enum class SettingsPanel
{
    value,  ///< "Set", "Add" and "Multiply"
    amount, ///< the shifts and rolls
    shuffle,
};

/**
    Makes the factory of an options panel. The panels belong to the GUI
    (ui/sheets/transforms), which the program installs at start-up with
    setSettingsDialogMaker(); transforms made while none is installed have no
    panel. Message thread.
*/
using SettingsDialogMaker = std::unique_ptr<CreateSettingsDialog> (*)(SettingsPanel panel);

/** Null takes the maker out. */
void setSettingsDialogMaker(SettingsDialogMaker maker) noexcept;

/** The installed maker's factory for the panel; null without one. */
std::unique_ptr<CreateSettingsDialog> makeSettingsDialogFactory(SettingsPanel panel);

class Transform
{
public:
    virtual ~Transform() = default;
    virtual CanApply* getCanApply() = 0;
    /** Null when the cells are taken as given. */
    virtual CellFilter* getCellFilter() = 0;
    /** Null when items are made for the filtered cells' rows. */
    virtual ItemFilter* getItemFilter() = 0;
    virtual TransformFunction* getFunction() = 0;
    /** The options panel, owned by the caller; null when the transform has no options. */
    virtual std::unique_ptr<TransformSettingsDialog> createSettingsDialog() = 0;
};

/** The one Transform: owns its parts (the filters and the dialog factory may be null). */
class CustomTransform : public Transform
{
public:
    CustomTransform(std::unique_ptr<CellFilter> cellFilter, std::unique_ptr<ItemFilter> itemFilter,
                    std::unique_ptr<TransformFunction> function, std::unique_ptr<CreateSettingsDialog> dialog,
                    std::unique_ptr<CanApply> canApply);
    ~CustomTransform() override;

    CanApply* getCanApply() override { return canApply.get(); }
    CellFilter* getCellFilter() override { return cellFilter.get(); }
    ItemFilter* getItemFilter() override { return itemFilter.get(); }
    TransformFunction* getFunction() override { return function.get(); }
    std::unique_ptr<TransformSettingsDialog> createSettingsDialog() override;

private:
    // Destroyed from the last member up: test, dialog factory, function, item filter, cell filter.
    std::unique_ptr<CellFilter> cellFilter;
    std::unique_ptr<ItemFilter> itemFilter;
    std::unique_ptr<TransformFunction> function;
    std::unique_ptr<CreateSettingsDialog> dialog;
    std::unique_ptr<CanApply> canApply;
};

/** The transform menu of one sequencer kind. */
class Transforms
{
public:
    virtual ~Transforms() = default;
    virtual int size() const = 0;
    virtual juce::String getName(int index) const = 0;
    /** A new transform, or null when no entry bears exactly that name. */
    virtual std::unique_ptr<Transform> create(const juce::String& name) const = 0;
};

/**
    Runs a transform on the cells: filters them, makes the items of their rows,
    applies the function and, when it did its work, returns the new selection
    with the compound action of every changed row (not yet performed). Empty
    when the function reports failure.
*/
std::optional<TransformOutcome> applyTransform(Transform& transform, TransformItemSource& source,
                                               const CellRegionList& cells, int numSteps, int editScope,
                                               int insertMode, juce::String& clipboard,
                                               const juce::XmlElement* settings);

} // namespace transform
