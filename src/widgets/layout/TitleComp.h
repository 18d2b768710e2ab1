#pragma once

#include "widgets/layout/RowLayout.h"

#include <memory>

/**
    The dark title bar above a browser or side panel: a bold title with an
    optional lighter subtitle on the left, and further components (buttons,
    drop-downs) laid out in the same row. The title label stretches over
    whatever room the other items leave. Opaque. Message thread.
*/
class TitleComp : public juce::Component
{
public:
    /** The title and subtitle text; draws nothing while the title is empty. */
    class Label : public juce::Component
    {
    public:
        Label();

        const juce::String& getTitle() const noexcept { return title; }
        const juce::String& getSubtitle() const noexcept { return subtitle; }
        juce::Colour getColour() const noexcept { return colour; }

        /** The title in bold, a space and the subtitle in the light font, one line, cut at the right edge. */
        juce::AttributedString makeText() const;

        void paint(juce::Graphics&) override;

    private:
        friend class TitleComp;

        juce::String title;
        juce::String subtitle;
        juce::Colour colour;
    };

    TitleComp();
    ~TitleComp() override;

    /** Each repaints the label only when the value changes. */
    void setTitle(const juce::String& title);
    void setSubtitle(const juce::String& subtitle);
    void setTitleColour(juce::Colour colour);

    void setBackgroundColour(juce::Colour colour);
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }

    /** Inserts into the row at index (0 is the label) and shows it. Not owned: its owner keeps it alive
        as long as the bar. */
    void addComponent(juce::Component* component, const RowLayout::ItemSpec& spec, int index);

    Label& getLabel() noexcept { return *label; }
    RowLayout& getLayout() noexcept { return *layout; }

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    std::unique_ptr<RowLayout> layout;
    std::unique_ptr<Label> label;
    juce::Colour backgroundColour;

    JUCE_DECLARE_NON_COPYABLE(TitleComp)
};
