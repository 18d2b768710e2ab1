// A header bar as the editor builds it through the widget manager, with every
// header widget, the metre displays, and rows of flat sliders and rotaries,
// one of each focused by Tab. Set TAV_SHOWCASE_PNG to a file name to save a
// snapshot, TAV_SHOWCASE_SECONDS to keep the window up for a screenshot.

#include "HeaderFakes.h"
#include "ToolbarFakes.h"

#include "foundation/text/LexicalConverters.h"
#include "patch/settings/TransportSettings.h"
#include "timing/time/Metre.h"
#include "ui/header/CPUMeterWidget.h"
#include "ui/header/CommandButtonBase.h"
#include "ui/header/HeaderFactories.h"
#include "ui/header/HeaderWidgets.h"
#include "ui/header/ImagePanel.h"
#include "ui/header/MetroTextLabel.h"
#include "ui/header/MidiIndicator.h"
#include "ui/header/ProgramNameComponent.h"
#include "ui/header/SvgCommandButton.h"
#include "ui/header/TempoComponent.h"
#include "ui/header/TickDisplay.h"
#include "ui/header/TimeSignatureComponent.h"
#include "ui/header/UndoRedoButton.h"
#include "ui/header/WidgetFactories.h"
#include "ui/header/WidgetManager.h"
#include "widgets/controls/FlatRotary.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/gfx/Icons.h"
#include "widgets/lookandfeel/HeaderComponent.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"

using namespace headertest;

namespace
{
// Holds the fakes, the widget manager and all controls as members, so the displays already exist
// when the constructor body arranges them. The body places the widgets, fills the fakes with
// sample values and then signals one frame.
class HeaderShowcase : public juce::Component
{
public:
    HeaderShowcase()
    {
        // The factories are filled and given to the manager before the first place(), which relies
        // on the manager to create widgets by type number.
        addHeaderWidgetFactories(factories, frames, audio, undo);
        manager.setServices(nullptr, &factories, &subscriptions, nullptr, nullptr, &commands, &core, &undo,
                            &actions, nullptr);

        addAndMakeVisible(header);
        addAndMakeVisible(lower);

        // Positions are relative to the parent strip, so they can be set before resized() has
        // given the strips their own bounds. These ids are fixed because the loops below look the
        // buttons up again.
        place(header, 3, 1001, 8, 8, 26, 26);
        place(header, 3, 1002, 36, 8, 26, 26);
        place(header, 14, 1026, 70, 8, 26, 26);
        place(header, 14, 1027, 98, 8, 26, 26);
        for (auto id : {1001, 1002})
        {
            // place() has to have created this id as an SvgCommandButton, since the result of the
            // cast is used without a check. The same holds for the other casts in this
            // constructor.
            auto* button = dynamic_cast<SvgCommandButton*>(manager.findWidget(id));
            const juce::String path = id == 1001 ? "framework/prev.svg" : "framework/next.svg";
            button->setImages(loadIcon(path, juce::Colour(0xffd8d8d8)), loadIcon(path, juce::Colour(0xffc8c8c8)),
                              loadIcon(path, juce::Colour(0xffc0c0c0)));
            button->setInsets(5, 3, 5, 3);
        }
        for (auto id : {1026, 1027})
        {
            auto* button = dynamic_cast<UndoRedoButton*>(manager.findWidget(id));
            // The two buttons share a class and differ by mode: 1026 gets 0 and 1027 gets 1.
            button->setMode(id == 1026 ? 0 : 1);
            button->setInsets(3, 3, 3, 3);
        }

        name.setText("Evening Arpeggios*");
        header.addAndMakeVisible(name);
        name.setBounds(140, 8, 220, 26);

        tick.setBounds(380, 10, 110, 22);
        tempo->setBounds(500, 10, 70, 22);
        numerator->setBounds(580, 10, 20, 22);
        denominator->setBounds(606, 10, 20, 22);
        // The casts give the list one element type, as the four displays are of different classes.
        for (juce::Component* c : {static_cast<juce::Component*>(&tick), static_cast<juce::Component*>(tempo.get()),
                                   static_cast<juce::Component*>(numerator.get()),
                                   static_cast<juce::Component*>(denominator.get())})
            header.addAndMakeVisible(c);

        caption.setText("Tempo");
        caption.setColour(juce::Colour(0xff1d1d1d));
        lower.addAndMakeVisible(caption);
        caption.setBounds(8, 4, 60, 20);

        place(lower, 26, 1028, 70, 2, 26, 26);
        place(lower, 8, 1009, 100, 2, 80, 26);
        // Ids from nextWidgetId() serve widgets that nothing here looks up later.
        place(lower, 5, manager.nextWidgetId(), 190, 2, 70, 26);
        place(lower, 9, manager.nextWidgetId(), 265, 2, 60, 26);
        place(lower, 12, manager.nextWidgetId(), 330, 2, 26, 26);
        place(lower, 13, manager.nextWidgetId(), 360, 2, 26, 26);
        place(lower, 24, manager.nextWidgetId(), 395, 2, 60, 26);

        auto* indicator = dynamic_cast<MidiIndicator*>(manager.findWidget(1028));
        indicator->triggerIn();
        indicator->triggerOut();
        // Sample values go in before the frame call below. Writing to these fields triggers
        // nothing by itself, so values set after that call would wait for another frame.
        audio.cpuLoad = 37.6f;
        core.voices = 12;
        undo.undoable = true;
        signatures.signature.bpm = 128.0;
        signatures.signature.numerator = 7;
        signatures.signature.denominator = 8;
        transport.info.position = 29.5;
        frames.callListeners();

        // Four of each control with the values 0, 1/3, 2/3 and 1. The sliders stack downwards from
        // y 110 to 200, and the rotaries run rightwards from x 320 to 560, ending at 620 within
        // the width of 660.
        for (int i = 0; i < 4; ++i)
        {
            auto slider = std::make_unique<FlatSlider>(lexical::decimal(), -1);
            slider->setValue(i / 3.0, false);
            slider->setBounds(20, 110 + i * 30, 260, 22);
            addAndMakeVisible(*slider);
            // Moving the pointer leaves the control at the same address, so the parent's link to
            // it stays valid. The vector owns the control; addAndMakeVisible() does not.
            sliders.push_back(std::move(slider));

            auto rotary = std::make_unique<FlatRotary>(lexical::decimal());
            rotary->setValue(i / 3.0, false);
            rotary->setBounds(320 + i * 80, 110, 60, 76);
            addAndMakeVisible(*rotary);
            rotaries.push_back(std::move(rotary));
        }

        // Triggers resized(), which lays out the two strips. The window later takes its own size
        // from this one.
        setSize(660, 240);
    }

    void resized() override
    {
        header.setBounds(0, 0, getWidth(), 42);
        lower.setBounds(0, 50, getWidth(), 30);
    }

    void paint(juce::Graphics& g) override { g.fillAll(getStyleColour(1)); }

    // Creates a widget through the manager, sizes it and keeps it alive in `widgets`. It returns
    // void because ASSERT_NE needs that and could not stand in the constructor itself. A failure
    // ends only this call, and the constructor continues without the widget.
    void place(juce::Component& parent, int type, int id, int x, int y, int w, int h)
    {
        auto widget = manager.createWidget(&parent, type, id, {}, x, y, true);
        ASSERT_NE(widget, nullptr) << type;
        widget->setSize(w, h);
        widgets.push_back(std::move(widget));
    }

    // Comes first so that the standalone type is set before any display is built and restored
    // after the last one is destroyed.
    ScopedWrapper standalone{7};
    PerFrame frames;
    AudioState audio;
    FakeUndo undo;
    FakeCore core;
    RecordingCommands commands;
    RecordingActionHandler actions;
    UsesParameters::SubscriptionList subscriptions;
    WidgetFactories factories;
    // Declared after the services it points to and before `widgets`, so the widgets are destroyed
    // first, then the manager, then the services.
    WidgetManager manager;
    Metre metre;
    FakeSignatures signatures;
    FakeTransport transport;
    TransportSettings settings;
    RecordingPlayer player;

    HeaderComponent header{true, getStyleColour(0)};
    HeaderComponent lower{false, juce::Colour(0xffd8d8d8)};
    ProgramNameComponent name{commands};
    MetroTextLabel caption;
    // The displays are built from the metre, fakes and player above, so those must stay declared
    // earlier and outlive them.
    TickDisplay tick{metre, transport, signatures, frames, player};
    std::unique_ptr<TempoComponent> tempo = component::makeTempoComponent(metre, signatures, frames, actions);
    std::unique_ptr<TimeSignatureComponent> numerator =
        component::makeTimeSignatureComponent(true, metre, signatures, frames, actions, settings);
    std::unique_ptr<TimeSignatureComponent> denominator =
        component::makeTimeSignatureComponent(false, metre, signatures, frames, actions, settings);
    std::vector<std::unique_ptr<Widget>> widgets;
    std::vector<std::unique_ptr<FlatSlider>> sliders;
    std::vector<std::unique_ptr<FlatRotary>> rotaries;
};
} // namespace

struct HeaderShowcaseWindow : testsupport::WindowFixture
{
};

TEST_F(HeaderShowcaseWindow, EveryHeaderWidgetAndFlatControlsFocusedByTab)
{
    // Set before any component exists, and reset only after the inner block has destroyed the
    // window and its content.
    juce::LookAndFeel::setDefaultLookAndFeel(RYNLookAndFeel::getInstance());
    {
        juce::DocumentWindow window("Header", juce::Colours::black, 0, true);
        window.setUsingNativeTitleBar(true);
        auto* showcase = new HeaderShowcase();
        // The window takes ownership of the showcase, which is why it is created with plain new
        // and never deleted here. The second argument fits the window to the content's size.
        window.setContentOwned(showcase, true);
        window.setTopLeftPosition(20, 20);
        window.setVisible(true);
        window.toFront(true);
        // The condition never holds, so the loop runs for the full time, letting the window appear
        // before focus is requested.
        loop.runUntil([] { return false; }, 300);

        // The second slider and the third rotary take the focus by Tab, as the keyboard would bring them.
        showcase->sliders[1]->grabKeyboardFocus();
        // Grabbing the focus does not report Tab as its cause, so the handler is called again with
        // that cause. shouldDrawFocus() is then expected to be true.
        showcase->sliders[1]->focusGained(juce::Component::focusChangedByTabKey);
        EXPECT_TRUE(showcase->sliders[1]->shouldDrawFocus());
        // Taken now because only one component can hold the keyboard focus; the next grab takes it
        // away from the slider.
        const auto sliderShot = showcase->createComponentSnapshot(showcase->getLocalBounds());
        showcase->rotaries[2]->grabKeyboardFocus();
        showcase->rotaries[2]->focusGained(juce::Component::focusChangedByTabKey);
        EXPECT_TRUE(showcase->rotaries[2]->shouldDrawFocus());

        const auto snapshot = showcase->createComponentSnapshot(showcase->getLocalBounds());
        EXPECT_EQ(snapshot.getWidth(), showcase->getWidth());

        const auto png = juce::SystemStats::getEnvironmentVariable("TAV_SHOWCASE_PNG", {});
        if (png.isNotEmpty())
        {
            // Twice the height holds both shots: the focused slider on top and the focused rotary
            // below. At 660 by 240 each, the picture is 660 by 480.
            juce::Image both(juce::Image::ARGB, snapshot.getWidth(), snapshot.getHeight() * 2, true);
            juce::Graphics g(both);
            g.drawImageAt(sliderShot, 0, 0);
            g.drawImageAt(snapshot, 0, snapshot.getHeight());
            juce::File file(png);
            // FileOutputStream appends to an existing file, so an old picture has to go first.
            file.deleteFile();
            juce::FileOutputStream out(file);
            juce::PNGImageFormat().writeImageToStream(both, out);
        }

        // Unset or 0 still runs the loop for 100 ms, while 5 keeps the window up for 5000 ms.
        const auto seconds = juce::SystemStats::getEnvironmentVariable("TAV_SHOWCASE_SECONDS", "0").getIntValue();
        loop.runUntil([] { return false; }, juce::jmax(100, seconds * 1000));
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}
