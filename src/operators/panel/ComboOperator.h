#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/text/LexicalConverter.h"
#include "mappings/modules/ModuleSinkProvider.h"
#include "operators/panel/UiValueOperator.h"
#include "values/attributes/CallbackNotifier.h"

#include <memory>
#include <vector>

class AsyncBroadcaster;
class AttrInt;
class AttrString;

namespace controller
{
class Range;
}

/**
    "dropdown" (198): the index of one option out of a list the user writes as
    text in "optionsSource" (commas separate options; a double-quoted stretch
    may hold commas). "write" stores an index (not checked against the
    options) without sending; "read", a panel or mapping change and the setup
    send (with "setupEvent" on) send the stored index as an integer. The index
    is a mapping target (attribute "value") over the range 0 to the number of
    options - 1.

    The option list is rebuilt on the message thread; the audio thread reads
    only "value" and the range.
*/
class ComboOperator final : public UiValueOperator, public CallbackNotifier::Listener
{
public:
    static constexpr operators::TypeId typeId = 198;

    /** The option texts; as a converter, the text of an index (empty outside the list). Message thread. */
    class Options : public Broadcaster, public LexicalConverter<double>
    {
    public:
        int size() const noexcept { return static_cast<int>(options.size()); }
        /** A copy of the option; the empty text for an index outside the list. */
        juce::String at(int index) const;
        /** The option at the value truncated to an integer; the empty text outside the list. */
        juce::String toText(double value) const override;
        void setOptions(std::vector<juce::String> newOptions);

    private:
        std::vector<juce::String> options;
    };

    ComboOperator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
                  AsyncBroadcaster* refresh);
    ~ComboOperator() override;

    /** Stores the index, notifying only on a change. */
    void setValue(int index);

    AttrInt& getValue() const noexcept { return *value; }
    AttrString& getOptionsSource() const noexcept { return *optionsSource; }
    const Options& getOptions() const noexcept { return options; }
    /** 0 to the number of options - 1, interval 1; not saved. */
    controller::Range& getRange() const noexcept { return *range; }

    /** Splits an options text: commas outside double quotes separate; quotes dropped, blanks trimmed,
        empty options skipped; no option at all gives the single option "--". */
    static std::vector<juce::String> parseOptions(const juce::String& text);

    int accept(OperatorVisitor& visitor) override;
    controller::SinkProvider* getSinkProvider() override { return &provider; }
    bool doReceive(int inlet, const vm::Object* received, dataflow::CallState& state) override;
    bool sendValue(SendReason reason, dataflow::CallState& state) override;
    void attributeChanged(Attribute& changed) override;

private:
    AttrInt* value = nullptr;
    AttrString* optionsSource = nullptr;
    std::unique_ptr<controller::Range> range;
    Options options;
    module::ModuleSinkProvider provider{*this};
};
