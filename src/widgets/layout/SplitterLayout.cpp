/*
 * Divides an area into two parts with a bar between them. The wanted position is what the user or
 * owner asked for; the actual one is that value fitted to the area by clamp, and layOut uses only
 * the actual one. Call setBounds before layOut, as layOut does not fit the position again.
 */
#include "widgets/layout/SplitterLayout.h"

#include <algorithm>

SplitterLayout::SplitterLayout(int verticalFlag, int barThickness, int position, int fromEndFlag,
                               int minimumPosition)
    : vertical(verticalFlag), thickness(barThickness), wantedPosition(std::max(position, minimumPosition)),
      fromEnd(fromEndFlag), minimum(minimumPosition)
{
}

void SplitterLayout::setPosition(int position)
{
    setWantedFromRequest(position);
}

void SplitterLayout::setWantedFromRequest(int requested)
{
    // With limits 50 and 300, a request of 20 gives 50 and one of 400 gives 300.
    setWanted(requested < minimum ? minimum : std::min(requested, maximum));
}

void SplitterLayout::setWanted(int position)
{
    if (position == wantedPosition)
        return;

    wantedPosition = position;
    clamp();
}

void SplitterLayout::setMinimum(int m)
{
    minimum = m;

    if (actualPosition < m)
        setWanted(std::min(m, maximum));
}

void SplitterLayout::setMaximum(int m)
{
    maximum = m;

    // Compares the actual position, so a larger wanted one survives while the area alone keeps the
    // bar within the limit.
    if (actualPosition > m)
        setWanted(std::max(m, minimum));
}

void SplitterLayout::setBounds(juce::Rectangle<int> newArea)
{
    area = newArea;
    clamp();
}

void SplitterLayout::update()
{
    clamp();
}

void SplitterLayout::clamp()
{
    const int length = vertical != 0 ? area.getWidth() : area.getHeight();
    // The wanted position is left alone, so a shrunken area can give the size back. Wanted 300
    // with thickness 6 gives 194 in a length of 200, and 300 again in 500. An empty area gives 0.
    actualPosition = juce::jlimit(0, std::max(0, length - thickness), wantedPosition);
}

void SplitterLayout::layOut(juce::Component* first, juce::Component* bar, juce::Component* second) const
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int L = vertical != 0 ? w : h;
    // Limiting P to L and T to the rest keeps the second part's length from going negative.
    const int P = std::min(actualPosition, L);
    const int T = std::min(thickness, L - P);
    juce::Rectangle<int> firstBounds, barBounds, secondBounds;

    if (vertical != 0 && fromEnd == 0)
    {
        firstBounds = {x, y, P, h};
        // The bar reaches 2 pixels into each part, for an easier grip than its thickness. With L
        // 200, P 60 and T 6 it covers 58 to 68, while the second part starts at 66.
        barBounds = {x + P - 2, y, T + 4, h};
        secondBounds = {x + P + T, y, L - P - T, h};
    }
    else if (vertical != 0)
    {
        firstBounds = {x + L - P, y, P, h};
        barBounds = {x + L - P - T - 2, y, T + 4, h};
        secondBounds = {x, y, L - P - T, h};
    }
    else if (fromEnd == 0)
    {
        firstBounds = {x, y, w, P};
        // Stacked parts get an overlap of 4 pixels on each side instead of 2.
        barBounds = {x, y + P - 4, w, T + 8};
        secondBounds = {x, y + P + T, w, L - P - T};
    }
    else
    {
        firstBounds = {x, y + L - P, w, P};
        barBounds = {x, y + L - P - T - 4, w, T + 8};
        secondBounds = {x, y, w, L - P - T};
    }

    if (first != nullptr)
        first->setBounds(firstBounds);

    if (bar != nullptr)
        bar->setBounds(barBounds.withWidth(std::max(0, barBounds.getWidth()))
                           .withHeight(std::max(0, barBounds.getHeight())));

    if (second != nullptr)
        second->setBounds(secondBounds);
}
