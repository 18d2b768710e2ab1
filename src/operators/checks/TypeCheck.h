#pragma once

#include "patch/operators/Operator.h"
#include "values/attributes/CallbackNotifier.h"

#include <atomic>
#include <memory>

class AttrString;

namespace operators
{

/**
    "type check" (263) and a macro's data inlets, "data inlet" (15, with the
    argument "Arg" the macro shows) and "active data inlet" (91): a value
    passes when it matches the type expression in "check", and is otherwise
    refused with "unexpected type: expected ..." and dropped. An empty or
    blank check lets everything pass; one that does not parse reports the
    parser's message (level 1) and lets everything pass until it is mended.

    The message thread compiles each new check text and hands the matcher over
    through a queue of records; the audio thread moves to the newest record on
    each value and never waits, allocates or frees. Records it has passed are
    freed by the message thread with its next hand-over.
*/
class TypeCheck final : public Operator, public CallbackNotifier::Listener
{
public:
    TypeCheck(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);
    ~TypeCheck() override;

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

    /** Message thread: "check" changed. */
    void attributeChanged(Attribute& changed) override;

private:
    struct Record
    {
        std::unique_ptr<vm::TypeMatcher> matcher;
        bool enabled = false;
        std::atomic<Record*> next{nullptr};
    };

    void compile();
    void publish(std::unique_ptr<Record> record);
    const Record& newest() noexcept;

    AttrString* check = nullptr;
    Outlet* outlet = nullptr;
    Record* oldest = nullptr;            // message thread
    Record* last = nullptr;              // message thread
    std::atomic<Record*> reading{nullptr}; // written by the audio thread
};

} // namespace operators
