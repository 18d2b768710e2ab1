/*
 * Supplies the texts of the two memory rows of a Lua module. The allocated size is read from an
 * attribute and written back, clamped, through an undoable action; the used size is polled once a
 * frame and broadcast when it differs from the last figure.
 */
#include "ui/sheets/script/LuaPoolControllers.h"

#include "foundation/text/TimeAndSizeText.h"
#include "foundation/undo/ActionHandler.h"
#include "lua/engine/Engine.h"
#include "lua/module/LuaScriptOperator.h"
#include "ui/sheets/modules/Reachable.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/TypedAttributes.h"

#include <algorithm>

LuaPoolSizeController::LuaPoolSizeController(ActionHandler& handlerToUse,
                                             std::shared_ptr<Accessor<AttrInt>> access)
    : handler(handlerToUse), accessor(std::move(access)), attribute(*accessor->get())
{
    // Changes made elsewhere, undo included, reach the row through this relay.
    relay.add(attribute);
}

juce::String LuaPoolSizeController::getValue() const
{
    // Negative values are raised to 0 first; cast directly, -1 would show as an enormous size.
    return formatByteSize((std::uint64_t)std::max<std::int64_t>(0, attribute.getValue()));
}

std::int64_t LuaPoolSizeController::toPoolSize(const juce::String& text)
{
    // Held in the unsigned range the parser saturates in, before anything narrows it.
    const auto bytes = parseByteSize(text);
    return (std::int64_t)std::clamp<std::uint64_t>(bytes, (std::uint64_t)lua::Engine::minimumPoolSize,
                                                   (std::uint64_t)lua::Engine::maximumPoolSize);
}

void LuaPoolSizeController::setValue(const juce::String& text)
{
    if (!sheetrows::isReachable(*accessor))
        return;
    // The clamped size fits an int, so the cast loses nothing. Passing true allows melding with
    // the next commit.
    handler.performAction(
        attribute::SetValueAction<AttrInt>::make(attribute.getValue(), (int)toPoolSize(text), accessor),
        true);
}

//==============================================================================
LuaPoolUsedController::LuaPoolUsedController(LuaScriptOperator& moduleToWatch, PerFrame* frames)
    : module(moduleToWatch), perFrame(frames), lastUsed(moduleToWatch.getPoolUsed())
{
    if (perFrame != nullptr)
        perFrame->addListener(this);
}

LuaPoolUsedController::~LuaPoolUsedController()
{
    if (perFrame != nullptr)
        perFrame->removeListener(this);
}

juce::String LuaPoolUsedController::getValue() const
{
    // Formats the stored figure instead of asking the module again, so the text matches the last
    // broadcast.
    return formatByteSize((std::uint64_t)std::max(0, lastUsed));
}

void LuaPoolUsedController::onFrame()
{
    const int used = module.getPoolUsed();
    if (used == lastUsed)
        return;
    lastUsed = used;
    broadcast();
}
