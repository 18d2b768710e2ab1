/*
 * Paints the time ruler from the grid lines, signature marks and tempo marks that VisibleTime
 * supplies, adding only the vertical layout and the text offsets. It stays registered with
 * VisibleTime for its whole life, so that object has to outlive it.
 */
#include "arrangement/timeline/RulerComp.h"

#include "arrangement/timeline/VisibleTime.h"
#include "widgets/lookandfeel/Theme.h"

#include <cmath>

RulerComp::RulerComp(VisibleTime& time) : visibleTime(time)
{
    // Neither this component nor its children take mouse clicks, which go to what lies behind.
    setInterceptsMouseClicks(false, false);
    visibleTime.addListener(this);
}

RulerComp::~RulerComp()
{
    visibleTime.removeListener(this);
}

void RulerComp::paint(juce::Graphics& g)
{
    auto* theme = Theme::getInstance();
    g.fillAll(theme->getColour(3));

    const int h = getHeight();
    const int labelRow = std::min(h, 24);
    const auto text = Theme::contrastingTextColour(theme->getColour(3));

    for (const auto& [tick, line] : visibleTime.getGridLines())
    {
        const int x = (int)std::lround(line.x);
        // Ticks stand on the bottom of the label row: in a row of 24 px, a level 0 tick covers y
        // 16 to 24.
        const int length = line.level == 0 ? 8 : (line.level == 1 ? 5 : 3);
        g.setColour(text.withAlpha(line.labelled ? 0.8f : 0.4f));
        g.fillRect(x, labelRow - length, 1, length);

        if (line.labelled)
        {
            g.setFont(VisibleTime::labelFont(line.level));
            g.drawText(line.label, x + 3, 0, (int)std::ceil(line.labelWidth) + 2, labelRow - 4,
                       juce::Justification::centredLeft, false);
        }
    }

    g.setFont(VisibleTime::labelFont(2));
    g.setColour(text);
    // With a label row of 24 px, signatures start at y 26 and tempo labels at 42, so the two 14 px
    // rows do not overlap.
    const int signatureRow = labelRow + 2;

    for (const auto& mark : visibleTime.getSignatureMarks())
        g.drawText(juce::String(mark.numerator) + "/" + juce::String(mark.denominator), mark.x + 3,
                   signatureRow, 60, 14, juce::Justification::centredLeft, false);

    for (const auto& mark : visibleTime.getTempoMarks())
        g.drawText(mark.label, mark.x + 3, signatureRow + 16, 80, 14, juce::Justification::centredLeft,
                   false);

    g.setColour(juce::Colours::black.withAlpha(0.15f));
    g.fillRect(0, h - 1, getWidth(), 1);
}
