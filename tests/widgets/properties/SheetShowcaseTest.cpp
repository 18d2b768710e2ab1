// A sidebar-sized sheet with groups and every row kind over real attribute
// controllers, once whole with a row focused by Tab and once filtered. Set
// TAV_SHOWCASE_PNG to a file name to save both snapshots side by side.

#include "ControllerRig.h"

#include "foundation/text/LexicalConverters.h"
#include "widgets/properties/ButtonProperty.h"
#include "widgets/properties/ChoiceControllers.h"
#include "widgets/properties/CompositeProperty.h"
#include "widgets/properties/MappingProperty.h"
#include "widgets/properties/NullProperty.h"
#include "widgets/properties/PropertiesDisplay.h"
#include "widgets/properties/SliderController.h"
#include "widgets/properties/SpinnerControllers.h"
#include "values/attributes/SyncNotifier.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/Icons.h"

#include "support/WindowFixture.h"

#include <gtest/gtest.h>

using namespace controllerrig;

namespace
{
/** The model the sheet edits: one attribute per row. */
struct Model
{
    // Gives each attribute a SyncNotifier of its own. An attribute added below must also be added
    // to this list, or it is left without one.
    Model()
    {
        for (PersistableAttribute* a : std::initializer_list<PersistableAttribute*>{
                 &name, &velocity, &range, &steps, &mode, &mute, &colour, &info, &channel})
            a->addNotifier(std::make_unique<SyncNotifier>());
    }

    AttrString name{"Lead arpeggio"};
    CnAttrDouble velocity{0.75, 0.0, 1.0};
    CnAttrInt range{24, 1, 48};
    CnAttrInt steps{16, 1, 64};
    AttrEnum mode{3, 1};
    AttrBool mute{false};
    ColourProperty colour{juce::Colour(0xff4fc3f7)};
    AttrString info{"Plays the held notes upwards, one per step."};
    CnAttrInt channel{1, 1, 16};
};

struct NoAction : ButtonProperty::Controller
{
    void buttonClicked() override {}
};

class SheetShowcase : public testsupport::WindowFixture
{
protected:
    // Builds the same groups and rows into whichever display it is given. The test calls it twice,
    // so both sheets get controllers for the same model and handler. The order of rows matters:
    // the test finds rows of the Notes group by index, where 0 is Velocity range, 1 Steps, 2 Mode
    // and 3 Mute.
    void fill(PropertiesDisplay& display)
    {
        auto& h = handler;
        auto* general = display.addGroup("General", true);
        general->addProperty(std::make_unique<TextProperty>(
            "Name", 1, std::make_unique<TextAttributeController>(accessTo(model.name), h),
            std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::editable));
        // A fixed string has no attribute behind it, so this row is read-only and takes neither
        // the model nor the handler.
        general->addProperty(std::make_unique<TextProperty>(
            "Type", 1, std::make_unique<TextProperty::FixedStringController>("Arpeggiator"),
            std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::readOnly));
        general->addProperty(std::make_unique<ColourSwatchProperty>(
            "Colour", 1, std::make_unique<ColourAttributeController>(h, accessTo(model.colour), false),
            parent));

        auto* velocity = display.addGroup("Velocity", true);
        velocity->addProperty(std::make_unique<HorizontalSliderProperty>(
            "Velocity", 1,
            std::make_unique<SliderController<CnAttrDouble>>(accessTo(model.velocity), SyncNotification(), h),
            component::makeFlatSlider(lexical::normalPercent(), -1)));
        auto* notes = display.addGroup("Notes", true);
        // Style flags such as indented are joined by bitwise or to the number in the second
        // argument, so one integer carries both.
        notes->addProperty(std::make_unique<HorizontalSliderProperty>(
            "Velocity range", 1 | PropertyEditor::indented,
            std::make_unique<SliderController<CnAttrInt>>(accessTo(model.range), SyncNotification(), h),
            component::makeFlatSlider(lexical::integer(), -1)));

        notes->addProperty(
            std::make_unique<SpinnerProperty>("Steps", 1,
                                              std::make_unique<SpinnerController<CnAttrInt>>(
                                                  accessTo(model.steps), SyncNotification(), h, "", 1.0),
                                              component::makeStandardSpinner()));
        notes->addProperty(std::make_unique<DropDownProperty>(
            "Mode", 1,
            std::make_unique<DropDownController>(
                accessTo(model.mode), juce::StringArray{"Up", "Down", "Up and down"}, SyncNotification(), h),
            component::makeRoundedDropDown()));
        notes->addProperty(std::make_unique<BoolProperty>(
            "Mute", 1,
            std::make_unique<BoolAttributeController>(accessTo(model.mute), SyncNotification(), h)));

        // Held in a local first because the child rows are added through the CompositeProperty
        // type. Both must go in before the move below, which leaves pair null.
        auto pair = std::make_unique<CompositeProperty>("Channel and mode", 1, 200, 23);
        pair->addProperty(
            std::make_unique<SpinnerProperty>("Channel", 0,
                                              std::make_unique<SpinnerController<CnAttrInt>>(
                                                  accessTo(model.channel), SyncNotification(), h, "", 1.0),
                                              component::makeStandardSpinner()),
            RowLayout::ItemSpec(60, -1).setGaps(2));
        // Bound to the same attribute as the Mode row above, so two drop-downs in one sheet edit a
        // single value.
        pair->addProperty(std::make_unique<DropDownProperty>(
                              "Mode", 0,
                              std::make_unique<DropDownController>(
                                  accessTo(model.mode), juce::StringArray{"Up", "Down", "Up and down"},
                                  SyncNotification(), h),
                              component::makeRoundedDropDown()),
                          RowLayout::ItemSpec(100, -1).setGaps(2));
        notes->addProperty(std::move(pair));
        notes->addProperty(
            std::make_unique<ButtonProperty>("Reset", 1, 100, "Reset notes", std::make_unique<NoAction>()));
        notes->addProperty(std::make_unique<MappingProperty>(
            "Learn", 1, component::makeSvgPushButton("framework/midi.svg", juce::Colours::white)));

        auto* reference = display.addGroup("Reference", true);
        auto heading = std::make_unique<NullProperty>("Inlets", 1 | PropertyEditor::heading);
        // The callback places the button as a square as high as the label, with its right edge at
        // x 130. A label 20 high gives x 110 and width 20. The 130 repeats the label width set in
        // shown(), so the two must change together.
        heading->addComponent(component::makeSvgPushButton("framework/info.svg", juce::Colours::white),
                              [](PropertyEditor& row, juce::Component& c)
                              {
                                  const auto label = row.getLabelBounds();
                                  c.setBounds(130 - label.getHeight(), label.getY(), label.getHeight(),
                                              label.getHeight());
                              });
        reference->addProperty(std::move(heading));
        reference->addProperty(
            std::make_unique<TextProperty>("Info", 1 | PropertyEditor::dim,
                                           std::make_unique<TextAttributeController>(accessTo(model.info), h),
                                           std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()),
                                           TextProperty::Access::editable, TextProperty::Mode::multiLine));
        reference->addProperty(std::make_unique<TextProperty>(
            "Right-aligned", 1 | PropertyEditor::rightAligned,
            std::make_unique<TextProperty::FixedStringController>("label flag 8"),
            std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::readOnly));

        // The one group added with false, where the others pass true. Its row carries a text that
        // should not turn up in the snapshot.
        display.addGroup("Closed group", false)
            ->addProperty(std::make_unique<TextProperty>(
                "Hidden", 1, std::make_unique<TextProperty::FixedStringController>("never shown"),
                std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::readOnly));
    }

    // Sizes a filled display and puts it in the parent at the given x. Ownership stays with the
    // caller's unique_ptr, since the parent only refers to its children. The width of 300 has to
    // fit the test's arithmetic: sheets at 0 and 304 leave a gap of 4 and end at 604, the parent's
    // width.
    static PropertiesDisplay& shown(std::unique_ptr<PropertiesDisplay>& display, juce::Component& parent,
                                    int x)
    {
        display->setLabelWidth(130);
        display->setRowHeight(23);
        parent.addAndMakeVisible(*display);
        display->setBounds(x, 0, 300, 720);
        return *display;
    }

    // The rows' controllers are built on the handler and the model. The displays are locals of the
    // test body, so they are destroyed before these members.
    HistoryHandler handler;
    Model model;
    juce::Component parent;
};
} // namespace

TEST_F(SheetShowcase, ASidebarSheetWithGroupsEveryRowKindAFilterAndAFocusedRow)
{
    parent.setSize(604, 720);
    auto whole = std::make_unique<PropertiesDisplay>();
    auto filtered = std::make_unique<PropertiesDisplay>();
    fill(*whole);
    fill(*filtered);
    shown(whole, parent, 0);
    shown(filtered, parent, 304);
    // A component can take keyboard focus only while it is showing, so the parent must be on the
    // desktop and visible before the focus steps below.
    parent.addToDesktop(0);
    parent.setVisible(true);
    whole->updateLayout();

    filtered->setFilterEnabled(true);
    filtered->setFilterText("vel");
    // None of this group's row names, Inlets, Info and Right-aligned, contains "vel", so the whole
    // group has to disappear.
    EXPECT_FALSE(filtered->isGroupShown(filtered->findGroup("Reference")));
    auto* filteredNotes = filtered->findGroup("Notes");
    EXPECT_TRUE(filtered->isGroupShown(filteredNotes));
    // "Velocity range" has to match the lower-case "vel", so the filter must ignore case. "Steps"
    // in the same group does not match, which shows that rows are filtered one by one.
    EXPECT_TRUE(filtered->isRowShown(filteredNotes->getProperty(0)));
    EXPECT_FALSE(filtered->isRowShown(filteredNotes->getProperty(1)));

    // Tab from the drop-down's row to the next widget: the check box.
    auto* notes = whole->findGroup("Notes");
    // The cast to a reference throws if another kind of row sits at this index, so a changed order
    // in fill() stops the test here instead of focusing the wrong widget.
    auto& mode = dynamic_cast<DropDownProperty&>(*notes->getProperty(2)).getDropDown();
    mode.grabKeyboardFocus();
    // Passing true moves forwards, as Tab does, without a real key event.
    mode.moveKeyboardFocusToSibling(true);
    auto& mute = dynamic_cast<BoolProperty&>(*notes->getProperty(3)).getCheckbox();
    // Passing true also accepts focus held by a child of the check box. On failure the message
    // names the component that has it.
    EXPECT_TRUE(mute.hasKeyboardFocus(true))
        << "focused: "
        << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                ? juce::Component::getCurrentlyFocusedComponent()->getName()
                : juce::String("nothing"))
        << ", drop-down focused: " << mode.hasKeyboardFocus(true);
    // The condition is never true, so the loop runs to its limit of 200 and pending messages are
    // handled before the picture is taken.
    loop.runUntil([] { return false; }, 200);

    const auto snapshot = parent.createComponentSnapshot(parent.getLocalBounds());
    // This point lies in the unfiltered sheet, 10 from its right edge and 20 above its bottom.
    // Enough extra rows in fill() would cover it and make the check fail.
    EXPECT_EQ(snapshot.getPixelAt(290, 700), juce::Colour(0xff282a36))
        << "the sheet's background below its rows";

    // The default is empty, so without the variable no file is written.
    const auto png = juce::SystemStats::getEnvironmentVariable("TAV_SHOWCASE_PNG", {});
    if (png.isNotEmpty())
    {
        // juce::File expects an absolute path.
        juce::File file(png);
        // FileOutputStream appends to an existing file, so an older picture has to go first or the
        // new one would land behind it.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(snapshot, out);
    }
    // The checks above use EXPECT, not ASSERT, so a failed one still reaches this line.
    parent.removeFromDesktop();
}
