/*
 * In-memory controllers that stand behind property rows in tests. A row reads and writes them
 * through its Controller interface, while a test sets their public fields beforehand and reads the
 * recorded calls afterwards. Setting gone makes certain calls throw std::bad_cast, to play a
 * target that has been lost. Calls are kept in the model itself and, where a log is set, also in a
 * vector the test owns, which can still be read once the model is destroyed.
 */
#pragma once

#include "widgets/properties/BoolProperty.h"
#include "widgets/properties/ColourSwatchProperty.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/HorizontalSliderProperty.h"
#include "widgets/properties/SpinnerProperty.h"
#include "widgets/properties/TextProperty.h"

#include <stdexcept>
#include <vector>

namespace rowfakes
{

/** A text model that may refuse or normalise what it is given, and may have lost its target. */
struct TextModel : TextProperty::Controller
{
    explicit TextModel(juce::String initial = {}) : value(std::move(initial)) {}

    void setValue(const juce::String& text) override
    {
        if (gone)
            throw std::bad_cast();
        // Recorded before refuse is looked at, so a refused text still appears in sets. With
        // refuse off, " a " is recorded with its spaces but stored as "a"; with it on, getValue
        // goes on returning the old text.
        sets.push_back(text);
        if (log != nullptr)
            log->push_back(text);
        if (!refuse)
            value = text.trim();
    }
    juce::String getValue() const override
    {
        if (gone)
            throw std::bad_cast();
        return value;
    }

    juce::String value;
    bool refuse = false;
    bool gone = false;
    std::vector<juce::String> sets;
    /** Outlives the row, for what happens while the row goes. */
    std::vector<juce::String>* log = nullptr;
};

struct SpinnerModel : SpinnerProperty::Controller
{
    void setValue(double v) override
    {
        if (gone)
            throw std::bad_cast();
        // Comes after the gone check, so a write that throws leaves no trace in sets, log or
        // value.
        sets.push_back(v);
        if (log != nullptr)
            log->push_back(v);
        value = v;
    }
    // Ignores gone: the number can still be read while writes fail.
    double getValue() override { return value; }
    double getMinimum() override { return minimum; }
    double getMaximum() override { return maximum; }
    double getInterval() override { return interval; }
    double getStep() override { return step; }
    juce::String getSuffix() override { return suffix; }

    double value = 3, minimum = 0, maximum = 10, interval = 1, step = 1;
    juce::String suffix;
    bool gone = false;
    std::vector<double> sets;
    std::vector<double>* log = nullptr;
};

struct ChoiceModel : DropDownProperty::Controller
{
    std::vector<DropDown::Item> getItems() override
    {
        ++itemRequests;
        return items;
    }
    int getSelectedItem() const override { return selected; }
    void setSelectedItem(int id) override
    {
        chosen.push_back(id);
        selected = id;
    }
    bool isEnabled() override { return enabled; }
    bool isInvalid() override { return invalid; }

    std::vector<DropDown::Item> items{DropDown::Item::separator(), DropDown::Item::item(4, "Four"),
                                      DropDown::Item::item(7, "Seven")};
    // An item id, not a position: 7 is the third entry, after the separator and id 4.
    int selected = 7;
    bool enabled = true, invalid = false;
    int itemRequests = 0;
    std::vector<int> chosen;
};

struct SwitchModel : BoolProperty::Controller
{
    void setValue(bool b) override
    {
        sets.push_back(b);
        value = b;
    }
    bool getValue() override { return value; }

    bool value = true;
    std::vector<bool> sets;
};

/** Records the slider gesture calls in order, as "begin 3", "set 4", "end 4". */
struct SliderModel : HorizontalSliderProperty::Controller
{
    void beginChange(double v) override { calls.push_back("begin " + juce::String(v)); }
    // The one step of a gesture that throws when gone; begin and end are still recorded, so calls
    // may show them with no set between.
    void setValue(double v) override
    {
        if (gone)
            throw std::bad_cast();
        calls.push_back("set " + juce::String(v));
        value = v;
    }
    void endChange(double v) override { calls.push_back("end " + juce::String(v)); }
    double getValue() override { return value; }
    // Differs from the starting value 5.0, so a return to the default is visible as a change.
    double getDefaultValue() override { return 2.0; }
    double getMinimum() override { return 0.0; }
    double getMaximum() override { return 10.0; }
    double getInterval() override { return 1.0; }
    bool isValueEditable() override { return editable; }

    double value = 5.0;
    bool editable = true;
    bool gone = false;
    std::vector<juce::String> calls;
};

struct ColourModel : ColourSwatchProperty::Controller
{
    bool hasAlpha() override { return alpha; }
    void beginColourChange() override { record("begin"); }
    void setColour(juce::Colour c) override
    {
        // Alpha is included, so the starting colour would be recorded as "set FF336699".
        record("set " + c.toDisplayString(true));
        colour = c;
    }
    void endColourChange() override
    {
        // Throws before recording, so a lost target leaves a begin without its end in both calls
        // and log.
        if (gone)
            throw std::bad_cast();
        record("end");
    }
    juce::Colour getColour() const override { return colour; }

    void record(const juce::String& call)
    {
        calls.push_back(call);
        if (log != nullptr)
            log->push_back(call);
    }

    juce::Colour colour{0xff336699};
    bool alpha = true;
    bool gone = false;
    std::vector<juce::String> calls;
    std::vector<juce::String>* log = nullptr;
};

} // namespace rowfakes
