#pragma once

#include "widgets/buttons/ButtonListeners.h"
#include "widgets/buttons/Button.h"

namespace mivo
{

/**
    One of a group: selecting it deselects the selected buttons of the same
    group id among its siblings (the same parent). Buttons under different
    parents never affect each other.
*/
class RadioButton : public Button
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void radioButtonSelected(RadioButton*, int groupId, int buttonId) = 0;
    };

    RadioButton(int groupId, int buttonId);

    /** Selects it in its group when not yet selected; nothing otherwise. */
    void setSelected(bool notify);
    /** Selects it and deselects its selected siblings of the same group; tells the listeners when asked. */
    void selectInGroup(bool notify);
    /** Clears the selection and repaints when it was set; nobody is told. */
    void deselect();

    int getGroupId() const noexcept { return groupId; }
    int getButtonId() const noexcept { return buttonId; }
    bool isSelected() const noexcept { return selected; }

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    /** Return selects it as a click does and is consumed even when it was selected already. */
    bool keyPressed(const juce::KeyPress&) override;

protected:
    void buttonClicked() override;

private:
    ButtonListeners<Listener> listeners;
    int groupId;
    int buttonId;
    bool selected = false;
};

} // namespace mivo
