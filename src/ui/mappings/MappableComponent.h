#pragma once

#include "ui/mappings/MappingOverlay.h"

#include <memory>
#include <utility>

/**
    A widget of type T that can be the target of controller mappings: it
    carries the SimpleMapping of its target tag and a MappingOverlay child over
    its whole bounds, makes itself the current target when it or a child gains
    the keyboard focus, and offers every key to the mapping commands before the
    widget sees it. Everything else is T's own, so it is used like a plain T.
    Args are the types of T's constructor arguments, forwarded unchanged.
    Message thread.
*/
template <typename T, typename... Args>
class MappableComponent : public T
{
public:
    /** The local mappings and the shortcuts must outlive the widget. */
    MappableComponent(const controller::Tag& target, controller::LocalMappings& localMappings,
                      keyboard::Shortcuts& shortcuts, Args... args)
        : T(std::forward<Args>(args)...), mapping(*this, target, localMappings, shortcuts),
          overlay(std::make_unique<controller::detail::MappingOverlay>(*this, mapping, localMappings))
    {
        this->addAndMakeVisible(*overlay);
        overlay->toFront(false);
        overlay->setBounds(this->getLocalBounds());
    }

    // Members go in reverse order: the overlay first, then the mapping, then T.
    ~MappableComponent() override = default;

    controller::SimpleMapping& getMapping() noexcept { return mapping; }
    controller::detail::MappingOverlay& getOverlay() noexcept { return *overlay; }

    bool keyPressed(const juce::KeyPress& key) override
    {
        if (mapping.keyPressed(key))
            return true;

        return T::keyPressed(key);
    }

    void focusOfChildComponentChanged(juce::Component::FocusChangeType cause) override
    {
        if (this->hasKeyboardFocus(true))
            mapping.selectAsTarget();

        T::focusOfChildComponentChanged(cause);
    }

    void resized() override
    {
        overlay->setBounds(this->getLocalBounds());
        T::resized();
    }

private:
    controller::SimpleMapping mapping;
    std::unique_ptr<controller::detail::MappingOverlay> overlay;
};
