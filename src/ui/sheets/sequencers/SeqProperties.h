#pragma once

#include "foundation/notification/Broadcaster.h"
#include "mappings/base/Tag.h"
#include "patterns/PatternAccessors.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/properties/TextProperty.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class ActionHandler;
class AttributeSubscriptions;
class BoolProperty;
class ControllerMappings;
class HorizontalSliderProperty;
class Patch;
class Patterns;
class SequencerSheetEditor;
class StepSequencerOperator;

namespace arrange
{
class Lanes;
}

namespace pattern
{
class Playlist;
}

/**
    The sheet every step sequencer kind (mono, poly, grid, aux) shares: the
    general rows, "Timeline" and "Play" with their "Show" switches, the
    sequencer's colour, "Pattern" with its menu of thumbnails, "Transport",
    "Transport Modulation", "Rows" and the three aux groups. Each kind adds its
    own rows through addSequencerRows().

    Many rows edit the pattern open for editing (the Patterns' selected index)
    rather than the operator. The sheet listens to the operator's Patterns for
    its whole life and, on every broadcast, builds those rows again in their
    places, bound to the pattern then selected; choosing a pattern in the menu
    selects it and broadcasts, so the sheet follows like every other view.
    While the selected index names no pattern, those rows show only their
    label and edit nothing.

    Every edit is one undoable action through the editor's action handler.
    The sheet must not outlive its operator. Message thread.
*/
class SeqProperties : public ModuleProperties,
                      private Broadcaster::Listener,
                      private mivo::PushButton::Listener
{
public:
    /** Registers with the operator's Patterns; the operator must be a step sequencer. */
    SeqProperties(Operator& op, PropertiesDisplay& display, SequencerSheetEditor& editor,
                  const juce::String& helpText);
    ~SeqProperties() override;

    void showProperties() override;

    /** "Show" of "Timeline": whether the lanes hold the sequencer's lane; each click adds or removes it. */
    std::unique_ptr<BoolProperty> makeTimelineProperty(arrange::Lanes& lanes, ActionHandler& handler) const;

    /**
        "Show" of "Play": whether the playlist has the sequencer's column. Turning
        it off removes the column and the mappings of its cells in one step.
    */
    std::unique_ptr<BoolProperty> makePlayProperty(pattern::Playlist& playlist, ActionHandler& handler,
                                                   ControllerMappings& mappings) const;

    /** A text row over a pattern's text attribute; each committed text is one step, quick ones meld. */
    std::unique_ptr<TextProperty> createPatternTextProp(const juce::String& label,
                                                        std::shared_ptr<Accessor<AttrString>> accessor,
                                                        TextProperty::Mode mode) const;

    // The timing rows over the given pattern, each a mapping target under the
    // pattern-attribute tag of its table name and with its pins' eye.
    std::unique_ptr<PropertyEditor> makeResumeProperty(const PatternAttrAccessors& pattern) const;
    std::unique_ptr<PropertyEditor> makeStepsProperty(const PatternAttrAccessors& pattern) const;
    std::unique_ptr<PropertyEditor> makeBeginProperty(const PatternAttrAccessors& pattern) const;
    std::unique_ptr<PropertyEditor> makeEndProperty(const PatternAttrAccessors& pattern) const;
    std::unique_ptr<PropertyEditor> makeMultiplyProperty(const PatternAttrAccessors& pattern) const;
    std::unique_ptr<PropertyEditor> makeDivideProperty(const PatternAttrAccessors& pattern) const;
    std::unique_ptr<PropertyEditor> makeSpeedProperty(const PatternAttrAccessors& pattern) const;
    std::unique_ptr<PropertyEditor> makeSwingAmountProperty(const PatternAttrAccessors& pattern) const;
    std::unique_ptr<PropertyEditor> makeDurationProperty(const PatternAttrAccessors& pattern) const;

    // The modulation offsets of the operator itself.
    std::unique_ptr<PropertyEditor> makeBeginModProperty() const;
    std::unique_ptr<PropertyEditor> makeEndModProperty() const;
    std::unique_ptr<PropertyEditor> makeDirectionModProperty() const;
    std::unique_ptr<PropertyEditor> makeDurationModProperty() const;
    std::unique_ptr<PropertyEditor> makeCountModProperty() const;

    /**
        The menu of the "Pattern" header button: one thumbnail item per pattern
        in ascending index, id index + 1, the selected one marked.
    */
    juce::PopupMenu makePatternMenu() const;

    /** What the menu's result does: 0 nothing; r selects pattern r - 1 (not undoable) and broadcasts. */
    void patternMenuItemChosen(int result);

    Patterns& getPatterns() const noexcept { return patterns; }
    StepSequencerOperator& getSequencer() const noexcept { return sequencer; }

protected:
    /** Adds the kind's own rows; called once, from showProperties(). Kinds call their base's first. */
    virtual void addSequencerRows() = 0;

    /** Builds the kind's own rows over the selected pattern again, in their places. */
    virtual void refreshScaleRows() = 0;

    /** A maker of one row bound to the selected pattern. */
    using PatternRowMaker = std::function<std::unique_ptr<PropertyEditor>()>;

    /**
        A row bound to the selected pattern: built now into the group (at the
        index, or appended for -1) and rebuilt in its place by rebindRows().
    */
    struct PatternRow
    {
        PropertiesDisplay::Group* group = nullptr;
        PropertyEditor* row = nullptr;
        PatternRowMaker make;
    };

    /** The sheet keeps the row's record for its life. */
    PatternRow& addPatternRow(PropertiesDisplay::Group& group, PatternRowMaker make, int index = -1);

    /** Builds each row again in its place, in the order given. */
    static void rebindRows(const std::vector<PatternRow*>& rows);

    /** A row that stands for a pattern row while no pattern is selected: its label and nothing to edit. */
    static std::unique_ptr<PropertyEditor> makeAbsentPatternRow(const juce::String& label);

    /** Whether the selected index names a pattern of the kind P. */
    template <typename P>
    bool exists(const PatternAttrAccessorsOf<P>& pattern) const
    {
        return dynamic_cast<P*>(findPattern(pattern.patch, pattern.operatorId, pattern.index)) != nullptr;
    }

    template <typename Record>
    Record selectedPattern() const
    {
        Record record;
        record.patch = &patch;
        record.operatorId = operatorId;
        record.index = patterns.getSelectedIndex();
        return record;
    }

    /** A mappable slider over an operator attribute (CnAttrInt, CnAttrDouble or AttrEnum) with its eye. */
    template <typename T>
    std::unique_ptr<HorizontalSliderProperty>
    makeOperatorSlider(const juce::String& label, const juce::String& attribute,
                       const LexicalConverter<double>* converter, const juce::String& pin) const;

    /** A mappable slider over a pattern attribute, tagged with the pattern tag name, with its eye. */
    template <typename T>
    std::unique_ptr<HorizontalSliderProperty>
    makePatternSlider(const juce::String& label, std::unique_ptr<Accessor<T>> accessor,
                      const juce::String& tagName, const LexicalConverter<double>* converter,
                      const juce::String& pin) const;

    /** A row of its own for the eye of a pin category that has no value. */
    std::unique_ptr<PropertyEditor> makePin(const juce::String& label, const juce::String& category) const;

    /** Hangs the eye of the category at the right end of the row's label. */
    void attachPin(PropertyEditor& row, const juce::String& category) const;

    controller::Tag makeOperatorTag(const juce::String& attribute) const;
    controller::Tag makePatternTag(const juce::String& tagName) const;

    SequencerSheetEditor& sheetEditor;
    StepSequencerOperator& sequencer;
    Patterns& patterns;
    Patch& patch;
    ActionHandler& handler;
    AttributeSubscriptions& subscriptions;
    const int operatorId;
    const OperatorAttributeAccessorFactory accessors;
    const juce::String helpText;

    PropertiesDisplay::Group* transport = nullptr;
    PropertiesDisplay::Group* transportModulation = nullptr;
    PropertiesDisplay::Group* rows = nullptr;
    PropertiesDisplay::Group* patternGroup = nullptr;

private:
    void broadcasterChanged(Broadcaster&) override;
    void pushButtonClicked(mivo::PushButton* button) override;

    static bool hasTransportPatternRow(const juce::String& label);
    std::unique_ptr<PropertyEditor> makeTransportPatternRow(const juce::String& label) const;

    /** Expires with the sheet, so that a menu closing later does not reach it. */
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    std::deque<PatternRow> ownedRows;
    /** The pattern rows of "Pattern" and "Transport" in the order they are rebuilt. */
    std::vector<PatternRow*> patternRows;
};

/**
    The sheets of the four step sequencer kinds, made for the operator of that
    kind with its type's help text; showProperties() is left to the caller.
    An editor that is not a SequencerSheetEditor, or an operator of another
    kind, gets the basic sheet.
*/
std::unique_ptr<ModuleProperties> makeMonoNoteProperties(Operator& op, PropertiesDisplay& display,
                                                         ModuleSheetEditor& editor);
std::unique_ptr<ModuleProperties> makePolyNoteProperties(Operator& op, PropertiesDisplay& display,
                                                         ModuleSheetEditor& editor);
std::unique_ptr<ModuleProperties> makeGridSeqProperties(Operator& op, PropertiesDisplay& display,
                                                        ModuleSheetEditor& editor);
std::unique_ptr<ModuleProperties> makeAuxSeqProperties(Operator& op, PropertiesDisplay& display,
                                                       ModuleSheetEditor& editor);
