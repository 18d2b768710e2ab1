#pragma once

#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"

#include <functional>
#include <memory>

/**
    An undoable change of one document setting: performing calls the setter with
    the new value, undoing with the old one. Does not meld. Message thread.
*/
template <typename T>
class ChangeSettingsAction : public AbstractAction
{
public:
    ChangeSettingsAction(std::function<void(T)> setter, T oldValue, T newValue)
        : setter(std::move(setter)), oldValue(oldValue), newValue(newValue)
    {
    }

    bool perform() override
    {
        setter(newValue);
        return true;
    }

    bool undo() override
    {
        setter(oldValue);
        return true;
    }

private:
    std::function<void(T)> setter;
    const T oldValue;
    const T newValue;
};

/**
    Changes a setting through the action handler, without melding, unless the
    getter already returns the new value (then nothing is recorded). The getter
    and setter are bound to a section that outlives the undo history.
*/
template <typename T>
void changeSetting(T newValue, std::function<T()> getter, std::function<void(T)> setter,
                   ActionHandler& actions)
{
    const T current = getter();

    if (current == newValue)
        return;

    actions.performAction(std::make_shared<ChangeSettingsAction<T>>(std::move(setter), current, newValue),
                          false);
}
