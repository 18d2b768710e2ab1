#include "widgets/layout/TitleComp.h"

#include "foundation/resources/FontHolder.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace
{
juce::Font titleFont(juce::Font (FontHolder::*getter)())
{
    auto* holder = FontHolder::getInstance();
    const auto font = holder != nullptr ? (holder->*getter)() : juce::Font(15.0f);
    return font.withHeight(fontSizeForStep(1));
}
} // namespace

TitleComp::Label::Label() : colour(getStyleColour(5)) {}

juce::AttributedString TitleComp::Label::makeText() const
{
    juce::AttributedString text;
    text.setWordWrap(juce::AttributedString::none);
    text.setJustification(juce::Justification::centredLeft);
    text.append(title, titleFont(&FontHolder::getBoldFont), colour);

    if (subtitle.isNotEmpty())
        text.append(" " + subtitle, titleFont(&FontHolder::getLightFont), colour);

    return text;
}

void TitleComp::Label::paint(juce::Graphics& g)
{
    if (title.isEmpty())
        return;

    // A long title runs on to the right edge and is cut there, never wrapped or shortened.
    g.reduceClipRegion(getLocalBounds());
    makeText().draw(g, juce::Rectangle<float>(0.0f, 0.0f, 10000.0f, (float)getHeight()));
}

TitleComp::TitleComp()
    : layout(std::make_unique<RowLayout>()), label(std::make_unique<Label>()), backgroundColour(0xff222530)
{
    setOpaque(true);
    layout->insert(label.get(), RowLayout::ItemSpec(0, -1).setGapBefore(8).setStretch(true), 0);
    addAndMakeVisible(*label);
}

TitleComp::~TitleComp() = default;

void TitleComp::setTitle(const juce::String& title)
{
    if (title == label->title)
        return;

    label->title = title;
    label->repaint();
}

void TitleComp::setSubtitle(const juce::String& subtitle)
{
    if (subtitle == label->subtitle)
        return;

    label->subtitle = subtitle;
    label->repaint();
}

void TitleComp::setTitleColour(juce::Colour colour)
{
    if (colour == label->colour)
        return;

    label->colour = colour;
    label->repaint();
}

void TitleComp::setBackgroundColour(juce::Colour colour)
{
    backgroundColour = colour;
    repaint();
}

void TitleComp::addComponent(juce::Component* component, const RowLayout::ItemSpec& spec, int index)
{
    layout->insert(component, spec, index);
    addAndMakeVisible(component);
}

void TitleComp::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
}

void TitleComp::resized()
{
    // Placed in list order, a stretching label first would leave no room to the items after it, and the
    // buttons a panel adds to its title would never show: the label is placed last and fills what is left.
    RowLayout pass = *layout;
    const auto labelSpec = *pass.findSpec(label.get());
    pass.remove(label.get());
    pass.add(label.get(), labelSpec);
    pass.layOut(getLocalBounds());
    repaint();
}
