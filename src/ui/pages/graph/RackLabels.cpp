/*
 * Builds tilted name tags and fades them in over the editor once their delay has passed. A request
 * makes a label that the map owns, and the pending list keeps a raw pointer to it with its due
 * time. A 100 ms timer moves due labels into one shared container, fits the container around them
 * and fades it in once. Clearing drops container, pending list and map together, because the first
 * two only point at labels the map owns. A label is laid out for the zoom at the moment it is
 * requested and does not follow later zooming.
 */
#include "ui/pages/graph/RackLabels.h"

#include "foundation/resources/FontHolder.h"
#include "patch/settings/RackSettings.h"
#include "ui/pages/graph/ToolRules.h"

namespace
{

// 30 degrees in radians. JUCE turns clockwise for positive angles because y grows downwards, so
// the negative angle of kind 0 makes the text rise to the right.
constexpr float tilt = 0.5235987901687622f;

} // namespace

// Lays the label out flat, turns and scales that layout, then shifts it so that the component's
// own top left is (0, 0). The position is worked back from the turned corner, in canvas units.
Rack::ContextualLabels::Label::Label(const Key& key, juce::Point<int> anchor, double zoom)
    : text(rack::tools::labelText(key.text)),
      font(FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(2)))
{
    setAlwaysOnTop(true);
    setInterceptsMouseClicks(false, false);

    const float textWidth = font.getStringWidthFloat(text), fontHeight = font.getHeight();
    textArea = {8.0f, 8.0f, textWidth, fontHeight};
    // The box keeps 4 units free on each side of the full area, which leaves the drop shadow room
    // before the component's edge cuts it.
    box = {4.0f, 4.0f, textWidth + 8.0f, fontHeight + 8.0f};
    angle = key.kind == 0 ? -tilt : key.kind == 2 ? tilt : 0.0f;

    const auto scaleAndTurn = juce::AffineTransform::scale((float)zoom).rotated(angle);
    const juce::Rectangle<float> full(0.0f, 0.0f, textWidth + 16.0f, fontHeight + 16.0f);
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    // Once turned, each extreme can come from a different corner, so all four are measured. At
    // zoom 1 a text of 100 by 16 has a full area of 116 by 32; tilted up it spans y from -58 to
    // about 27.7, and the translation below moves it down by 58.
    for (auto corner : {full.getTopLeft(), full.getTopRight(), full.getBottomLeft(), full.getBottomRight()})
    {
        const auto p = corner.transformedBy(scaleAndTurn);
        minX = first ? p.x : juce::jmin(minX, p.x);
        minY = first ? p.y : juce::jmin(minY, p.y);
        maxX = first ? p.x : juce::jmax(maxX, p.x);
        maxY = first ? p.y : juce::jmax(maxY, p.y);
        first = false;
    }
    boundingBox = {minX, minY, maxX - minX, maxY - minY};
    transform = scaleAndTurn.translated(-minX, -minY);
    setSize((int)boundingBox.getWidth(), (int)boundingBox.getHeight());

    const auto z = (float)zoom;
    if (key.kind == 0)
    {
        // The bottom left corner of the white box lands 4 screen pixels above the anchor. Dividing
        // by the zoom turns pixels into canvas units: at zoom 2 a corner y of 40 gives (-40 - 4) /
        // 2 = -22.
        const auto corner = juce::Point<float>(4.0f, fontHeight + 12.0f).transformedBy(transform);
        position = anchor + juce::Point<int>((int)(-corner.x / z), (int)((-corner.y - 4.0f) / z));
    }
    else
    {
        const auto corner = juce::Point<float>(4.0f, 4.0f).transformedBy(transform);
        position = anchor + juce::Point<int>((int)(-corner.x / z), (int)((4.0f - corner.y) / z));
    }
    setComponentEffect(&shadow);
}

void Rack::ContextualLabels::Label::paint(juce::Graphics& g)
{
    g.addTransform(transform);
    g.setColour(juce::Colours::white);
    g.fillRoundedRectangle(box, 2.0f);
    g.setColour(juce::Colour(0xff404040));
    g.setFont(font);
    g.drawText(text, textArea, juce::Justification::centred, false);
}

//==============================================================================
Rack::ContextualLabels::ContextualLabels(Rack& rack) : rack(rack) {}

Rack::ContextualLabels::~ContextualLabels()
{
    stopTimer();
    container.reset();
    pending.clear();
    labels.clear();
}

void Rack::ContextualLabels::add(const Key& key, juce::Point<int> anchor, int delayMilliseconds)
{
    if (labels.count(key) != 0)
        return;
    auto label = std::make_unique<Label>(key, anchor, rack.getServices().settings.getZoom());
    // The raw pointer stays valid when the label moves into the map below, since only its
    // ownership changes hands. A negative delay counts as 0.
    pending.push_back(
        {juce::Time::getMillisecondCounter() + (juce::uint32)juce::jmax(0, delayMilliseconds), label.get()});
    labels[key] = std::move(label);
    // Starting a running timer again would reset its interval, so a quick run of requests could
    // keep putting the tick off.
    if (!isTimerRunning())
        startTimer(100);
}

void Rack::ContextualLabels::clear()
{
    if (container != nullptr)
    {
        // The labels go with the keys below; the container must not outlive its children's owners.
        container->removeAllChildren();
        container.reset();
    }
    shown = false;
    pending.clear();
    labels.clear();
    stopTimer();
}

int Rack::ContextualLabels::getNumShown() const noexcept
{
    return container == nullptr ? 0 : container->getNumChildComponents();
}

std::vector<Rack::ContextualLabels::Label*> Rack::ContextualLabels::getLabels() const
{
    std::vector<Label*> result;
    for (const auto& [key, label] : labels)
        result.push_back(label.get());
    return result;
}

juce::Component* Rack::ContextualLabels::layerParent() const
{
    if (auto* layer = rack.getServices().labelLayer)
        return layer;
    // Null while the canvas is itself the top level component; the timer then keeps ticking and
    // the labels stay pending.
    return rack.getTopLevelComponent() != &rack ? rack.getTopLevelComponent() : nullptr;
}

void Rack::ContextualLabels::timerCallback()
{
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
    {
        clear();
        return;
    }

    auto* parent = layerParent();
    if (parent == nullptr)
        return;

    const auto now = juce::Time::getMillisecondCounter();
    bool moved = false;
    for (auto it = pending.begin(); it != pending.end();)
    {
        if (now < it->first)
        {
            ++it;
            continue;
        }
        if (container == nullptr)
        {
            container = std::make_unique<juce::Component>();
            container->setAlwaysOnTop(true);
            container->setInterceptsMouseClicks(false, false);
        }
        container->addAndMakeVisible(it->second);
        it = pending.erase(it);
        moved = true;
    }

    if (moved)
    {
        // A new label can move the container's top left, so the union covers the earlier labels
        // too and the second loop places every child again relative to it.
        juce::Rectangle<int> area;
        for (auto* child : container->getChildren())
        {
            auto* label = static_cast<Label*>(child);
            const auto topLeft = parent->getLocalPoint(&rack, label->getCanvasPosition());
            const auto bounds =
                label->getBoundingBox().withPosition(topLeft.toFloat()).getSmallestIntegerContainer();
            area = area.isEmpty() ? bounds : area.getUnion(bounds);
        }
        container->setBounds(area);
        for (auto* child : container->getChildren())
        {
            auto* label = static_cast<Label*>(child);
            label->setTopLeftPosition(parent->getLocalPoint(&rack, label->getCanvasPosition()) -
                                      area.getPosition());
        }
    }

    if (container != nullptr && !shown)
    {
        // Added hidden, because the fade makes it visible itself. Labels that fall due later join
        // the visible container without another fade.
        parent->addChildComponent(*container);
        container->toFront(false);
        juce::Desktop::getInstance().getAnimator().fadeIn(container.get(), 30);
        shown = true;
    }
    // Shown labels still need the tick, which wipes them when a menu or dialog opens.
    if (pending.empty() && container == nullptr)
        stopTimer();
}
