#pragma once

#include "ui/pages/mixer/PluginsBrowserFilterPanel.h"

/** A grouping choice: its text right-aligned, white with a bar at its left edge when selected. */
class PluginsBrowser::FilterPanel::GroupButton : public mivo::RadioButton
{
public:
    GroupButton(const juce::String& text, int buttonId);

    const juce::String& getText() const noexcept { return text; }
    void paint(juce::Graphics&) override;

private:
    juce::String text;
    juce::Font font;
};

/** A filter toggle: a yellow pill while on (what it stands for is shown), grey while off. */
class PluginsBrowser::FilterPanel::FilterButton : public mivo::ToggleButton
{
public:
    explicit FilterButton(const juce::String& text);

    const juce::String& getText() const noexcept { return text; }
    void paint(juce::Graphics&) override;

private:
    juce::String text;
    juce::Font font;
};

/** The creator choice: a yellow pill with the maker's name (or "All") and a triangle. */
class PluginsBrowser::FilterPanel::CreatorButton : public mivo::PushButton
{
public:
    static constexpr int extraWidth = 32;
    static constexpr int height = 22;

    CreatorButton();

    /** Sets the text and sizes the button to the text's width + 32 by 22. */
    void setText(const juce::String& text);
    const juce::String& getText() const noexcept { return text; }
    void paint(juce::Graphics&) override;

private:
    juce::String text;
    juce::Font font;
};
