#pragma once

#include "foundation/undo/Accessor.h"
#include "values/attributes/AttributeRelay.h"
#include "widgets/perframe/PerFrame.h"
#include "widgets/properties/TextProperty.h"

#include <cstdint>
#include <memory>

class ActionHandler;
class AttrInt;
class LuaScriptOperator;

/**
    "Memory Allocated": the module's "poolSize" as a byte size ("96 KB"). A
    typed size ("64K", "1.5M", "2g") is read by its leading whole number and
    held within the engine's bounds, 96 KB to 32 MB: a number too large for
    any type ends at 32 MB rather than wrapping into the range. Each commit is
    one undo step, melded with a quick next one. Message thread.
*/
class LuaPoolSizeController : public TextProperty::Controller, private AttributeRelay::Listener
{
public:
    LuaPoolSizeController(ActionHandler& handler, std::shared_ptr<Accessor<AttrInt>> accessor);

    juce::String getValue() const override;
    void setValue(const juce::String& text) override;

    /** The pool size a typed text asks for, held within the engine's bounds. */
    static std::int64_t toPoolSize(const juce::String& text);

private:
    void attributeChanged(PersistableAttribute&) override { broadcast(); }

    ActionHandler& handler;
    AttributeRelay relay{*this};
    std::shared_ptr<Accessor<AttrInt>> accessor;
    AttrInt& attribute;
};

/**
    "Memory Used": what the module's engine had in use at its last measure,
    read once a frame from the engine's own counter, which the audio thread
    updates without a lock: a frame never waits for a running script. The
    row re-reads only when the figure changed. Message thread; the module
    must outlive the controller. Without a frame tick it shows the figure it
    was made with.
*/
class LuaPoolUsedController : public TextProperty::Controller, private PerFrame::Listener
{
public:
    LuaPoolUsedController(LuaScriptOperator& module, PerFrame* perFrame);
    ~LuaPoolUsedController() override;

    juce::String getValue() const override;
    void onFrame() override;

private:
    LuaScriptOperator& module;
    PerFrame* const perFrame;
    int lastUsed;
};
