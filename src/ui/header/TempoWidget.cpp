/*
 * Shows the player's tempo and changes it by dragging or typing. A drag sends each value to the
 * player and leaves shownTempo alone until onFrame reads it back; typing sets both at once.
 * Nothing here is recorded for undo.
 */
#include "ui/header/TempoWidget.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/text/NumericHelpers.h"
#include "ui/header/MeterLayout.h"
#include "widgets/gfx/Icons.h"

TempoWidget::TempoWidget(PerFrame& frames, PlayerControl& playerControl)
    : perFrame(frames), player(playerControl), font(meterlayout::font())
{
    perFrame.addListener(this);
}

TempoWidget::~TempoWidget()
{
    perFrame.removeListener(this);
}

void TempoWidget::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void TempoWidget::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void TempoWidget::mouseDown(const juce::MouseEvent&)
{
    // If no tempo is reported, the previous start value stays in use.
    if (const auto tempo = player.getTempo())
        tempoAtDragStart = *tempo;
}

void TempoWidget::mouseDrag(const juce::MouseEvent& e)
{
    // The distance grows downwards, so it is subtracted: from 120, a move of 27 px up gives 120 +
    // 5.4 = 125.4, cut to 125 without Shift.
    auto t = juce::jlimit(1.0, 999.0, tempoAtDragStart - e.getDistanceFromDragStartY() / 5.0);

    if (!e.mods.isShiftDown())
        t = std::trunc(t);

    player.setTempo(t);
    repaint();
}

void TempoWidget::mouseUp(const juce::MouseEvent& e)
{
    // Rounding lets a jitter of 0.4 px still count as a click.
    if (juce::roundToInt(e.position.getDistanceFrom(e.mouseDownPosition)) == 0)
        showInlineEditor();
}

void TempoWidget::showInlineEditor()
{
    hover = false;
    inlineEditor.show(juce::String(shownTempo, 2), {0, 0, getWidth(), getHeight()}, false, *this, true);

    if (auto* editor = inlineEditor.getTextEditor())
    {
        // The first call restyles the text already in the editor; the second covers text added
        // later.
        editor->applyFontToAllText(font);
        editor->setFont(font);
    }
}

void TempoWidget::editingFinished(InlineEditor*, bool changed, const juce::String& text)
{
    if (!changed)
        return;

    // The typed range is narrower than the dragged one: 20 becomes 30, and so does text without a
    // number, which reads as 0.
    const auto t = juce::jlimit(30.0, 255.0, text.getDoubleValue());
    shownTempo = t;
    player.setTempo(t);
    repaint();
}

void TempoWidget::onFrame()
{
    const auto tempo = player.getTempo();

    if (!tempo || approximatelyEqual(*tempo, shownTempo))
        return;

    shownTempo = *tempo;
    repaint();
}

void TempoWidget::paint(juce::Graphics& g)
{
    // Both icons load on the first paint. If normalIcon is still null afterwards, the next paint
    // tries again.
    if (normalIcon == nullptr)
    {
        normalIcon = loadIcon("framework/metronome.svg", juce::Colour(0xff202020));
        hoverIcon = loadIcon("framework/metronome.svg", juce::Colour(0xff555555));
    }

    meterlayout::paint(g, getLocalBounds(), hover ? hoverIcon.get() : normalIcon.get(),
                       juce::String(shownTempo, 2), font,
                       hover ? juce::Colour(0xff555555) : juce::Colour(0xff202020));
}
