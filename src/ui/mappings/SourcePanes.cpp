/*
 * Defines the manual mappers and the panes they make for the new-mapping dialog. Each pane fills
 * its widgets from the shared ManualMapperMemory or with defaults; its apply() reads them, builds
 * a source tag and performs a new-mapping action through the action handler. The result of apply()
 * tells the dialog whether it may close. BasePane owns the child widgets and does the mapping
 * step, so the panes keep plain pointers to their widgets. The internal source pane can also
 * create a module and map it in the same compound action.
 */
#include "foundation/text/LexicalConverters.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "library/FragmentImport.h"
#include "library/ModuleActions.h"
#include "mappings/MappingActions.h"
#include "mappings/base/InternalMappingSources.h"
#include "mappings/modules/InternalMappingSourceProvider.h"
#include "mappings/sources/SourceTags.h"
#include "patch/Patch.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/RackSettings.h"
#include "ui/mappings/ManualMapper.h"
#include "widgets/buttons/TextRadioButton.h"
#include "widgets/controls/KeyMapDisplay.h"
#include "widgets/controls/RoundedDropDown.h"
#include "widgets/controls/Spinner.h"
#include "widgets/factories/ComponentFactories.h"

#include <boost/ptr_container/exception.hpp>

namespace controller
{

// One memory for the whole program, made on first use; values written by one pane are the starting
// values of the next.
ManualMapperMemory& ManualMapperMemory::get()
{
    static ManualMapperMemory memory;
    return memory;
}

void ManualMappers::add(std::unique_ptr<ManualMapper> mapper)
{
    // Refusing null here means that a null from get() can only stand for an index out of range.
    if (mapper == nullptr)
        throw boost::bad_pointer("Null pointer in 'push_back()'");
    mappers.push_back(std::move(mapper));
}

std::unique_ptr<ManualMappers> makeEditorManualMappers(arrange::AutomationCurves& curves,
                                                       arrange::Lanes& lanes, InternalMappingSources& sources,
                                                       Patch& patch, RackSettings& rack,
                                                       OperatorSelection& selection)
{
    // The order is part of the behaviour: a mapper's position becomes its id in the dialog's
    // drop-down and the remembered source type, so moving an entry changes what a remembered index
    // picks.
    auto mappers = std::make_unique<ManualMappers>();
    mappers->add(std::make_unique<MidiCcManualMapper>());
    mappers->add(std::make_unique<MidiNoteManualMapper>());
    mappers->add(std::make_unique<KeyManualMapper>());
    mappers->add(std::make_unique<AutomationCurveManualMapper>(curves, lanes));
    mappers->add(std::make_unique<InternalSourceManualMapper>(sources, patch, rack, selection));
    mappers->add(std::make_unique<PluginParameterManualMapper>());
    return mappers;
}

ManualMapper* ManualMappers::get(int index) const noexcept
{
    // The range test runs before the cast, so a negative index gives null and never turns into a
    // huge unsigned one.
    return index >= 0 && index < size() ? mappers[static_cast<size_t>(index)].get() : nullptr;
}

namespace
{

/** What every pane holds: the target, the collection, the handler and its child widgets. */
class BasePane : public ManualMapper::Pane
{
public:
    BasePane(const Tag& t, ControllerMappings& m, ActionHandler& a) : target(t), mappings(m), actions(a) {}

protected:
    // Shows the widget, places it and keeps it for the life of the pane. The returned reference
    // stays valid when the vector grows, because only the owning pointers move and not the
    // widgets.
    template <typename W>
    W& own(std::unique_ptr<W> widget, juce::Rectangle<int> bounds)
    {
        auto& shown = *widget;
        addAndMakeVisible(shown);
        shown.setBounds(bounds);
        children.push_back(std::move(widget));
        return shown;
    }

    juce::Label& label(const juce::String& text, juce::Rectangle<int> bounds)
    {
        return own(makeLabel(text), bounds);
    }

    // Makes a spinner for whole numbers: steps of 1 and no decimals. The range is set before the
    // value.
    StandardSpinner& spinner(const LexicalConverter<double>* converter, int minimum, int maximum, int value,
                             juce::Rectangle<int> bounds)
    {
        auto& s = own(std::make_unique<StandardSpinner>(converter), bounds);
        s.setMaximum(maximum, false);
        s.setMinimum(minimum, false);
        s.setInterval(1.0, false);
        s.setDecimals(0);
        s.setValue(value, false);
        return s;
    }

    /** Performs the new-mapping action; `whenMapped` answers when the pair exists already. */
    bool map(const Tag& source, bool whenMapped)
    {
        // The action exists only for a new pair of source and target, so null is answered with the
        // caller's choice: true lets the dialog close as if mapped, false keeps it open.
        auto action = makeNewMappingAction(source, target, mappings);
        if (action == nullptr)
            return whenMapped;
        return actions.performAction(action, false);
    }

    const Tag target;
    ControllerMappings& mappings;
    ActionHandler& actions;

private:
    std::vector<std::unique_ptr<juce::Component>> children;
};

int intOf(const Spinner& spinner)
{
    return static_cast<int>(spinner.getValue());
}

// Maps a MIDI controller number on a channel. The channel is kept in the same memory field that
// MidiNotePane uses, so a channel applied in one pane is offered in the other.
class MidiCcPane : public BasePane
{
public:
    MidiCcPane(const Tag& t, ControllerMappings& m, ActionHandler& a) : BasePane(t, m, a)
    {
        auto& memory = ManualMapperMemory::get();
        // The controller's label and spinner start with width 0, as the pane has no width yet;
        // resized gives them theirs.
        label("Controller:", {0, 0, 0, 20});
        controller = &spinner(lexical::midiCc(), 0, 127, memory.controller, {0, 20, 0, 22});
        label("Channel:", {0, 50, 84, 20});
        channel = &spinner(nullptr, 1, 16, memory.channel, {0, 70, 84, 22});
    }

    void resized() override
    {
        // The controller's rows follow the pane's width.
        for (auto* child : getChildren())
            if (child->getY() < 50)
                child->setSize(getWidth(), child->getHeight());
    }

    bool apply() override
    {
        // The values are remembered before the mapping is tried, so they come back next time even
        // if the action fails.
        auto& memory = ManualMapperMemory::get();
        memory.controller = intOf(*controller);
        memory.channel = intOf(*channel);
        return map(makeMidiCcSourceTag(memory.channel, memory.controller), true);
    }

private:
    StandardSpinner* controller;
    StandardSpinner* channel;
};

// Maps a MIDI note on a channel. Its two columns have fixed widths, so it needs no resized of its
// own.
class MidiNotePane : public BasePane
{
public:
    MidiNotePane(const Tag& t, ControllerMappings& m, ActionHandler& a) : BasePane(t, m, a)
    {
        auto& memory = ManualMapperMemory::get();
        label("Pitch:", {0, 0, 84, 20});
        note = &spinner(lexical::midiNote(), 0, 127, memory.note, {0, 20, 84, 22});
        label("Channel:", {96, 0, 84, 20});
        channel = &spinner(nullptr, 1, 16, memory.channel, {96, 20, 84, 22});
    }

    bool apply() override
    {
        auto& memory = ManualMapperMemory::get();
        memory.note = intOf(*note);
        memory.channel = intOf(*channel);
        return map(makeMidiNoteSourceTag(memory.channel, memory.note), true);
    }

private:
    StandardSpinner* note;
    StandardSpinner* channel;
};

// Maps a key press taken from the key display. Unlike the spinner panes it remembers nothing, so
// it starts without a key.
class KeySourcePane : public BasePane
{
public:
    KeySourcePane(const Tag& t, ControllerMappings& m, ActionHandler& a) : BasePane(t, m, a)
    {
        label("Key:", {0, 0, 0, 20});
        display = &own(std::make_unique<components::KeyMapDisplay>(), {0, 20, 0, 24});
    }

    void resized() override
    {
        for (auto* child : getChildren())
            child->setSize(getWidth(), child->getHeight());
    }

    components::KeyMapDisplay& getDisplay() noexcept { return *display; }

    bool apply() override
    {
        const auto key = display->getKeyPress();
        // Key code 0 means that no key has been pressed yet; returning false leaves the dialog
        // open to wait for one.
        if (key.getKeyCode() == 0)
            return false;
        // A key already mapped to this target also answers false, so here the dialog stays open
        // where the spinner panes would let it close.
        return map(makeKeyPressSourceTag(key), false);
    }

private:
    components::KeyMapDisplay* display;
};

// Maps a parameter numbered 0 to 255, starting from the number applied last.
class PluginParameterPane : public BasePane
{
public:
    PluginParameterPane(const Tag& t, ControllerMappings& m, ActionHandler& a) : BasePane(t, m, a)
    {
        label("Parameter:", {0, 0, 96, 20});
        parameter = &spinner(nullptr, 0, 255, ManualMapperMemory::get().parameter, {0, 20, 96, 22});
    }

    bool apply() override
    {
        auto& memory = ManualMapperMemory::get();
        memory.parameter = intOf(*parameter);
        return map(makePerformanceParameterSourceTag(memory.parameter), true);
    }

private:
    StandardSpinner* parameter;
};

/** The module types of the three kinds of new internal source: numeric, boolean, trigger. */
constexpr operators::TypeId internalSourceTypes[] = {229, 221, 228};

// Maps the output of a module, either one made on the spot or one already registered as a source.
// The two radio buttons share a group, and the drop-down of the unselected one is disabled.
class InternalMapperPane : public BasePane, private mivo::RadioButton::Listener
{
public:
    InternalMapperPane(const Tag& t, ControllerMappings& m, ActionHandler& a, InternalMappingSources& s,
                       Patch& p, RackSettings& r, OperatorSelection& sel)
        : BasePane(t, m, a), patch(p), rack(r), selection(sel)
    {
        createNew = &own(std::make_unique<mivo::TextRadioButton>("Create new module", 1, 0), {});
        // The width comes from the button itself, so it has to exist before its bounds can be set.
        createNew->setBounds(0, 0, createNew->getIdealWidth(), 22);
        kind = &own(component::makeRoundedDropDown(), {24, 24, 0, 22});
        kind->setItems({DropDown::Item::item(0, "Numeric"), DropDown::Item::item(1, "Boolean"),
                        DropDown::Item::item(2, "Trigger")});
        kind->setSelectedId(0, false);

        useExisting = &own(std::make_unique<mivo::TextRadioButton>("Use existing module", 1, 1), {});
        useExisting->setBounds(0, 52, useExisting->getIdealWidth(), 22);
        existing = &own(component::makeRoundedDropDown(), {24, 76, 0, 22});
        std::vector<DropDown::Item> items;
        // The item id is the module's id and not its position, so apply() can turn the selected id
        // straight into a source tag.
        for (int i = 0; i < s.getNumProviders(); ++i)
            items.push_back(
                DropDown::Item::item(s.getProvider(i).getModuleId(), s.getProvider(i).getModuleName()));
        existing->setItems(items);
        existing->selectFirstIfInvalid(false);

        // With no source to offer, the pane falls back on creating a module, even if an existing
        // one was used last time.
        const bool haveSources = !items.empty();
        useExisting->setEnabled(haveSources);
        (haveSources && ManualMapperMemory::get().internalUsedExisting ? useExisting : createNew)
            ->selectInGroup(false);
        // Listening starts after the first selection, so the drop-downs are brought into line by
        // the direct call below.
        createNew->addListener(this);
        useExisting->addListener(this);
        updateEnablement();
    }

    ~InternalMapperPane() override
    {
        createNew->removeListener(this);
        useExisting->removeListener(this);
    }

    void resized() override
    {
        // Both boxes are indented by 24 pixels; the limit at 0 avoids a negative width while the
        // pane is narrower than that.
        kind->setSize(juce::jmax(0, getWidth() - 24), 22);
        existing->setSize(juce::jmax(0, getWidth() - 24), 22);
    }

    DropDown& getKind() noexcept { return *kind; }
    mivo::RadioButton& getUseExisting() noexcept { return *useExisting; }

    // With an existing module this is a plain mapping. Otherwise the module and its mapping go
    // into one compound action, so a single undo takes both away, and the new module is selected
    // once that has worked.
    bool apply() override
    {
        auto& memory = ManualMapperMemory::get();
        memory.internalUsedExisting = useExisting->isSelected();

        if (useExisting->isSelected())
            return map(makeModuleSourceTag(existing->getSelectedId()), true);

        // The clamp keeps the index inside the three types whatever the drop-down reports: id 1
        // gives type 221, and an id of -1 becomes 0 and gives 229.
        const auto choice = juce::jlimit(0, 2, kind->getSelectedId());
        // The id is taken before the module exists because the create step, the source tag and the
        // selection all need the same one.
        const auto id = patch::allocateOperatorId(patch);
        auto compound = std::make_shared<CompoundAction>();
        compound->add(module::makeCreateModuleAction(id, internalSourceTypes[choice], patch, rack.getLayer(),
                                                     module::Placement{}, nullptr));
        // Found only once the create step has made the module and registered its source.
        auto mapping = makeNewMappingAction(makeModuleSourceTag(id), target, mappings);
        // Nothing has been performed at this point, so dropping the compound leaves no module
        // without a mapping behind.
        if (mapping == nullptr)
            return false;
        compound->add(mapping);

        if (!actions.performAction(compound, false))
            return false;

        // Only after the action has succeeded is there a module with this id to select.
        selection.setSelection({id});
        return true;
    }

private:
    void radioButtonSelected(mivo::RadioButton*, int, int) override { updateEnablement(); }

    // The second drop-down also needs its radio button enabled, which is the case only when there
    // was a source to list.
    void updateEnablement()
    {
        kind->setEnabled(createNew->isSelected());
        existing->setEnabled(!createNew->isSelected() && useExisting->isEnabled());
    }

    // References and plain pointers only: the patch, rack and selection belong to the caller, the
    // widgets to BasePane.
    Patch& patch;
    RackSettings& rack;
    OperatorSelection& selection;
    mivo::TextRadioButton* createNew;
    mivo::TextRadioButton* useExisting;
    RoundedDropDown* kind;
    RoundedDropDown* existing;
};

} // namespace

std::unique_ptr<ManualMapper::Pane> MidiCcManualMapper::createPane(const Tag& t, ControllerMappings& m,
                                                                   ActionHandler& a)
{
    return std::make_unique<MidiCcPane>(t, m, a);
}

std::unique_ptr<ManualMapper::Pane> MidiNoteManualMapper::createPane(const Tag& t, ControllerMappings& m,
                                                                     ActionHandler& a)
{
    return std::make_unique<MidiNotePane>(t, m, a);
}

std::unique_ptr<ManualMapper::Pane> KeyManualMapper::createPane(const Tag& t, ControllerMappings& m,
                                                                ActionHandler& a)
{
    return std::make_unique<KeySourcePane>(t, m, a);
}

std::unique_ptr<ManualMapper::Pane>
PluginParameterManualMapper::createPane(const Tag& t, ControllerMappings& m, ActionHandler& a)
{
    return std::make_unique<PluginParameterPane>(t, m, a);
}

InternalSourceManualMapper::InternalSourceManualMapper(InternalMappingSources& s, Patch& p, RackSettings& r,
                                                       OperatorSelection& sel)
    : sources(s), patch(p), rack(r), selection(sel)
{
}

std::unique_ptr<ManualMapper::Pane>
InternalSourceManualMapper::createPane(const Tag& t, ControllerMappings& m, ActionHandler& a)
{
    // Each pane gets the mapper's own references, so the objects behind them must outlive the
    // mapper and its panes.
    return std::make_unique<InternalMapperPane>(t, m, a, sources, patch, rack, selection);
}

} // namespace controller
