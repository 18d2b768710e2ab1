#pragma once

#include "core/document/DocumentState.h"
#include "core/parameters/ParameterManager.h"
#include "foundation/undo/UndoHistory.h"

#include <atomic>
#include <map>
#include <vector>

class AsyncCallback;

/**
    The processor core's host parameters (see ParameterManager).

    Every applied change goes to the core (Core::parameterChanged, which turns
    it into the engine's host-parameter event), sets the document's modified
    flag when it is clear and raises the change broadcaster, whose listeners
    then run on the message thread. The values themselves are not saved here:
    the document reads and writes them through the DocumentState::Parameters
    face of this class.

    Built and configured on the message thread; the core owns it.
*/
class ParameterManagerImpl : public ParameterManager, public DocumentState::Parameters
{
public:
    /** What the manager needs of the processor core. */
    class Core
    {
    public:
        virtual ~Core() = default;

        /** An applied value, mapped onto the parameter's target range. Called
            on the thread that set the value, the audio thread included: must
            not allocate or lock.
        */
        virtual void parameterChanged(int index, int samplePosition, float value) = 0;

        /** The text of a value, for parameters whose text kind is providedText. */
        virtual juce::String getParameterTextForValue(int index, float value) const = 0;

        /** The text of an integer, for enum displays and the integerText kind. */
        virtual juce::String getParameterTextForInteger(int index, int value) const = 0;
    };

    /** None of the references is owned; all must outlive the manager. */
    ParameterManagerImpl(AsyncCallback& changeBroadcaster, Core& core, UndoHistory::ModifiedFlag& modified);
    ~ParameterManagerImpl() override;

    // ParameterConfiguration
    void linkGroup(int group) override;
    void unlinkGroup(int group) override;
    void setTargetRangeAndApply(int index, int curve, float min, float max) override;

    // ParameterManager
    void setCount(int count) override;
    int getCount() const override;
    void setName(int index, const juce::String& base, int number) override;
    void setSecondName(int index, const juce::String& name) override;
    void setTargetRange(int index, int curve, float min, float max) override;
    void setDisplay(int index, int curve, float min, float max, int decimals,
                    const juce::String& units) override;
    void setTextKind(int index, int kind) override;
    bool hasParameter(int index) const override;
    int getRestorePass(int index) const override;
    void setRestorePass(int index, int pass) override;
    void setTrimCharacters(int index, const juce::String& characters) override;
    void addGroup(bool sync, const std::vector<int>& members) override;
    juce::String getName(int index) const override;
    juce::String getSecondName(int index) const override;
    juce::String getText(int index) const override;
    int getNumSteps(int index) const override;
    float getValue(int index) const override;
    float getDefaultValue(int index) const override;
    int findByKey(const ParameterKey& key) const override;
    ParameterKey getKey(int index) const override;
    float getDisplayMin(int index) const override;
    float getDisplayMax(int index) const override;
    float getDefaultDisplayValue(int index) const override;
    juce::String getUnits(int index) const override;
    juce::String getCurveName(int index) const override;
    float getDisplayValue(int index) const override;
    void setDisplayValue(int offset, int index, float plainValue) override;
    void setDefaultValue(int index, float value) override;
    void setDefaultStep(int index, int step) override;
    bool isAtDefault(int index) const override;
    float textToValue(int index, const juce::String& text) const override;
    void setKey(int index, const ParameterKey& key) override;
    bool listNames() override;
    void setValue(int offset, int index, float value) override;
    juce::String getTextForValue(int index, float value) const override;

    // DocumentState::Parameters
    int getNumParameters() const override { return getCount(); }
    juce::String getParameterName(int index) const override { return getName(index); }

    /** The name of a curve code; empty for codes outside 0 to 6. */
    static juce::String getCurveNameForCode(int curve);

private:
    struct Slot
    {
        juce::String name, secondName;
        std::atomic<bool> linked{false};
        int group = 0;
        int restorePass = 0;
        std::atomic<bool> hasValue{false};
        std::atomic<float> value{0.0f};
        int targetCurve = nullCurve;
        float targetMin = 0.0f, targetMax = 1.0f;
        int textKind = formattedText;
        juce::String units;
        int displayCurve = nullCurve;
        float displayMin = 0.0f, displayMax = 1.0f;
        int decimals = 2;
        float defaultValue = 0.0f;
        juce::String trimCharacters;
    };

    struct Group
    {
        bool sync = false;
        std::vector<int> members;
    };

    /** Null outside the slots. */
    Slot* find(int index) noexcept;
    /** A fresh slot outside the slots. */
    const Slot& read(int index) const noexcept;
    void apply(int index, int offset);
    void passToGroup(int group, int offset, float value);
    float toDisplay(const Slot& slot, float value) const;

    static const Slot freshSlot;

    AsyncCallback& changeBroadcaster;
    Core& core;
    UndoHistory::ModifiedFlag& modified;
    std::vector<Slot> slots;
    std::vector<Group> groups;
    std::map<ParameterKey, int> keys;

    JUCE_DECLARE_NON_COPYABLE(ParameterManagerImpl)
};
