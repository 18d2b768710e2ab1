/*
 * Shows a path as a row of clickable crumbs with separators between them, and tells listeners the
 * id of a crumb that is clicked or confirmed with Return. setPath matches the new path against the
 * existing components by id, so surviving crumbs keep their hover and focus state; it then sorts
 * the components and calls updateLayout. That method places the row and slides it left when the
 * crumb that matters would be cut off. Focus changes lay the row out again, because the focused
 * crumb decides how far it slides.
 */
#include "widgets/controls/Breadcrumbs.h"

#include "foundation/settings/Shortcuts.h"

#include <algorithm>
#include <iterator>

namespace
{
// fromUTF8 is needed because juce::String's plain constructor from a char pointer expects ASCII.
const juce::String separatorText = juce::String::fromUTF8(" \xc2\xbb ");

juce::String shownName(const juce::String& name)
{
    return name.isEmpty() ? juce::String(" - ") : name;
}
} // namespace

Breadcrumbs::CrumbComponent::CrumbComponent(Breadcrumbs& ownerBar, int kindToUse, int idToUse,
                                            juce::String textToShow, bool isCurrent)
    : kind(kindToUse), id(idToUse), current(isCurrent), owner(ownerBar)
{
    setText(std::move(textToShow));

    if (kind == crumbKind)
    {
        setInterceptsMouseClicks(true, false);
        setWantsKeyboardFocus(true);
    }
    else
    {
        // Separators let clicks through and stay out of the keyboard focus, so they never report a
        // click.
        setInterceptsMouseClicks(false, false);
        setWantsKeyboardFocus(false);
    }
}

void Breadcrumbs::CrumbComponent::setText(juce::String newText)
{
    text = std::move(newText);
    // Measured here because updateLayout needs the width for the component and paint needs it for
    // the line under the text. The caller does the layout and the repaint.
    textWidth = owner.font.getStringWidthFloat(text);
}

void Breadcrumbs::CrumbComponent::setCurrent(bool isCurrent)
{
    if (current == isCurrent)
        return;

    current = isCurrent;
    repaint();
}

bool Breadcrumbs::CrumbComponent::shouldDrawFocus() const
{
    return showFocus && isEnabled() && hasKeyboardFocus(false);
}

void Breadcrumbs::CrumbComponent::paint(juce::Graphics& g)
{
    // Being current outranks hovering, so the current crumb does not change colour under the
    // mouse.
    g.setColour(current ? owner.textColours[currentColour]
                        : (hover ? owner.textColours[hoverColour] : owner.textColours[normalColour]));
    g.setFont(owner.font);
    g.drawText(text, getLocalBounds(), juce::Justification::centred, false);

    // One line at most is drawn: the focus colour wins over the underline, and a crumb that is
    // neither focused nor current gets none.
    if (shouldDrawFocus())
        g.setColour(owner.focusColour);
    else if (current)
        g.setColour(owner.underlineColour);
    else
        return;

    g.fillRect(juce::Rectangle<float>(4.0f, (float)(getHeight() - 3), textWidth, 1.0f));
}

void Breadcrumbs::CrumbComponent::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void Breadcrumbs::CrumbComponent::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void Breadcrumbs::CrumbComponent::mouseUp(const juce::MouseEvent& e)
{
    // Any button, wherever the press began: only the release position counts.
    if (getLocalBounds().contains(e.getPosition()))
        owner.notifyClicked(id);
}

bool Breadcrumbs::CrumbComponent::keyPressed(const juce::KeyPress& key)
{
    if (!keyboard::isReturnKey(key))
        return false;

    // A listener may answer with setPath and so destroy this crumb; no member is used after the
    // call.
    owner.notifyClicked(id);
    return true;
}

void Breadcrumbs::CrumbComponent::focusGained(FocusChangeType cause)
{
    // Remembered so that a focus gained by a mouse click shows no line. The flag may stay set
    // after the focus goes, since shouldDrawFocus also asks for the focus itself.
    showFocus = cause == focusChangedByTabKey;
    owner.updateLayout();
    repaint();
}

void Breadcrumbs::CrumbComponent::focusLost(FocusChangeType)
{
    // The row may have been slid to show this crumb; without its focus the layout goes by another
    // one, normally the last.
    owner.updateLayout();
    repaint();
}

Breadcrumbs::Breadcrumbs() = default;

Breadcrumbs::~Breadcrumbs() = default;

void Breadcrumbs::setPath(std::vector<Crumb> newPath)
{
    path = std::move(newPath);

    // Gives the index of an id in the new path, or -1 if it is absent, so path must be replaced
    // before this is used. For a repeated id the first index counts.
    const auto positionOf = [this](int id) {
        const auto found =
            std::find_if(path.begin(), path.end(), [id](const Crumb& crumb) { return crumb.id == id; });
        return found == path.end() ? -1 : (int)(found - path.begin());
    };

    // Destroyed only once the list is whole again: losing the focus lays the row out.
    std::vector<std::unique_ptr<CrumbComponent>> gone;
    // Components whose id is still in the path move to the front in their old order; the rest go
    // to gone. A separator carries its crumb's id, so the two stay or leave together.
    const auto kept = std::stable_partition(components.begin(), components.end(),
                                            [&positionOf](const std::unique_ptr<CrumbComponent>& c) {
                                                return positionOf(c->getId()) >= 0;
                                            });
    std::move(kept, components.end(), std::back_inserter(gone));
    components.erase(kept, components.end());
    gone.clear();

    const auto n = (int)path.size();

    for (auto i = 0; i < n; ++i)
    {
        const auto& element = path[(std::size_t)i];
        const auto text = shownName(element.name);
        const auto isLast = i == n - 1;
        // Ids should be distinct within a path: a repeated one finds the component made for the
        // first and renames it instead of adding another.
        const auto existing =
            std::find_if(components.begin(), components.end(), [&element](const std::unique_ptr<CrumbComponent>& c) {
                return c->getKind() == CrumbComponent::crumbKind && c->getId() == element.id;
            });

        if (existing != components.end())
        {
            auto& crumb = **existing;
            if (crumb.getText() != text)
            {
                crumb.setText(text);
                crumb.repaint();
            }
            // A kept crumb can gain or lose the last place, as when the path grows from A to A, B:
            // A stops being current and B is created as current.
            crumb.setCurrent(isLast);
            continue;
        }

        if (i > 0)
        {
            components.push_back(std::make_unique<CrumbComponent>(*this, CrumbComponent::separatorKind,
                                                                  element.id, separatorText, false));
            addAndMakeVisible(*components.back());
        }

        components.push_back(
            std::make_unique<CrumbComponent>(*this, CrumbComponent::crumbKind, element.id, text, isLast));
        addAndMakeVisible(*components.back());
    }

    // New components were appended at the end, so the row is put into path order here. A separator
    // and its crumb share a position, and their kinds decide which comes first.
    std::stable_sort(components.begin(), components.end(),
                     [&positionOf](const std::unique_ptr<CrumbComponent>& a, const std::unique_ptr<CrumbComponent>& b) {
                         const auto pa = positionOf(a->getId());
                         const auto pb = positionOf(b->getId());
                         if (pa != pb)
                             return pa < pb;
                         return a->getKind() > b->getKind();
                     });

    updateLayout();
}

void Breadcrumbs::setColour(int index, juce::Colour colour)
{
    if (index < 0 || index > 2)
        return;

    auto& stored = textColours[index];
    if (stored == colour)
        return;

    stored = colour;
    repaint();
}

juce::Colour Breadcrumbs::getColour(int index) const
{
    // Unlike setColour, which ignores a bad index, this clamps it: -1 reads entry 0 and 7 reads
    // entry 2.
    return textColours[juce::jlimit(0, 2, index)];
}

void Breadcrumbs::setUnderlineColour(juce::Colour colour)
{
    underlineColour = colour;
    repaint();
}

void Breadcrumbs::setFocusColour(juce::Colour colour)
{
    focusColour = colour;
    repaint();
}

void Breadcrumbs::setFont(juce::Font newFont)
{
    if (newFont == font)
        return;

    font = newFont;
    updateLayout();
    repaint();
}

void Breadcrumbs::setMargin(int newMargin)
{
    if (newMargin == margin)
        return;

    margin = newMargin;
    updateLayout();
    repaint();
}

void Breadcrumbs::updateLayout()
{
    const auto h = (int)(font.getHeight() + 2.0f * (float)margin);
    const auto y = (getHeight() - h) / 2;
    auto x = 0;

    for (auto& c : components)
    {
        // The fraction is dropped: a margin of 4 and a text 30.6 wide give 38. The next component
        // starts exactly where this one ends.
        const auto w = (int)(2.0f * (float)margin + c->getTextWidth());
        c->setBounds(x, y, w, h);
        x += w;
    }

    if (components.empty())
        return;

    // The last component is the one to keep in view, unless a crumb shows keyboard focus.
    CrumbComponent* target = components.back().get();

    for (auto& c : components)
        if (c->shouldDrawFocus())
        {
            target = c.get();
            break;
        }

    // The whole row moves by the overhang: with a target ending at 260 in a bar 200 wide,
    // everything shifts 60 to the left and the earliest crumbs may leave the view. A row whose
    // target fits stays at x = 0.
    const auto excess = target->getRight() - getWidth();
    if (excess > 0)
        for (auto& c : components)
            c->setTopLeftPosition(c->getX() - excess, c->getY());
}

void Breadcrumbs::resized()
{
    updateLayout();
    repaint();
}

void Breadcrumbs::notifyClicked(int id)
{
    listeners.call([this, id](Listener& l) { l.crumbClicked(this, id); });
}
