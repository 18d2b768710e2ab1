#include "ui/window/ParametersUi.h"

#include "core/parameters/ParameterMonitor.h"
#include "foundation/parameters/ParameterChanger.h"
#include "foundation/parameters/ParameterReader.h"
#include "foundation/text/LexicalConverters.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/ParamChangeAction.h"
#include "mappings/sinks/ExternalParameterSinkProvider.h"
#include "ui/mappings/MappableFactories.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/layout/TitleContainerComp.h"
#include "widgets/properties/EditorBase.h"

namespace
{
const juce::Colour tilesBackground{0xff1a1a28};
const juce::Colour tileColour{0xff2b2e37};
const juce::Colour labelColour{0xffb0b0b0};
constexpr int labelHeight = 20;
} // namespace

/**
    One tile: the label and the knob of one parameter. A knob's gesture is
    bracketed as one host change gesture and recorded as one undo step when it
    ends. A value that arrives outside a gesture (a mapping setting the knob)
    is made a closed gesture and a step of its own at once, so that no host
    gesture is left open waiting for a drag that may never come.
*/
class ParametersUi::Row : public juce::Component,
                          public ParameterMonitor::Listener,
                          public AbstractRotary::Listener
{
public:
    Row(int parameterIndex, ActionHandler& actions, ParameterMonitor& parameterMonitor,
        ParameterChanger& parameterChanger, ParameterReader& parameterReader,
        controller::LocalMappings& localMappings, keyboard::Shortcuts& shortcuts)
        : index(parameterIndex), actionHandler(actions), monitor(parameterMonitor), changer(parameterChanger),
          reader(parameterReader), label(makeLabel(labelFor(parameterIndex), -4)),
          rotary(component::makeMappableFlatRotary(lexical::normalPercent2(),
                                                   controller::makeExternalParameterSinkTag(parameterIndex),
                                                   localMappings, shortcuts))
    {
        label->setJustificationType(juce::Justification::centred);
        label->setColour(juce::Label::textColourId, labelColour);

        currentValue = reader.getParameterValue(index);
        rotary->setValue(currentValue, false);

        monitor.addListener(index, this);
        rotary->addListener(this);
        addAndMakeVisible(*label);
        addAndMakeVisible(*rotary);
    }

    ~Row() override
    {
        monitor.removeListener(this);
        rotary->removeListener(this);
    }

    void parameterChanged(int changedIndex, float value) override
    {
        if (changedIndex != index)
            return;
        rotary->setValue(value, false);
        // Outside a gesture this is where the next change starts from; inside one, the gesture's own
        // start value stands.
        if (!dragging)
            currentValue = value;
    }

    void rotaryDragStarted(AbstractRotary*) override
    {
        if (dragging)
            return;
        changer.beginParameterChangeGesture(index);
        dragging = true;
        startValue = currentValue;
    }

    void rotaryValueChanged(AbstractRotary*, double value) override
    {
        if (!dragging)
        {
            // The knob holds the new value already: the step starts from the last value sent or seen.
            rotaryDragStarted(nullptr);
            currentValue = value;
            changer.setParameterNotifyingHost(index, (float)value);
            rotaryDragEnded(nullptr);
            return;
        }
        currentValue = value;
        changer.setParameterNotifyingHost(index, (float)value);
    }

    void rotaryDragEnded(AbstractRotary*) override
    {
        if (!dragging)
            return;
        changer.endParameterChangeGesture(index);
        dragging = false;
        if (startValue == currentValue)
            return;
        // The parameter holds the new value already, so the step is recorded, not performed.
        std::shared_ptr<AbstractAction> step =
            makeParamChangeAction(changer, index, (float)startValue, (float)currentValue);
        actionHandler.addToHistory(std::move(step), true);
    }

    void resized() override
    {
        const int w = getWidth();
        const int h = getHeight();
        const int top = juce::jmin(h, labelHeight);
        label->setBounds(0, 0, w, top);
        rotary->setBounds(0, top, w, juce::jmax(h - labelHeight, 0));
        rotary->setVisible(h > labelHeight);
    }

    void paint(juce::Graphics& g) override
    {
        g.setColour(tileColour);
        g.fillRoundedRectangle(getLocalBounds().toFloat(), 5.0f);
    }

    component::MappableFlatRotary& getRotary() noexcept { return *rotary; }

private:
    const int index;
    ActionHandler& actionHandler;
    ParameterMonitor& monitor;
    ParameterChanger& changer;
    ParameterReader& reader;
    std::unique_ptr<juce::Label> label;
    std::unique_ptr<component::MappableFlatRotary> rotary;
    bool dragging = false;
    double startValue = 0.0;
    double currentValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE(Row)
};

ParametersUi::ParametersUi(ParameterMonitor& monitorToUse, ParameterChanger& changerToUse,
                           ParameterReader& readerToUse, EditorBase& editorToUse,
                           controller::LocalMappings& mappings)
    : monitor(monitorToUse), changer(changerToUse), reader(readerToUse), editor(editorToUse),
      localMappings(mappings)
{
    auto ownedTiles = std::make_unique<component::Tiles>(*this);
    tiles = ownedTiles.get();
    titleContainer = std::make_unique<TitleContainerComp>(ownedTiles.release());
    titleContainer->getTitle()->setTitle("Performance");
    titleContainer->getTitle()->setSubtitle("Parameters");

    tiles->setBackgroundColour(tilesBackground);
    tiles->setMinimumTileWidth(tileSize);
    tiles->setTileHeight(tileSize);
    tiles->setGap(1);
    addAndMakeVisible(*titleContainer);
}

// The container deletes the tiles, whose rows unregister from the monitor this panel borrows.
ParametersUi::~ParametersUi() = default;

juce::String ParametersUi::labelFor(int index)
{
    return "PARAM " + juce::String(index).paddedLeft('0', 3);
}

std::unique_ptr<juce::Component> ParametersUi::createTile(int index)
{
    if (index < 0 || index >= numParameters)
        return nullptr;
    return std::make_unique<Row>(index, editor.getActionHandler(), monitor, changer, reader, localMappings,
                                 editor.getShortcuts());
}

void ParametersUi::resized()
{
    titleContainer->setBounds(getLocalBounds());
}

std::unique_ptr<ParametersUi> makeParametersUi(ParameterMonitor& monitor, ParameterChanger& changer,
                                               ParameterReader& reader, EditorBase& editor,
                                               controller::LocalMappings& localMappings)
{
    return std::make_unique<ParametersUi>(monitor, changer, reader, editor, localMappings);
}
