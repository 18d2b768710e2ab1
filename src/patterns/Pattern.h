#pragma once

#include "values/attributes/AttrEnum.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/AttributeWriter.h"
#include "values/attributes/CallbackNotifier.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/RangeSource.h"
#include "values/attributes/RtStringAttr.h"
#include "values/attributes/ViewTransform.h"
#include "values/grids/GridAttr.h"
#include "values/grids/RowAttr.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class AsyncBroadcaster;

/** Adds the notifier that raises a pattern's change broadcaster (which may be null). */
void attachAsyncNotifier(Attribute& attribute, AsyncBroadcaster* changes);

/**
    The ranges a step sequencer gives its patterns' rows; owned by the
    sequencer, which outlives its patterns. The pitch kinds need velocity,
    octave and gate, the mono kind pitch too, the grid kind velocity and gate;
    a kind never reads a range it does not need.
*/
struct PatternRanges
{
    const controller::RangeSource* trigger = nullptr;
    const controller::RangeSource* multiply = nullptr;
    const controller::RangeSource* divide = nullptr;
    const controller::RangeSource* count = nullptr;
    const controller::RangeSource* speed = nullptr;
    const controller::RangeSource* probability = nullptr;
    const controller::RangeSource* aux[3] = {nullptr, nullptr, nullptr};
    const controller::RangeSource* velocity = nullptr;
    const controller::RangeSource* octave = nullptr;
    const controller::RangeSource* gate = nullptr;
    const controller::RangeSource* pitch = nullptr;
};

/**
    One numbered pattern of a step sequencer: its length, play settings and
    per-step rows, as named persistent attributes.

    The typed handles (name(), steps(), multiplyRow(), ...) reach each
    attribute directly; the name table serves persistence, which writes the
    attributes in code-point order of their names, each as a child whose tag is
    the name with its first letter upper-cased ("multiplyRow" as
    "MultiplyRow"). Rows keep 1024 steps whatever "steps" says, but only the
    first "steps" values are written.

    Everything else names a pattern by (sequencer operator id, index); the
    container makes patterns through its kind's factory and owns them. The
    message thread builds, saves, loads and measures patterns; the audio thread
    reads and writes the attributes of the patterns in its snapshot through the
    attributes' own atomics and spin locks.

    "name", "desc", "colour" and "striping" notify synchronously; every other
    attribute raises the sequencer's change broadcaster. A change of "steps"
    pulls "begin" and "end" below the new count.
*/
class Pattern
{
public:
    /** The four kinds, as written in "Type" and carried with a state text. */
    static constexpr const char* monoKind = "MonoStep";
    static constexpr const char* polyKind = "PolyStep";
    static constexpr const char* gridKind = "GridStep";
    static constexpr const char* auxKind = "AuxStep";

    virtual ~Pattern();

    int getIndex() const noexcept { return index; }
    int getOperatorId() const noexcept { return operatorId; }
    juce::String getTypeName() const { return typeName; }

    // Handles of the common attributes; never null.
    AttrString* name() noexcept { return nameAttr; }
    const AttrString* name() const noexcept { return nameAttr; }
    AttrString* desc() noexcept { return descAttr; }
    const AttrString* desc() const noexcept { return descAttr; }
    ColourProperty* colour() noexcept { return colourAttr; }
    const ColourProperty* colour() const noexcept { return colourAttr; }
    CnAttrInt* striping() noexcept { return stripingAttr; }
    const CnAttrInt* striping() const noexcept { return stripingAttr; }
    AttrEnum* quantize() noexcept { return quantizeAttr; }
    const AttrEnum* quantize() const noexcept { return quantizeAttr; }
    CnAttrInt* steps() noexcept { return stepsAttr; }
    const CnAttrInt* steps() const noexcept { return stepsAttr; }
    CnAttrInt* begin() noexcept { return beginAttr; }
    const CnAttrInt* begin() const noexcept { return beginAttr; }
    CnAttrInt* end() noexcept { return endAttr; }
    const CnAttrInt* end() const noexcept { return endAttr; }
    AttrEnum* direction() noexcept { return directionAttr; }
    const AttrEnum* direction() const noexcept { return directionAttr; }
    AttrEnum* control() noexcept { return controlAttr; }
    const AttrEnum* control() const noexcept { return controlAttr; }
    AttrBool* resume() noexcept { return resumeAttr; }
    const AttrBool* resume() const noexcept { return resumeAttr; }
    AttrEnum* duration() noexcept { return durationAttr; }
    const AttrEnum* duration() const noexcept { return durationAttr; }
    CnAttrInt* multiply() noexcept { return multiplyAttr; }
    const CnAttrInt* multiply() const noexcept { return multiplyAttr; }
    CnAttrInt* divide() noexcept { return divideAttr; }
    const CnAttrInt* divide() const noexcept { return divideAttr; }
    CnAttrDouble* speed() noexcept { return speedAttr; }
    const CnAttrDouble* speed() const noexcept { return speedAttr; }
    AttrEnum* swingBase() noexcept { return swingBaseAttr; }
    const AttrEnum* swingBase() const noexcept { return swingBaseAttr; }
    CnAttrDouble* swingAmount() noexcept { return swingAmountAttr; }
    const CnAttrDouble* swingAmount() const noexcept { return swingAmountAttr; }
    RowAttr* multiplyRow() noexcept { return multiplyRowAttr; }
    const RowAttr* multiplyRow() const noexcept { return multiplyRowAttr; }
    RowAttr* divideRow() noexcept { return divideRowAttr; }
    const RowAttr* divideRow() const noexcept { return divideRowAttr; }
    RowAttr* countRow() noexcept { return countRowAttr; }
    const RowAttr* countRow() const noexcept { return countRowAttr; }
    RowAttr* speedRow() noexcept { return speedRowAttr; }
    const RowAttr* speedRow() const noexcept { return speedRowAttr; }
    /** Aux rows 0 .. 2, unchecked. */
    RowAttr* auxRow(int i) noexcept { return auxRowAttrs[i]; }
    const RowAttr* auxRow(int i) const noexcept { return auxRowAttrs[i]; }
    RowAttr* auxTriggerRow(int i) noexcept { return auxTriggerRowAttrs[i]; }
    const RowAttr* auxTriggerRow(int i) const noexcept { return auxTriggerRowAttrs[i]; }
    ui::ViewTransform* horizontalView() noexcept { return horizontalViewAttr; }
    const ui::ViewTransform* horizontalView() const noexcept { return horizontalViewAttr; }

    /** The attribute persisted under the exact name; null when none. */
    PersistableAttribute* findAttribute(const juce::String& persistedName) const;

    /**
        The (first, last) step pairs one pass walks, each inclusively, upward
        when first <= last: "begin" and "end" clamped into the steps, wrapping
        past the last step when "end" < "begin", shaped by "direction". An
        unknown direction gives none. Message thread (allocates).
    */
    std::vector<std::pair<int, int>> playRanges() const;

    /** The ticks of one pass (multiply, divide and count rows applied, each step at least one tick). */
    int lengthInTicks() const;

    /** One child per attribute in name order, then the attribute "Type". */
    void writeAttributes(juce::XmlElement& target) const;

    /**
        Reads the children named after the attributes (ignoring case); missing
        ones keep their values. False at once for a "Type" other than this
        kind's (nothing changed) or an attribute that refuses its child (those
        read before it keep their new values). The element's own tag is not
        looked at.
    */
    bool readAttributes(const juce::XmlElement& source);

    /** The standard Base64 of a UTF-8 XML document whose root "State" holds writeAttributes(). */
    juce::String toStateText() const;

    /** The palette index of a new pattern's colour: (operatorId × 431 + index × 23 + 383) mod 42, in 64 bits. */
    static int defaultColourIndex(int operatorId, int index) noexcept;

protected:
    /** The common attributes; the broadcaster and the ranges must outlive the pattern. */
    Pattern(int operatorId, int index, AsyncBroadcaster* changes, const PatternRanges& ranges);

    /** Registers an attribute under its persisted name with an asynchronous notifier; returns it. */
    template <typename A>
    A* addAsync(const juce::String& persistedName, std::unique_ptr<A> attribute);

    /** Registers a row, saved through its first "steps" values. */
    RowAttr* addRow(const juce::String& persistedName, int kind, const controller::RangeSource* range,
                    double defaultValue);

    /** Registers a grid, saved through its first "steps" values. */
    GridAttr* addGrid(const juce::String& persistedName, int numRows, const controller::RangeSource* range);

    /** Called once by the kind's constructor. */
    void setTypeName(const juce::String& kind) { typeName = kind; }

    AsyncBroadcaster* getChangeBroadcaster() const noexcept { return changes; }

private:
    class StepClamp : public CallbackNotifier::Listener
    {
    public:
        explicit StepClamp(Pattern& p) : pattern(p) {}
        void attributeChanged(Attribute& changed) override;

    private:
        Pattern& pattern;
    };

    struct Entry
    {
        std::unique_ptr<PersistableAttribute> attribute;
        std::unique_ptr<AttributeWriter> writer;
    };

    /** Enters the attribute once: a name already present destroys the newcomer and returns null. */
    PersistableAttribute* enter(const juce::String& persistedName, std::unique_ptr<PersistableAttribute> attribute,
                                std::unique_ptr<AttributeWriter> writer);

    template <typename A>
    A* addSync(const juce::String& persistedName, std::unique_ptr<A> attribute);

    juce::String typeName;
    const int operatorId;
    const int index;
    AsyncBroadcaster* const changes;
    std::map<juce::String, Entry> attributes;

    AttrString* nameAttr = nullptr;
    AttrString* descAttr = nullptr;
    ColourProperty* colourAttr = nullptr;
    CnAttrInt* stripingAttr = nullptr;
    AttrEnum* quantizeAttr = nullptr;
    CnAttrInt* stepsAttr = nullptr;
    CnAttrInt* beginAttr = nullptr;
    CnAttrInt* endAttr = nullptr;
    AttrEnum* directionAttr = nullptr;
    AttrEnum* controlAttr = nullptr;
    AttrBool* resumeAttr = nullptr;
    AttrEnum* durationAttr = nullptr;
    CnAttrInt* multiplyAttr = nullptr;
    CnAttrInt* divideAttr = nullptr;
    CnAttrDouble* speedAttr = nullptr;
    AttrEnum* swingBaseAttr = nullptr;
    CnAttrDouble* swingAmountAttr = nullptr;
    RowAttr* multiplyRowAttr = nullptr;
    RowAttr* divideRowAttr = nullptr;
    RowAttr* countRowAttr = nullptr;
    RowAttr* speedRowAttr = nullptr;
    RowAttr* auxRowAttrs[3] = {nullptr, nullptr, nullptr};
    RowAttr* auxTriggerRowAttrs[3] = {nullptr, nullptr, nullptr};
    ui::ViewTransform* horizontalViewAttr = nullptr;
    std::unique_ptr<StepClamp> stepClamp;

    JUCE_DECLARE_NON_COPYABLE(Pattern)
};

/**
    The root element of a state text (see Pattern::toStateText()), owned by the
    caller; null for text that is not strict standard Base64, longer than
    maxStateTextLength, not UTF-8 or not a well-formed XML document.
*/
std::unique_ptr<juce::XmlElement> patternStateFromBase64(const juce::String& text);

/** The longest state text read back: far above what the largest pattern writes. */
constexpr int maxStateTextLength = 4 * 1024 * 1024;

//==============================================================================
template <typename A>
A* Pattern::addAsync(const juce::String& persistedName, std::unique_ptr<A> attribute)
{
    auto* typed = attribute.get();
    attachAsyncNotifier(*typed, changes);
    return enter(persistedName, std::move(attribute), nullptr) != nullptr ? typed : nullptr;
}
