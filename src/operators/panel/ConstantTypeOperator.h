#pragma once

#include "operators/panel/LiteralQueue.h"
#include "operators/panel/UiValueOperator.h"
#include "values/attributes/CallbackNotifier.h"

#include <cstdint>

class AttrString;

/**
    "data" (207): one constant value written as a value literal in "value"
    (23, 2.5, true, "text", [2, 3, 5], {1: "a"}, ("noteon", 60) ...). It sends
    the value on "read", at the setup send (with "setupEvent" on) and after
    every edit of the text.

    The text is parsed on the message thread as soon as it changes; a parse
    error, a placeholder or a mixed-type array leaves the operator without a
    value and marks the error. The parsed tree travels to the audio thread,
    which builds the value on the value heap and keeps it pinned; edits between
    two ticks build only the newest.
*/
class ConstantTypeOperator final : public UiValueOperator, public CallbackNotifier::Listener
{
public:
    static constexpr operators::TypeId typeId = 207;
    static constexpr const char* placeholdersRefused =
        "placeholders are not allowed in constant data modules, only in template modules.";
    static constexpr const char* noValue = "data has no value";

    ConstantTypeOperator(int id, int serial, operators::TypeId type, Operator* parent,
                         const CommonOpObjs& common);

    AttrString& getValueText() const noexcept { return *text; }

    /** Message thread: parses a changed "value". */
    void attributeChanged(Attribute& changed) override;

    int accept(OperatorVisitor& visitor) override;
    bool doReceive(int inlet, const vm::Object* received, dataflow::CallState& state) override;

    /** Audio thread: builds the value of the newest text when it is not built yet. */
    void updateValue() override;
    bool sendsOnChange() override;
    bool sendValue(SendReason reason, dataflow::CallState& state) override;
    void releaseRunState() override;

private:
    AttrString* text = nullptr;
    LiteralQueue literals;
    std::uint64_t builtFrom = 0;
};
