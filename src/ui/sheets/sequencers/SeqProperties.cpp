/*
 * Lays out the step sequencer's property sheet and keeps its pattern rows bound to the selected
 * pattern. Rows over the operator's own attributes are made once; rows over the pattern go through
 * addPatternRow(), which stores each row's maker beside it. When the patterns broadcast,
 * broadcasterChanged() has rebindRows() run the makers again, and these look up the selected
 * pattern afresh. The header button's menu sets the selected index and broadcasts, so a choice
 * there takes the same path. The two Show boxes instead watch the lanes and the playlist through
 * controllers of their own.
 */
#include "ui/sheets/sequencers/SeqProperties.h"

#include "arrangement/Lanes.h"
#include "foundation/text/LexicalConverters.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "foundation/undo/NotifyAction.h"
#include "library/LaneActions.h"
#include "mappings/MappingActions.h"
#include "mappings/base/TargetTags.h"
#include "patch/Patch.h"
#include "patterns/Patterns.h"
#include "patterns/Playlist.h"
#include "sequencers/StepSequencerOperator.h"
#include "sequencers/mapping/SequencerTags.h"
#include "ui/mappings/MappableFactories.h"
#include "ui/patterns/PatternItem.h"
#include "ui/patterns/PatternThumbnails.h"
#include "ui/sheets/choices/EnumerationRows.h"
#include "ui/sheets/modules/GeneralRows.h"
#include "ui/sheets/modules/PinRows.h"
#include "ui/sheets/modules/RangeSpinnerControllers.h"
#include "ui/sheets/modules/Reachable.h"
#include "ui/sheets/modules/RowMakers.h"
#include "ui/sheets/sequencers/SeqStepsSpinnerController.h"
#include "ui/sheets/sequencers/SequencerRows.h"
#include "ui/sheets/sequencers/SequencerSheetEditor.h"
#include "values/actions/SetValueAction.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/BoolProperty.h"
#include "widgets/properties/ChoiceControllers.h"
#include "widgets/properties/ColourSwatchProperty.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/HorizontalSliderProperty.h"
#include "widgets/properties/NullProperty.h"
#include "widgets/properties/SliderController.h"
#include "widgets/properties/SpinnerControllers.h"
#include "widgets/properties/SpinnerProperty.h"

#include <map>

namespace
{
// The first argument when a lane is looked up, added or deleted. All three calls have to use the
// same value, or the box would look for something other than what it adds.
constexpr int sequencerLane = 0;

/** A pattern's text: each committed text is one step, quick ones meld; nothing once the pattern is gone. */
class PatternTextController : public TextAttributeController
{
public:
    using TextAttributeController::TextAttributeController;

    void setValue(const juce::String& text) override
    {
        // Tested at each commit and not once at construction, because the pattern can be removed
        // after the row was made.
        if (sheetrows::isReachable(*accessor))
            TextAttributeController::setValue(text);
    }
};

/**
    A "Show" box over whether a document part holds the sequencer: re-read on
    every broadcast of that part and told to the row when it changed, and
    after every edit, so that a refused one shows the state as it is.
*/
class ShowController : public BoolProperty::Controller, private Broadcaster::Listener
{
public:
    // Registers before the derived part exists. A broadcast is answered by calling the pure
    // virtual isShown(), so the holder must not broadcast until the derived constructor has set
    // its members.
    explicit ShowController(Broadcaster& holder) : holder(holder) { holder.addListener(this); }
    ~ShowController() override { holder.removeListener(this); }

    // Answers from the cached state, which is what the row was last told, and does not ask the
    // document.
    bool getValue() override { return shown; }

    void setValue(bool show) override
    {
        // Compared with the document's present state and not with the cache, so a box that lags
        // behind cannot add a lane or column that is already there.
        if (show != isShown())
            edit(show);
        // Broadcasts even if nothing changed. If a tick is refused, the state is still false and
        // equal to the cache, yet the row has to hear of it in order to drop the tick.
        update(true);
    }

protected:
    // Has to read the document each time and not a cached value, as update() finds changes by
    // comparing its answer with the cache.
    virtual bool isShown() const = 0;
    /** Adds or removes the sequencer as one undo step. */
    virtual void edit(bool show) = 0;
    /** Derived constructors call it once they can answer isShown(). */
    void start() { shown = isShown(); }

private:
    // The holder broadcasts for changes of other kinds too, so the row is told only if this
    // sequencer's presence has changed.
    void broadcasterChanged(Broadcaster&) override { update(false); }

    void update(bool always)
    {
        const bool now = isShown();
        if (now != shown || always)
        {
            // The cache is set before the broadcast because listeners read the new value back
            // through getValue().
            shown = now;
            broadcast();
        }
    }

    // Has to outlive this controller, whose destructor unregisters from it.
    Broadcaster& holder;
    // The state last told to the row; start() sets it without a broadcast, as nobody listens yet
    // during construction.
    bool shown = false;
};

/** Whether the timeline shows the sequencer's lane; each change adds or removes it as one step. */
class TimelineShowController : public ShowController
{
public:
    // The lanes serve twice, as the broadcaster the base class listens to and as the typed object
    // asked and edited here. start() runs in the body because isShown() needs the members to be
    // set.
    TimelineShowController(arrange::Lanes& lanes, ActionHandler& handler, int operatorId)
        : ShowController(lanes), lanes(lanes), handler(handler), operatorId(operatorId)
    {
        start();
    }

private:
    bool isShown() const override { return lanes.findLane(sequencerLane, operatorId) != nullptr; }

    void edit(bool show) override
    {
        // Either direction yields a single action, so one undo reverts the tick. The action is
        // built against the present lanes and performed at once.
        std::shared_ptr<AbstractAction> change =
            show ? module::makeAddLaneAction(lanes, sequencerLane, operatorId, -1)
                 : module::makeDeleteLaneAction(lanes, sequencerLane, operatorId);
        handler.performAction(makeNotifyAction(lanes, std::move(change)), false);
    }

    arrange::Lanes& lanes;
    ActionHandler& handler;
    const int operatorId;
};

/** Whether the launch grid has the sequencer's column; removing it takes its cells' mappings along. */
class PlayShowController : public ShowController
{
public:
    PlayShowController(pattern::Playlist& playlist, ActionHandler& handler, ControllerMappings& mappings,
                       int operatorId)
        : ShowController(playlist), playlist(playlist), handler(handler), mappings(mappings),
          operatorId(operatorId)
    {
        // Called last, since isShown() reads both playlist and operatorId.
        start();
    }

private:
    bool isShown() const override { return playlist.containsColumn(operatorId); }

    void edit(bool show) override
    {
        std::shared_ptr<AbstractAction> change;
        if (show)
        {
            change = playlist.makeAddColumnAction(operatorId);
        }
        else
        {
            // The column removal and the removal of the cells' mappings are bundled into one step,
            // so that undo brings both back together. The mappings are added first, ahead of the
            // column they belong to.
            auto removal = std::make_shared<CompoundAction>();
            auto cellMappings = controller::makeRemoveCellMappingsAction(mappings, operatorId);
            // With no mapped cells the action may be null or empty. It is then left out and the
            // compound holds the column removal alone.
            if (cellMappings != nullptr && cellMappings->size() > 0)
                removal->add(cellMappings);
            removal->add(playlist.makeRemoveColumnAction(operatorId));
            change = removal;
        }
        handler.performAction(makeNotifyAction(playlist, std::move(change)), false);
    }

    pattern::Playlist& playlist;
    ActionHandler& handler;
    ControllerMappings& mappings;
    const int operatorId;
};

} // namespace

//==============================================================================
SeqProperties::SeqProperties(Operator& op, PropertiesDisplay& display, SequencerSheetEditor& editor,
                             const juce::String& help)
    : ModuleProperties(display, editor, op), sheetEditor(editor),
      sequencer(dynamic_cast<StepSequencerOperator&>(op)), patterns(*sequencer.getPatterns()),
      patch(editor.getPatch()), handler(editor.getActionHandler()),
      subscriptions(editor.getAttributeSubscriptions()), operatorId(op.getId()),
      accessors(editor.getPatch(), op.getId()), helpText(help)
{
    // From here on a broadcast of the patterns reaches broadcasterChanged(). Until
    // showProperties() has run, patternRows is empty and no row is rebound.
    patterns.addListener(this);
}

SeqProperties::~SeqProperties()
{
    // The patterns belong to the operator and can outlive the sheet, so they must not keep a
    // pointer to it.
    patterns.removeListener(this);
}

// Meant to run once per sheet: nothing here clears patternRows or ownedRows, so a second call
// would add the groups and rows again and rebind both sets.
void SeqProperties::showProperties()
{
    auto& op = getOperator();
    addGeneralRows(getGeneralGroup(), op, sheetEditor);
    addEventRows(getEventsGroup(), op, sheetEditor);
    addHelpTextRow(getReferenceGroup(), helpText);

    addGroup("Timeline")->addProperty(makeTimelineProperty(sheetEditor.getLanes(), handler));
    addGroup("Play")->addProperty(
        makePlayProperty(*sheetEditor.getPlaylist(), handler, sheetEditor.getControllerMappings()));

    // The sequencer's own colour, bound once. The "Colour" row of the Pattern group below is a
    // different one that follows the selection.
    getGeneralGroup().addProperty(std::make_unique<ColourSwatchProperty>(
        "Colour", 1,
        std::make_unique<ColourAttributeController>(handler, accessors.create<ColourProperty>("colour"),
                                                    false),
        sheetEditor.getMainComponent()));

    patternGroup = addGroup("Pattern");
    auto menuButton = component::makeSvgPushButton("plugin/hamburger.svg");
    // Has to come before the move below, which leaves menuButton empty. Clicks then arrive in
    // pushButtonClicked().
    menuButton->addListener(this);
    patternGroup->addHeaderButton(std::move(menuButton),
                                  [](mivo::SvgPushButton& button, juce::Rectangle<int> header)
                                  { placeSmallHeaderButton(&button, header); });

    // Returns a maker, not a row. The maker is stored and run again at each rebind, so it holds
    // label, accessor function and mode by value and looks up the selected pattern when it runs.
    // accessorOf is a pointer to a member function of the record.
    const auto textRow = [this](const juce::String& label, auto accessorOf, TextProperty::Mode mode)
    {
        return [this, label, accessorOf, mode]() -> std::unique_ptr<PropertyEditor>
        {
            const auto record = selectedPattern<PatternAttrAccessors>();
            if (!exists(record))
                return makeAbsentPatternRow(label);
            auto row = createPatternTextProp(label, (record.*accessorOf)(), mode);
            // Gives the editor a fixed ID, for instance "pattern Name", that stays the same when
            // the row is replaced by one for another pattern.
            row->getTextEditor().setComponentID("pattern " + label);
            return row;
        };
    };
    // patternRows holds pointers to the entries kept in ownedRows, not copies, so that a rebind
    // updates the entry itself.
    patternRows.push_back(&addPatternRow(
        *patternGroup, textRow("Name", &PatternAttrAccessors::name, TextProperty::Mode::singleLine)));
    patternRows.push_back(&addPatternRow(
        *patternGroup, textRow("Description", &PatternAttrAccessors::desc, TextProperty::Mode::multiLine)));
    patternRows.push_back(&addPatternRow(
        *patternGroup,
        [this]() -> std::unique_ptr<PropertyEditor>
        {
            const auto record = selectedPattern<PatternAttrAccessors>();
            if (!exists(record))
                return makeAbsentPatternRow("Colour");
            return std::make_unique<ColourSwatchProperty>(
                "Colour", 1, std::make_unique<ColourAttributeController>(handler, record.colour(), false),
                sheetEditor.getMainComponent());
        }));
    // Although it sits among the pattern rows, this box edits an attribute of the operator. It is
    // therefore added directly and is not rebound when the selection changes.
    patternGroup->addProperty(std::make_unique<BoolProperty>(
        "Follow", 1,
        std::make_unique<BoolAttributeController>(accessors.create<AttrBool>("followPattern"),
                                                  SyncNotification(subscriptions), handler)));
    patternGroup->addProperty(makePin("Modulation", "Pattern Modulation"));
    patternGroup->addProperty(makePin("Pattern Out", "Pattern Out"));

    transport = addGroup("Transport");
    transportModulation = addGroup("Transport Modulation");
    rows = addGroup("Rows");

    // "Transport": the operator's own switches first, then the rows over the selected pattern.
    {
        auto enabled = std::make_unique<BoolProperty>(
            "Enabled", 1,
            std::make_unique<BoolAttributeController>(accessors.create<AttrBool>("enabled"),
                                                      AsyncNotification(subscriptions), handler),
            component::makeMappableCheckbox(makeOperatorTag("enabled"), sheetEditor.getLocalMappings(),
                                            sheetEditor.getShortcuts()));
        // Attached while the row is still held here; after the move below the pointer is empty.
        attachPin(*enabled, "Enabled");
        transport->addProperty(std::move(enabled));

        auto conduct = std::make_unique<DropDownProperty>(
            "Conduct", 1,
            std::make_unique<DropDownController>(accessors.create<AttrEnum>("patternConduct"),
                                                 makeConverterChoices(*sequencer.conductConverter()),
                                                 AsyncNotification(subscriptions), handler),
            component::makeMappableRoundedDropDown(makeOperatorTag("patternConduct"),
                                                   sheetEditor.getLocalMappings(),
                                                   sheetEditor.getShortcuts()));
        attachPin(*conduct, "Conduct");
        transport->addProperty(std::move(conduct));
    }

    // Links two orders: the rows are created in the order in which they are shown, then entered
    // into patternRows in the order in which they are to be rebuilt. The map finds a row's entry
    // again by its label.
    std::map<juce::String, PatternRow*> transportRows;
    for (const auto* label :
         {"Steps", "Stripe Width", "Begin", "End", "Auto/Play Q", "Control Action", "Resume", "Direction",
          "Duration", "Divide", "Multiply", "Speed", "Swing Base", "Swing Amount"})
    {
        const juce::String name(label);
        // Keeps labels that makeTransportPatternRow() does not know away from it, as it answers
        // those with null and addPatternRow() would hand the null on to the group.
        if (!hasTransportPatternRow(name))
            continue;
        // The name is captured by value because the maker runs again long after this loop has
        // ended.
        transportRows[name] =
            &addPatternRow(*transport, [this, name] { return makeTransportPatternRow(name); });
    }
    transport->addProperty(makePin("Step Out", "Step"));

    // Rebuilt in this order on every broadcast of the patterns.
    for (const auto* label :
         {"Stripe Width", "Steps", "Begin", "End", "Swing Base", "Swing Amount", "Auto/Play Q", "Direction",
          "Control Action", "Resume", "Duration", "Multiply", "Divide", "Speed"})
        if (const auto found = transportRows.find(label); found != transportRows.end())
            patternRows.push_back(found->second);

    transportModulation->addProperty(makePin("Play Step", "Play Step"));
    // The modulation rows edit attributes of the operator, so they are added directly and stay out
    // of patternRows.
    transportModulation->addProperty(makeBeginModProperty());
    transportModulation->addProperty(makeEndModProperty());
    transportModulation->addProperty(makeDirectionModProperty());
    transportModulation->addProperty(makeDurationModProperty());
    transportModulation->addProperty(
        makeOperatorSlider<CnAttrInt>("+Divide", "divideMod", lexical::integer(), "+Divide"));
    transportModulation->addProperty(
        makeOperatorSlider<CnAttrInt>("+Multiply", "multiplyMod", lexical::integer(), "+Multiply"));
    transportModulation->addProperty(
        makeOperatorSlider<CnAttrDouble>("+Speed", "speedMod", lexical::percent2(), "+Speed"));
    transportModulation->addProperty(makeCountModProperty());

    for (const auto* label : {"Divide Row", "Multiply Row", "Speed Row", "Count Row"})
        rows->addProperty(makePin(label, label));
    for (int n = 1; n <= 3; ++n)
    {
        const auto aux = "Aux " + juce::String(n);
        rows->addProperty(makePin(aux + " Row", aux + " Row"));
        rows->addProperty(makePin(aux + " Trig Row", aux + " Trigger Row"));
    }

    addSequencerRows();

    for (int n = 1; n <= 3; ++n)
    {
        auto* group = addGroup("Aux " + juce::String(n));
        // Labels count from 1 but the trigger and range helpers count from 0, hence n - 1: the
        // group "Aux 2" asks for index 1.
        group->addProperty(
            enumrows::makeTriggerModProperty(makeEnumRowContext(sheetEditor, operatorId), sequencer, n - 1));
        const auto rangeName = StepSequencerOperator::auxRangeName(n - 1);
        const juce::StringArray parts{"Minimum", "Maximum", "Interval"};
        // The part number selects the label and the component of the range together, so the two
        // orders have to agree. Each spinner gets its own accessor to the same range attribute.
        for (int part = 0; part < 3; ++part)
            group->addProperty(std::make_unique<SpinnerProperty>(
                parts[part], 1,
                std::make_unique<RangeSpinnerController>(accessors.create<controller::Range>(rangeName), part,
                                                         AsyncNotification(subscriptions), handler),
                component::makeStandardSpinner()));
        group->addProperty(makePin("Aux Out", "Aux " + juce::String(n)));
    }
}

// A new transport row needs its label in four places: this list, the order shown and the order
// rebuilt in showProperties(), and a branch in makeTransportPatternRow(). Missing here, the row is
// skipped; missing from the rebuild order, it stays bound to the pattern selected when the sheet
// was built.
bool SeqProperties::hasTransportPatternRow(const juce::String& label)
{
    static const juce::StringArray labels{
        "Steps", "Begin",        "End",          "Resume",      "Duration",       "Divide",    "Multiply",
        "Speed", "Swing Amount", "Stripe Width", "Auto/Play Q", "Control Action", "Direction", "Swing Base"};
    return labels.contains(label);
}

std::unique_ptr<PropertyEditor> SeqProperties::makeTransportPatternRow(const juce::String& label) const
{
    // Looked up once per call, so a rebuilt row refers to the pattern selected now. The makers
    // called below test for an absent pattern themselves; the branches that build their row here
    // do so in place.
    const auto record = selectedPattern<PatternAttrAccessors>();
    if (label == "Steps")
        return makeStepsProperty(record);
    if (label == "Begin")
        return makeBeginProperty(record);
    if (label == "End")
        return makeEndProperty(record);
    if (label == "Resume")
        return makeResumeProperty(record);
    if (label == "Duration")
        return makeDurationProperty(record);
    if (label == "Divide")
        return makeDivideProperty(record);
    if (label == "Multiply")
        return makeMultiplyProperty(record);
    if (label == "Speed")
        return makeSpeedProperty(record);
    if (label == "Swing Amount")
        return makeSwingAmountProperty(record);
    // These four share the absence test and the enumeration context. The outer condition lets no
    // other label in, so once the first three are ruled out what remains is "Swing Base", which
    // needs no test of its own.
    if (label == "Auto/Play Q" || label == "Control Action" || label == "Direction" || label == "Swing Base")
    {
        if (!exists(record))
            return makeAbsentPatternRow(label);
        const auto context = makeEnumRowContext(sheetEditor, operatorId);
        if (label == "Auto/Play Q")
            return enumrows::makeAutoPlayQProperty(context, record);
        if (label == "Control Action")
            return enumrows::makeControlActionProperty(context, record, patterns);
        if (label == "Direction")
            return enumrows::makeDirectionProperty(context, record, patterns);
        return enumrows::makeSwingBaseProperty(context, record);
    }
    if (label == "Stripe Width")
    {
        if (!exists(record))
            return makeAbsentPatternRow(label);
        // Not a mapping target and without a pin, unlike the Steps row shown above it.
        return std::make_unique<SpinnerProperty>(
            label, 1,
            std::make_unique<SpinnerController<CnAttrInt>>(record.striping(), SyncNotification(subscriptions),
                                                           handler, juce::String(), 1.0),
            component::makeStandardSpinner());
    }
    // Reached for an unknown label only; showProperties() filters those out beforehand.
    return nullptr;
}

void SeqProperties::broadcasterChanged(Broadcaster&)
{
    // Created before the first row is replaced and destroyed when the function returns, after the
    // repaint, so it spans the whole swap.
    PropertiesDisplay::FocusKeeper keeper(getDisplay());
    {
        // While the rows are swapped the content is hidden: every widget added to or taken from a
        // window on screen otherwise asks the window system whether the window is showing.
        auto& content = getDisplay().getContent();
        // The former state is restored instead of plain true, so content that was already hidden
        // stays hidden.
        const bool wasVisible = content.isVisible();
        content.setVisible(false);
        // The layout comes after both calls because replaced rows have no place yet. It is done
        // while the content is still hidden, so it becomes visible with its new rows in position.
        rebindRows(patternRows);
        refreshScaleRows();
        getDisplay().updateLayout();
        content.setVisible(wasVisible);
    }
    getDisplay().repaint();
}

void SeqProperties::pushButtonClicked(mivo::PushButton* button)
{
    // The menu is asynchronous: this function returns at once, and the answer may come when the
    // sheet or the button no longer exists. The weak pointer expires with the sheet, and the
    // SafePointer becomes null with the button.
    std::weak_ptr<bool> sheet = alive;
    juce::Component::SafePointer<juce::Component> target(button);
    makePatternMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(button),
                                    [this, sheet, target](int result)
                                    {
                                        // Has to stay ahead of any use of members, since the
                                        // captured this is a bare pointer that may no longer be
                                        // valid.
                                        if (target == nullptr || sheet.expired())
                                            return;
                                        patternMenuItemChosen(result);
                                    });
}

juce::PopupMenu SeqProperties::makePatternMenu() const
{
    juce::PopupMenu menu;
    const int selected = patterns.getSelectedIndex();
    auto& thumbnails = sheetEditor.getPatternThumbnails();

    for (const int index : patterns.getIndices())
    {
        auto* thumbnail =
            thumbnails.getThumbnail(patterns.find(index), subscriptions, sheetEditor.getAsyncButler());
        // Item IDs are shifted by one because a JUCE menu reports 0 when it is dismissed. Pattern
        // 0 becomes item 1, and patternMenuItemChosen() takes the one off again.
        menu.addCustomItem(index + 1, PatternItem::create(thumbnail, index == selected));
    }
    return menu;
}

void SeqProperties::patternMenuItemChosen(int result)
{
    // Zero means that the menu was closed without a choice, so the selection stays as it is.
    if (result <= 0)
        return;

    // Choosing the selected pattern again still tells every view, which then shows it afresh.
    patterns.setSelectedIndex(result - 1);
    // This sheet listens to the patterns as well, so its own rows are rebound through
    // broadcasterChanged() and not from here.
    patterns.broadcast();
}

//==============================================================================
std::unique_ptr<BoolProperty> SeqProperties::makeTimelineProperty(arrange::Lanes& lanes,
                                                                  ActionHandler& actions) const
{
    // The controller reads the present state while it is being constructed, so the box starts out
    // right without waiting for a broadcast.
    return std::make_unique<BoolProperty>(
        "Show", 1, std::make_unique<TimelineShowController>(lanes, actions, operatorId));
}

std::unique_ptr<BoolProperty> SeqProperties::makePlayProperty(pattern::Playlist& playlist,
                                                              ActionHandler& actions,
                                                              ControllerMappings& mappings) const
{
    return std::make_unique<BoolProperty>(
        "Show", 1, std::make_unique<PlayShowController>(playlist, actions, mappings, operatorId));
}

std::unique_ptr<TextProperty> SeqProperties::createPatternTextProp(
    const juce::String& label, std::shared_ptr<Accessor<AttrString>> accessor, TextProperty::Mode mode) const
{
    // Uses PatternTextController, so a text committed after its pattern was removed is dropped
    // instead of being written.
    return std::make_unique<TextProperty>(
        label, 1, std::make_unique<PatternTextController>(std::move(accessor), handler), makeTextEditor(),
        TextProperty::Access::editable, mode);
}

//==============================================================================
std::unique_ptr<PropertyEditor> SeqProperties::makeResumeProperty(const PatternAttrAccessors& record) const
{
    // Has to come first, as the accessors below are taken from the record. The other pattern
    // makers begin with the same test.
    if (!exists(record))
        return makeAbsentPatternRow("Resume");
    auto row = std::make_unique<BoolProperty>(
        "Resume", 1,
        std::make_unique<BoolAttributeController>(record.resume(), AsyncNotification(subscriptions), handler),
        component::makeMappableCheckbox(makePatternTag("resume"), sheetEditor.getLocalMappings(),
                                        sheetEditor.getShortcuts()));
    attachPin(*row, "Resume");
    return row;
}

std::unique_ptr<PropertyEditor> SeqProperties::makeStepsProperty(const PatternAttrAccessors& record) const
{
    if (!exists(record))
        return makeAbsentPatternRow("Steps");
    // Takes begin and end besides the step count. The three have the same type, so their order is
    // not checked by the compiler. The row is learnt under "numSteps", which is not its label.
    auto row = std::make_unique<SpinnerProperty>(
        "Steps", 1,
        std::make_unique<SeqStepsSpinnerController>(handler, record.steps(), record.begin(), record.end(),
                                                    subscriptions),
        component::makeMappableSpinner(makePatternTag("numSteps"), sheetEditor.getLocalMappings(),
                                       sheetEditor.getShortcuts()));
    row->getSpinner().setComponentID("pattern Steps");
    attachPin(*row, "Steps");
    return row;
}

namespace
{
// Shared by Begin and End, which differ in label, accessor and tag. The record is passed along for
// its step count, which bounds both.
template <typename Record>
std::unique_ptr<SpinnerProperty>
makeStepIndexRow(const juce::String& label, std::unique_ptr<Accessor<CnAttrInt>> index, const Record& record,
                 const controller::Tag& tag, SequencerSheetEditor& editor)
{
    // A reference to what the accessor yields and not a copy of a number, so the controller is
    // given the live step count. The accessor itself is a temporary that is gone after this line,
    // so the pattern has to be alive while the row is made.
    auto& count = *record.steps()->get();
    auto row = std::make_unique<SpinnerProperty>(
        label, 1,
        std::make_unique<StepSpinnerController>(std::move(index), count,
                                                AsyncNotification(editor.getAttributeSubscriptions()),
                                                editor.getActionHandler()),
        component::makeMappableSpinner(tag, editor.getLocalMappings(), editor.getShortcuts()));
    row->getSpinner().setComponentID("pattern " + label);
    return row;
}
} // namespace

std::unique_ptr<PropertyEditor> SeqProperties::makeBeginProperty(const PatternAttrAccessors& record) const
{
    if (!exists(record))
        return makeAbsentPatternRow("Begin");
    // The accessor to edit and the record it came from are passed separately: the first is the
    // value, the second supplies the limit.
    auto row = makeStepIndexRow("Begin", record.begin(), record, makePatternTag("begin"), sheetEditor);
    attachPin(*row, "Begin");
    return row;
}

std::unique_ptr<PropertyEditor> SeqProperties::makeEndProperty(const PatternAttrAccessors& record) const
{
    if (!exists(record))
        return makeAbsentPatternRow("End");
    auto row = makeStepIndexRow("End", record.end(), record, makePatternTag("end"), sheetEditor);
    attachPin(*row, "End");
    return row;
}

std::unique_ptr<PropertyEditor> SeqProperties::makeMultiplyProperty(const PatternAttrAccessors& record) const
{
    if (!exists(record))
        return makeAbsentPatternRow("Multiply");
    return makePatternSlider<CnAttrInt>("Multiply", record.multiply(), "multiply", lexical::integer(),
                                        "Multiply");
}

std::unique_ptr<PropertyEditor> SeqProperties::makeDivideProperty(const PatternAttrAccessors& record) const
{
    if (!exists(record))
        return makeAbsentPatternRow("Divide");
    return makePatternSlider<CnAttrInt>("Divide", record.divide(), "divide", lexical::integer(), "Divide");
}

std::unique_ptr<PropertyEditor> SeqProperties::makeSpeedProperty(const PatternAttrAccessors& record) const
{
    if (!exists(record))
        return makeAbsentPatternRow("Speed");
    return makePatternSlider<CnAttrDouble>("Speed", record.speed(), "speed", lexical::percent2(), "Speed");
}

std::unique_ptr<PropertyEditor>
SeqProperties::makeSwingAmountProperty(const PatternAttrAccessors& record) const
{
    if (!exists(record))
        return makeAbsentPatternRow("Swing Amount");
    // Shown through normalPercent2, while Speed, which is real as well, uses percent2; the two
    // converters are not interchangeable.
    return makePatternSlider<CnAttrDouble>("Swing Amount", record.swingAmount(), "swingAmount",
                                           lexical::normalPercent2(), "Swing Amount");
}

std::unique_ptr<PropertyEditor> SeqProperties::makeDurationProperty(const PatternAttrAccessors& record) const
{
    if (!exists(record))
        return makeAbsentPatternRow("Duration");
    // An enumeration driven by a slider, with the note length converter turning its values into
    // text.
    return makePatternSlider<AttrEnum>("Duration", record.duration(), "duration", lexical::noteLength(),
                                       "Duration");
}

std::unique_ptr<PropertyEditor> SeqProperties::makeBeginModProperty() const
{
    // The pin category is "+Begin Mod", not the label. +End follows the same pattern, whereas
    // +Direction, +Duration and +Count use their label as category.
    return makeOperatorSlider<CnAttrInt>("+Begin", "beginMod", lexical::integer(), "+Begin Mod");
}

std::unique_ptr<PropertyEditor> SeqProperties::makeEndModProperty() const
{
    return makeOperatorSlider<CnAttrInt>("+End", "endMod", lexical::integer(), "+End Mod");
}

std::unique_ptr<PropertyEditor> SeqProperties::makeDirectionModProperty() const
{
    return makeOperatorSlider<CnAttrInt>("+Direction", "directionMod", lexical::integer(), "+Direction");
}

std::unique_ptr<PropertyEditor> SeqProperties::makeDurationModProperty() const
{
    return makeOperatorSlider<CnAttrInt>("+Duration", "durationMod", lexical::integer(), "+Duration");
}

std::unique_ptr<PropertyEditor> SeqProperties::makeCountModProperty() const
{
    return makeOperatorSlider<CnAttrInt>("+Count", "countMod", lexical::integer(), "+Count");
}

//==============================================================================
SeqProperties::PatternRow& SeqProperties::addPatternRow(PropertiesDisplay::Group& group, PatternRowMaker make,
                                                        int index)
{
    auto row = make();
    // Taken before the move, because the entry needs the row's address after the group has become
    // its owner.
    auto* shown = row.get();
    // A negative index, or one at or past the end, appends. In a group of five rows -1 and 5
    // append, while 2 inserts at that position.
    if (index < 0 || index >= group.getNumProperties())
        group.addProperty(std::move(row));
    else
        group.insertProperty(std::move(row), index);
    // The callers keep the address of this entry, so ownedRows has to be a container whose
    // push_back leaves existing elements where they are. The row pointer in it does not own; the
    // group does.
    ownedRows.push_back({&group, shown, std::move(make)});
    return ownedRows.back();
}

void SeqProperties::rebindRows(const std::vector<PatternRow*>& toRebind)
{
    for (auto* entry : toRebind)
    {
        // The new row is made before the old one is touched. If the maker throws, the group still
        // shows the old row and the entry still points to it.
        auto row = entry->make();
        auto* shown = row.get();
        // The group finds the row to replace by its old address, so the entry may be updated only
        // afterwards. Without that update the next rebind would ask for a row that is no longer in
        // the group.
        entry->group->replaceProperty(entry->row, std::move(row));
        entry->row = shown;
    }
}

// Stands in for a pattern row while no pattern is there. It keeps the label and the place in the
// group, so a later rebind can swap the real row in at the same spot.
std::unique_ptr<PropertyEditor> SeqProperties::makeAbsentPatternRow(const juce::String& label)
{
    return std::make_unique<NullProperty>(label, 1);
}

// For attributes of the operator. The attribute name serves for the lookup and as the tag, while
// the pin category is given separately because it may differ from both.
template <typename T>
std::unique_ptr<HorizontalSliderProperty>
SeqProperties::makeOperatorSlider(const juce::String& label, const juce::String& attribute,
                                  const LexicalConverter<double>* converter, const juce::String& pin) const
{
    auto row = std::make_unique<HorizontalSliderProperty>(
        label, 1,
        std::make_unique<SliderController<T>>(accessors.create<T>(attribute),
                                              AsyncNotification(subscriptions), handler),
        component::makeMappableFlatSlider(converter, makeOperatorTag(attribute),
                                          sheetEditor.getLocalMappings(), sheetEditor.getShortcuts(), -1));
    attachPin(*row, pin);
    return row;
}

// For attributes of a pattern. The accessor comes ready-made from the pattern's record instead of
// being looked up by name, so the tag name has to be passed on its own.
template <typename T>
std::unique_ptr<HorizontalSliderProperty>
SeqProperties::makePatternSlider(const juce::String& label, std::unique_ptr<Accessor<T>> accessor,
                                 const juce::String& tagName, const LexicalConverter<double>* converter,
                                 const juce::String& pin) const
{
    auto row = std::make_unique<HorizontalSliderProperty>(
        label, 1,
        std::make_unique<SliderController<T>>(std::shared_ptr<Accessor<T>>(std::move(accessor)),
                                              AsyncNotification(subscriptions), handler),
        component::makeMappableFlatSlider(converter, makePatternTag(tagName), sheetEditor.getLocalMappings(),
                                          sheetEditor.getShortcuts(), -1));
    attachPin(*row, pin);
    return row;
}

// Explicit instantiations, so that other translation units can link to templates whose bodies are
// in this one. makePatternSlider() has one for CnAttrInt alone; using it elsewhere with another
// kind needs a further line here.
template std::unique_ptr<HorizontalSliderProperty>
SeqProperties::makeOperatorSlider<CnAttrInt>(const juce::String&, const juce::String&,
                                             const LexicalConverter<double>*, const juce::String&) const;
template std::unique_ptr<HorizontalSliderProperty>
SeqProperties::makeOperatorSlider<CnAttrDouble>(const juce::String&, const juce::String&,
                                                const LexicalConverter<double>*, const juce::String&) const;
template std::unique_ptr<HorizontalSliderProperty>
SeqProperties::makeOperatorSlider<AttrEnum>(const juce::String&, const juce::String&,
                                            const LexicalConverter<double>*, const juce::String&) const;
template std::unique_ptr<HorizontalSliderProperty>
SeqProperties::makePatternSlider<CnAttrInt>(const juce::String&, std::unique_ptr<Accessor<CnAttrInt>>,
                                            const juce::String&, const LexicalConverter<double>*,
                                            const juce::String&) const;

std::unique_ptr<PropertyEditor> SeqProperties::makePin(const juce::String& label,
                                                       const juce::String& category) const
{
    return makePinProperty(handler, patch, operatorId, label, category);
}

// Puts the toggle on an existing row, whereas makePin() makes a row that is nothing but the pin.
// Both address a category of the same operator in the patch.
void SeqProperties::attachPin(PropertyEditor& row, const juce::String& category) const
{
    sequencerrows::attachPinToggle(row, handler, patch, operatorId, category);
}

// Used for rows over the operator's own attributes. The pattern rows use makePatternTag(), so
// "begin" of a pattern and "beginMod" of the operator are targets of different kinds.
controller::Tag SeqProperties::makeOperatorTag(const juce::String& attribute) const
{
    return controller::makeAttributeSinkTag(sequencerrows::ownerIdOf(operatorId), attribute);
}

// The tag is built from the operator and the name, with no pattern index, so a rebuilt row gets
// the same tag whichever pattern is selected.
controller::Tag SeqProperties::makePatternTag(const juce::String& tagName) const
{
    return module::makePatternAttributeTag(sequencerrows::ownerIdOf(operatorId), tagName);
}
