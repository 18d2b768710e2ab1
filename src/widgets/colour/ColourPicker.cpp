/*
 * Edits one colour through a model that the picker and its children share. A press or drag becomes
 * a proportion of the child's size, dragTo turns that into a call of a model setter, and the
 * setter broadcasts a real change. The children then refresh themselves from the model, and the
 * picker, registered after them, passes the colour on to its own listeners. A double-click or
 * Return reports the model's colour as chosen without altering it. The children hold references to
 * the model and unregister in their destructors, so the model has to outlive them.
 */
#include "widgets/colour/ColourPicker.h"

#include <cmath>

namespace
{
constexpr int margin = 8;
constexpr int stripWidth = 20;
// 51 stops make 50 steps of 0.02, which span the strip from 0 to 1 with a stop at each end.
constexpr int gradientStops = 51;
const juce::Colour pickerBackground{0xff262626};
const juce::Colour checkerLight{0xfffefefe};
const juce::Colour checkerDark{0xffc0c0c0};

float clamp01(float v)
{
    return juce::jlimit(0.0f, 1.0f, v);
}

/** A vertical gradient of 51 stops, each the colour the function gives for its proportion. */
template <typename ColourAt>
juce::ColourGradient stripGradient(float height, ColourAt&& colourAt)
{
    juce::ColourGradient gradient;
    gradient.point1 = {0.0f, 0.0f};
    gradient.point2 = {0.0f, height};
    gradient.isRadial = false;
    float p = 0.0f;

    for (int i = 0; i < gradientStops; ++i, p += 0.02f)
        gradient.addColour(p, colourAt(p));

    return gradient;
}

void drawStripMarker(juce::Graphics& g, float width, float height, float position)
{
    // Two triangles point inwards from the sides, their tips level with the position: at 0.25 of a
    // height of 200 the tips are at y = 50 and the bases run from 44 to 56.
    const float y = position * height;
    juce::Path path;
    path.addTriangle(0.0f, y - 6.0f, 6.0f, y, 0.0f, y + 6.0f);
    path.addTriangle(width, y - 6.0f, width - 6.0f, y, width, y + 6.0f);
    g.setColour(juce::Colour(0xff202020));
    g.fillPath(path);
    g.setColour(juce::Colour(0xfffefefe));
    g.strokePath(path, juce::PathStrokeType(1.0f));
}
} // namespace

//==============================================================================
void ColourPicker::Model::setHue(float h)
{
    // Clamping comes before the comparison, so a drag that stays beyond the end of a strip does
    // not broadcast again: with the hue at 1, a call with 1.4 does nothing.
    h = clamp01(h);

    if (h == hue)
        return;

    hue = h;
    broadcast();
}

void ColourPicker::Model::setAlpha(float a)
{
    a = clamp01(a);

    if (a == alpha)
        return;

    alpha = a;
    broadcast();
}

void ColourPicker::Model::setSaturationAndBrightness(float s, float b)
{
    s = clamp01(s);
    b = clamp01(b);

    if (s == saturation && b == brightness)
        return;

    // Both are stored before the single broadcast, so no listener sees a new saturation with an
    // old brightness.
    saturation = s;
    brightness = b;
    broadcast();
}

void ColourPicker::Model::setColour(juce::Colour c)
{
    // The comparison is between 8-bit colours, not the stored floats. Setting black on a model
    // with brightness 0 and hue 0.6 therefore returns here and keeps the hue.
    if (c == getColour())
        return;

    const auto h = clamp01(c.getHue());

    if (h != hue)
    {
        hue = h;
        // Listeners called here see the new hue with the old saturation, brightness and alpha.
        broadcast();
    }

    const auto s = clamp01(c.getSaturation()), b = clamp01(c.getBrightness());

    if (s != saturation || b != brightness)
    {
        saturation = s;
        brightness = b;
        broadcast();
    }

    const auto a = clamp01(c.getFloatAlpha());

    if (a != alpha)
    {
        alpha = a;
        broadcast();
    }

    // By now the model is complete. A change in all three groups makes four broadcasts, a change
    // of alpha alone makes two.
    broadcast();
}

juce::Colour ColourPicker::Model::getColour() const
{
    return juce::Colour(hue, saturation, brightness, alpha);
}

//==============================================================================
ColourPicker::Child::Child(Model& modelToUse, ColourPicker& owner) : model(modelToUse), picker(owner) {}

ColourPicker::Child::~Child()
{
    // The picker registers the child after constructing it; the child removes itself here, before
    // the model can call a deleted object.
    model.removeListener(this);
}

void ColourPicker::Child::mouseDoubleClick(const juce::MouseEvent& e)
{
    // The presses of the double-click have already gone through mouseDown, so the choice only has
    // to report the model's colour.
    if (e.mods.isLeftButtonDown())
        picker.colourChosen();
}

void ColourPicker::DraggedChild::mouseDown(const juce::MouseEvent& e)
{
    pointerDown(e.source.getIndex(), e.getPosition(), e.mods.isLeftButtonDown());
}

void ColourPicker::DraggedChild::mouseDrag(const juce::MouseEvent& e)
{
    pointerDrag(e.source.getIndex(), e.getPosition(), e.mods.isLeftButtonDown());
}

void ColourPicker::DraggedChild::mouseUp(const juce::MouseEvent& e)
{
    pointerUp(e.source.getIndex());
}

void ColourPicker::DraggedChild::pointerDown(int sourceIndex, juce::Point<int> position, bool leftButton)
{
    // beginPress stands first so that it hears of a press by whichever button, matching pointerUp,
    // which ends a press without looking at the button.
    if (!pointer.beginPress(sourceIndex) || !leftButton)
        return;

    dragTo((float)position.x / (float)getWidth(), (float)position.y / (float)getHeight());
}

void ColourPicker::DraggedChild::pointerDrag(int sourceIndex, juce::Point<int> position, bool leftButton)
{
    if (!pointer.isTracked(sourceIndex) || !leftButton)
        return;

    // A drag can leave the component: x = -20 on a width of 200 gives -0.1, which the dragTo
    // overrides clamp.
    dragTo((float)position.x / (float)getWidth(), (float)position.y / (float)getHeight());
}

void ColourPicker::DraggedChild::pointerUp(int sourceIndex)
{
    pointer.endPress(sourceIndex);
}

//==============================================================================
ColourPicker::ColourSpaceComp::ColourSpaceComp(Model& m, ColourPicker& p)
    : DraggedChild(m, p), hue(m.getHue()), saturation(m.getSaturation()), brightness(m.getBrightness())
{
}

void ColourPicker::ColourSpaceComp::dragTo(float x, float y)
{
    // y grows downwards and brightness upwards, so a point a quarter of the way down gives 0.75.
    model.setSaturationAndBrightness(clamp01(x), clamp01(1.0f - y));
}

void ColourPicker::ColourSpaceComp::broadcasterChanged(Broadcaster&)
{
    if (model.getHue() != hue)
    {
        hue = model.getHue();
        // An empty image is the sign for the next paint to build the plane again with the new hue.
        image = {};
        repaint();
    }

    if (model.getSaturation() != saturation || model.getBrightness() != brightness)
    {
        saturation = model.getSaturation();
        brightness = model.getBrightness();
        repaint();
    }
}

void ColourPicker::ColourSpaceComp::resized()
{
    // The plane is sized from the component's bounds, so one built for the old size no longer
    // fits.
    image = {};
}

void ColourPicker::ColourSpaceComp::paint(juce::Graphics& g)
{
    const int w2 = getWidth() / 2, h2 = getHeight() / 2;

    // Halving rounds down, so a side of 1 gives 0; no image is created then.
    if (image.isNull() && w2 > 0 && h2 > 0)
    {
        // The image need not be cleared, as the loops write each of its pixels.
        image = juce::Image(juce::Image::RGB, w2, h2, false);
        ++imageBuilds;
        // The write access ends with this block, before drawImage reads the image.
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < h2; ++y)
        {
            // With 84 rows the top one has brightness 1 and the last 1 - 83/84, about 0.012.
            // Saturation likewise starts at 0 on the left and stops just short of 1.
            const float b = 1.0f - (float)y / (float)h2;

            for (int x = 0; x < w2; ++x)
                pixels.setPixelColour(x, y, juce::Colour(hue, (float)x / (float)w2, b, 1.0f));
        }
    }

    if (image.isValid())
    {
        g.setOpacity(1.0f);
        g.drawImage(image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    // The inverse of dragTo: on a field of 169 × 169, saturation 0.5 and brightness 0.75 put the
    // marker at (84.5, 42.25).
    const juce::Point<float> centre{(float)getWidth() * saturation, (1.0f - brightness) * (float)getHeight()};
    g.setColour(model.getColour());
    g.fillEllipse(juce::Rectangle<float>(12.0f, 12.0f).withCentre(centre));
    g.setColour(juce::Colour::greyLevel(0.9f));
    // The 3-pixel stroke covers radii 3.5 to 6.5, leaving the colour visible inside it. The dark
    // outline then takes the outermost pixel, so the marker stands out on light and dark areas
    // alike.
    g.drawEllipse(juce::Rectangle<float>(10.0f, 10.0f).withCentre(centre), 3.0f);
    g.setColour(juce::Colour::greyLevel(0.1f));
    g.drawEllipse(juce::Rectangle<float>(12.0f, 12.0f).withCentre(centre), 1.0f);
}

//==============================================================================
ColourPicker::HueComp::HueComp(Model& m, ColourPicker& p) : DraggedChild(m, p), hue(m.getHue()) {}

void ColourPicker::HueComp::dragTo(float, float y)
{
    model.setHue(clamp01(y));
}

void ColourPicker::HueComp::broadcasterChanged(Broadcaster&)
{
    // The strip is painted at full saturation and brightness, so of the model's values only the
    // hue changes its look.
    if (model.getHue() == hue)
        return;

    hue = model.getHue();
    repaint();
}

void ColourPicker::HueComp::paint(juce::Graphics& g)
{
    const auto w = (float)getWidth(), h = (float)getHeight();
    g.setGradientFill(stripGradient(h, [](float p) { return juce::Colour(p, 1.0f, 1.0f, 1.0f); }));
    g.fillAll();
    drawStripMarker(g, w, h, hue);
}

//==============================================================================
void ColourPicker::OpacityComp::dragTo(float, float y)
{
    model.setAlpha(clamp01(1.0f - y));
}

void ColourPicker::OpacityComp::paint(juce::Graphics& g)
{
    const auto w = (float)getWidth(), h = (float)getHeight();
    // The chequerboard goes down first because the gradient over it is translucent.
    g.fillCheckerBoard(getLocalBounds().toFloat(), 4.0f, 4.0f, checkerLight, checkerDark);
    const auto colour = model.getColour();
    // withAlpha replaces the model's alpha, so the strip runs from opaque to clear whatever the
    // current opacity; only the marker shows that.
    g.setGradientFill(stripGradient(h, [colour](float p) { return colour.withAlpha(1.0f - p); }));
    g.fillAll();
    drawStripMarker(g, w, h, 1.0f - model.getAlpha());
}

//==============================================================================
ColourPicker::SwatchComp::SwatchComp(Model& m, ColourPicker& p,
                                     const std::vector<juce::Colour>& swatchColours)
    : Child(m, p), colours(swatchColours), selected(findModelColour())
{
}

// The point (40, 20) gives column 39 / 16 = 2 and row 19 / 16 = 1, so index 1 × 14 + 2 = 16. In a
// grid 225 wide the last x, 224, still gives column 13, so a row does not run over into the next.
int ColourPicker::SwatchComp::indexAt(juce::Point<int> position)
{
    // Truncating toward zero: the border pixel at 0 still counts as the first column and row.
    return (position.x - 1) / swatchCell + ((position.y - 1) / swatchCell) * swatchColumns;
}

juce::Rectangle<int> ColourPicker::SwatchComp::cellArea(int index)
{
    // Index 16 gives x = 33, y = 17 and a side of 15, which leaves a one-pixel line between
    // neighbouring cells.
    return {index % swatchColumns * swatchCell + 1, index / swatchColumns * swatchCell + 1, 15, 15};
}

juce::Rectangle<int> ColourPicker::SwatchComp::hoverArea(int index)
{
    // One pixel larger than the cell on each side, so the hover frame lies on the lines around it
    // and hides none of the colour.
    return {index % swatchColumns * swatchCell, index / swatchColumns * swatchCell, 17, 17};
}

std::optional<int> ColourPicker::SwatchComp::findModelColour() const
{
    // Whole colours are compared, alpha included, so a swatch that differs only in opacity does
    // not match.
    const auto colour = model.getColour();

    for (size_t i = 0; i < colours.size(); ++i)
        if (colours[i] == colour)
            return (int)i;

    return std::nullopt;
}

void ColourPicker::SwatchComp::broadcasterChanged(Broadcaster&)
{
    const auto found = findModelColour();

    if (found == selected)
        return;

    // The old and the new cell are enough to repaint, since the dot lies wholly inside its cell: 5
    // to 12 within a cell that spans 1 to 16.
    if (selected.has_value())
        repaint(cellArea(*selected));

    selected = found;

    if (selected.has_value())
        repaint(cellArea(*selected));
}

void ColourPicker::SwatchComp::paint(juce::Graphics& g)
{
    // This fill shows through as the grid lines and as the unused end of the last row.
    g.fillAll(juce::Colour(0xff101010));

    for (size_t i = 0; i < colours.size(); ++i)
    {
        g.setColour(colours[i]);
        g.fillRect(cellArea((int)i));
    }

    if (hovered.has_value())
    {
        g.setColour(juce::Colour(0xffffffff));
        g.drawRect(hoverArea(*hovered), 1);
    }

    if (selected.has_value() && *selected < (int)colours.size())
    {
        const auto colour = colours[(size_t)*selected];
        const auto area = hoverArea(*selected);
        // A dark dot on bright swatches and a light one on dark swatches keeps the mark readable.
        g.setColour(juce::Colour(colour.getPerceivedBrightness() > 0.35f ? 0xff101010 : 0xfff0f0f0));
        g.fillEllipse((float)area.getX() + 5.0f, (float)area.getY() + 5.0f, 7.0f, 7.0f);
    }
}

void ColourPicker::SwatchComp::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;

    const int index = indexAt(e.getPosition());

    // The last row may be part empty: with 20 colours, indices 20 to 27 are inside the grid but
    // have no colour.
    if (index >= 0 && index < (int)colours.size())
        model.setColour(colours[(size_t)index]);
}

void ColourPicker::SwatchComp::mouseMove(const juce::MouseEvent& e)
{
    const int index = indexAt(e.getPosition());

    // An empty hovered equals no index, so the first move over a swatch passes; further moves
    // within that cell stop here without a repaint.
    if (index < 0 || index >= (int)colours.size() || hovered == index)
        return;

    if (hovered.has_value())
        repaint(hoverArea(*hovered));

    hovered = index;
    repaint(hoverArea(index));
}

void ColourPicker::SwatchComp::mouseExit(const juce::MouseEvent&)
{
    // The frame's area comes from hovered, so the repaint has to precede the reset.
    if (hovered.has_value())
        repaint(hoverArea(*hovered));

    hovered.reset();
}

//==============================================================================
ColourPicker::ColourPicker(bool withAlpha, bool withSwatches, const std::vector<juce::Colour>& swatchColours)
    : hasAlpha(withAlpha), showSwatches(withSwatches),
      swatchRows(((int)swatchColours.size() + swatchColumns - 1) / swatchColumns)
{
    colourSpace = std::make_unique<ColourSpaceComp>(model, *this);
    model.addListener(colourSpace.get());
    hueStrip = std::make_unique<HueComp>(model, *this);
    model.addListener(hueStrip.get());

    if (hasAlpha)
    {
        opacityStrip = std::make_unique<OpacityComp>(model, *this);
        model.addListener(opacityStrip.get());
    }

    if (showSwatches)
    {
        swatchGrid = std::make_unique<SwatchComp>(model, *this, swatchColours);
        model.addListener(swatchGrid.get());
    }

    // JUCE does not draw what lies behind an opaque component, so the paint methods of these
    // children have to cover their whole bounds.
    colourSpace->setOpaque(true);
    hueStrip->setOpaque(true);

    if (opacityStrip != nullptr)
        opacityStrip->setOpaque(true);

    for (auto* child : std::initializer_list<juce::Component*>{colourSpace.get(), hueStrip.get(),
                                                               opacityStrip.get(), swatchGrid.get()})
        if (child != nullptr)
            addAndMakeVisible(child);

    // Last, so that the children have caught up before the picker's own listeners hear of a change.
    model.addListener(this);

    // Without keyboard focus the Return key would not reach keyPressed.
    setWantsKeyboardFocus(true);
    // swatchRows is rounded up, so 20 colours take (20 + 13) / 14 = 2 rows. The grid adds 16 per
    // row, 1 for the closing line and 8 for the gap: 185 becomes 32 + 194 = 226 with alpha, and
    // the field above keeps its height of 169.
    const int height =
        showSwatches ? swatchRows * swatchCell + (hasAlpha ? 194 : 230) : (hasAlpha ? 185 : 221);
    // This calls resized, which uses the field and hue strip unchecked, so it must follow their
    // creation.
    setSize(241, height);
}

ColourPicker::~ColourPicker()
{
    // From here on no model change reaches the picker's listeners. They still find all its
    // children alive in pickerClosing, as these are deleted only afterwards.
    model.removeListener(this);
    listeners.call([this](Listener& l) { l.pickerClosing(*this); });
    swatchGrid.reset();
    opacityStrip.reset();
    hueStrip.reset();
    colourSpace.reset();
}

void ColourPicker::setColour(juce::Colour colour)
{
    model.setColour(hasAlpha ? colour : colour.withAlpha((juce::uint8)255));
}

juce::Colour ColourPicker::getColour() const
{
    const auto colour = model.getColour();
    return hasAlpha ? colour : colour.withAlpha((juce::uint8)255);
}

void ColourPicker::paint(juce::Graphics& g)
{
    g.fillAll(pickerBackground);
}

void ColourPicker::resized()
{
    auto area = getLocalBounds().reduced(margin);

    if (swatchGrid != nullptr)
    {
        // Taken off before the strips so that the grid gets the full inner width: 241 - 16 = 225,
        // exactly 14 cells of 16 plus the closing line.
        swatchGrid->setBounds(area.removeFromBottom(swatchRows * swatchCell + 1));
        area.removeFromBottom(margin);
    }

    if (opacityStrip != nullptr)
    {
        opacityStrip->setBounds(area.removeFromRight(stripWidth));
        area.removeFromRight(margin);
    }

    hueStrip->setBounds(area.removeFromRight(stripWidth));
    area.removeFromRight(margin);
    // The field takes what is left: 225 - 28 = 197 wide with the hue strip alone, 169 with the
    // opacity strip as well.
    colourSpace->setBounds(area);
}

bool ColourPicker::keyPressed(const juce::KeyPress& key)
{
    // Returning false lets other keys travel on to the parent components.
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    colourChosen();
    return true;
}

void ColourPicker::broadcasterChanged(Broadcaster&)
{
    const auto colour = model.getColour();
    // Runs once per broadcast, so a single setColour can call a listener several times, at first
    // with a partly updated colour.
    listeners.call([this, colour](Listener& l) { l.pickerColourChanged(*this, colour); });
}

void ColourPicker::colourChosen()
{
    // Read from the model directly, so the alpha is passed on as stored, without the opaque
    // override in getColour.
    const auto colour = model.getColour();
    listeners.call([this, colour](Listener& l) { l.pickerColourChosen(*this, colour); });
}
