#pragma once

#include "operators/panel/LiteralQueue.h"
#include "patch/operators/Operator.h"
#include "patch/pins/Pins.h"
#include "values/attributes/CallbackNotifier.h"
#include "values/heap/VmNode.h"
#include "values/literals/ValueNode.h"

#include <array>
#include <cstdint>

class AttrString;
class CnAttrInt;

/**
    "template" (50): builds a value from a value literal in "value" in which
    the placeholders $0, $1 ... stand for the values last received on the
    inlets of those names ("numInlets" of them, 1 to 32), and sends it when
    anything arrives at "call". A placeholder without a value reads as
    undefined; an empty text raises "template has no value".

    The text is parsed on the message thread and its tree handed to the audio
    thread as for "data". A "call" without a new placeholder value and without
    an edit sends the value built last again. The placeholder values are kept
    alive through a heap root from the first run-time reset until the operator
    is cleaned up.
*/
class TemplateOperator final : public Operator, public CallbackNotifier::Listener
{
public:
    static constexpr operators::TypeId typeId = 50;
    static constexpr int maxPlaceholders = 32;
    static constexpr const char* noValue = "template has no value";

    /** The last value received per placeholder inlet; a heap root while registered. Audio thread. */
    class Placeholders final : public vm::PlaceholderValues, public vm::VmNode
    {
    public:
        explicit Placeholders(vm::ObjectFactory& factory) noexcept : factory(factory) {}

        /** The slot's value, or undefined for an empty slot or an index beyond the slots. */
        const vm::Object* get(int index) const override;
        void set(int index, const vm::Object* value) noexcept;
        void clear() noexcept { slots.fill(nullptr); }
        void setMarked(bool mark) const override;

    private:
        vm::ObjectFactory& factory;
        std::array<const vm::Object*, maxPlaceholders> slots{};
    };

    /** "call" (key 0) after every "$" inlet (keys 1 and up, in ascending order). */
    class InletSorter final : public Pins::SortPredicate
    {
    public:
        bool lessThan(int a, int b) const override;
    };

    TemplateOperator(int id, int serial, operators::TypeId type, Operator* parent,
                     const CommonOpObjs& common);
    ~TemplateOperator() override;

    CnAttrInt& getNumInlets() const noexcept { return *numInlets; }
    AttrString& getValueText() const noexcept { return *text; }

    /** Message thread: rebuilds the inlets or parses the text. */
    void attributeChanged(Attribute& changed) override;

    int accept(OperatorVisitor& visitor) override;
    bool doReceive(int inlet, const vm::Object* received, dataflow::CallState& state) override;
    /** Registers the placeholders as a heap root (once) and empties them. */
    void resetRunState() override;
    /** Stops being a heap root. */
    void releaseRunState() override;

private:
    void rebuildInlets();
    bool call(dataflow::CallState& state);

    CnAttrInt* numInlets = nullptr;
    AttrString* text = nullptr;
    Placeholders placeholders;
    InletSorter sorter;
    LiteralQueue literals;
    std::uint64_t builtFrom = ~std::uint64_t(0);
    bool registered = false;
    bool changed = false;
};
