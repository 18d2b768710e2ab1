/*
 * Tests property rows with fake models behind them. Values go from the model to the widget when a
 * row is built or the model broadcasts, and from the widget to the model when input is committed.
 * The fakes record what they are told. A row owns its model, so where a test must see calls made
 * while the row is destroyed, it passes in its own list through log. Some widget notifications
 * arrive as messages, and settle runs the loop so that they are delivered. Tests that open popups
 * or pickers use a window fixture.
 */
#include "RowFakes.h"

#include "foundation/text/LexicalConverters.h"
#include "widgets/properties/ButtonProperty.h"
#include "widgets/properties/CompositeProperty.h"
#include "widgets/properties/MappingProperty.h"
#include "widgets/properties/NullProperty.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/factories/ComponentFactories.h"

#include "support/WindowFixture.h"

#include <gmock/gmock.h>

using namespace rowfakes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
using PropertyRows = testsupport::GuiFixture;

std::unique_ptr<juce::TextEditor> textEditor()
{
    return std::unique_ptr<juce::TextEditor>(makeStyledTextEditor());
}

/** Lets a text field's messages (text changed, Return) reach its listeners. */
void settle(testsupport::MessageLoop& loop)
{
    // The condition is never true, so the call can end only at its limit, which gives posted
    // messages time to be handled.
    loop.runUntil([] { return false; }, 30);
}

// The key goes straight to the field, so no window or focus is needed, but the row reacts only
// once the loop has run.
void pressReturn(testsupport::MessageLoop& loop, juce::TextEditor& field)
{
    field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    settle(loop);
}

// Gives a default-constructed model to the row and leaves model as a plain pointer to it, good
// only while the row lives. The row has read the model by the time this returns, so later changes
// need a broadcast or another trigger to show. Settings that matter during construction, such as
// editable or alpha, need a model built by hand.
template <typename Row, typename Model, typename... Args>
std::unique_ptr<Row> makeRow(Model*& model, Args&&... args)
{
    auto owned = std::make_unique<Model>();
    model = owned.get();
    return std::make_unique<Row>("Row", PropertyEditor::hasLabel, std::move(owned),
                                 std::forward<Args>(args)...);
}

/** A row that counts how often it is asked to place its widgets. */
struct CountingRow : PropertyEditor
{
    CountingRow() : PropertyEditor("Counting", hasLabel, std::make_unique<juce::Component>(), 100, 23) {}
    void resized() override { ++placements; }
    int placements = 0;
};
} // namespace

TEST_F(PropertyRows, TextThatTheModelRefusesIsReplacedByTheModelsValueAfterReturn)
{
    auto model = std::make_unique<TextModel>("old");
    auto* m = model.get();
    // The fake still logs the attempt but keeps "old", so the test can tell a refused write from
    // one that was never made.
    m->refuse = true;
    TextProperty row("Name", 1, std::move(model), textEditor(), TextProperty::Access::editable);

    row.getTextEditor().setText("new", juce::sendNotification);
    pressReturn(loop, row.getTextEditor());

    EXPECT_THAT(m->sets, ElementsAre("new"));
    // Nobody broadcast a change, so the row itself must read the model again after the commit.
    EXPECT_EQ(row.getTextEditor().getText(), "old");
}

TEST_F(PropertyRows, ReadOnlyTextRowsNeverCommitOnReturnFocusLossOrDeletion)
{
    // Outlives the row and its model, so a write made by the row's destructor would still be seen.
    std::vector<juce::String> sets;
    auto model = std::make_unique<TextModel>("fixed");
    model->log = &sets;
    {
        TextProperty row("Info", 1, std::move(model), textEditor(), TextProperty::Access::readOnly);
        // A field that takes no focus cannot lose it either, which rules out a commit through
        // focus loss.
        EXPECT_FALSE(row.getTextEditor().getWantsKeyboardFocus());
        row.getTextEditor().setText("typed", juce::dontSendNotification);
        pressReturn(loop, row.getTextEditor());
        // An explicit commit must do nothing as well. The closing brace then adds deletion as the
        // last way to commit.
        row.commitText();
    }
    EXPECT_THAT(sets, IsEmpty());
}

TEST_F(PropertyRows, DeletingRowsWithUncommittedInputCommitsItOnce)
{
    std::vector<juce::String> texts;
    std::vector<double> numbers;
    auto text = std::make_unique<TextModel>("a");
    text->log = &texts;
    {
        TextProperty textRow("Name", 1, std::move(text), textEditor(), TextProperty::Access::editable);
        SpinnerModel* s = nullptr;
        auto spinnerRow = makeRow<SpinnerProperty>(s, component::makeStandardSpinner());
        s->log = &numbers;

        textRow.getTextEditor().setText("typed", juce::sendNotification);
        spinnerRow->getSpinner().getTextBox().setText("7", juce::sendNotification);
        // The widgets report typed text through messages. Without this the rows might not know yet
        // that they hold input to commit.
        settle(loop);
    }
    // Return was never pressed and commitText never called, so these entries come from the
    // destructors. One entry each shows that nothing is committed twice.
    EXPECT_THAT(texts, ElementsAre("typed"));
    EXPECT_THAT(numbers, ElementsAre(7.0));
}

TEST_F(PropertyRows, RowsWhoseModelIsGoneCommitNothingAndNeverThrowFromTheirDestructor)
{
    // Told in advance (the provider was disposed): nothing is even looked up.
    SliderModel* slider = nullptr;
    auto sliderRow =
        makeRow<HorizontalSliderProperty>(slider, component::makeFlatSlider(lexical::integer(), -1));
    sliderRow->setEditorBounds({0, 0, 300, 22});
    ASSERT_NE(sliderRow->getSlider().getValueBox(), nullptr);
    sliderRow->getSlider().getValueBox()->setText("8", juce::sendNotification);
    settle(loop);
    // Has to come before the row is destroyed: the typed 8 is given up here, so the destructor has
    // nothing left to write.
    sliderRow->dropPendingInput();
    slider->gone = true;
    EXPECT_NO_THROW(sliderRow.reset());

    // Not told, but the lookup fails: the destructor swallows it.
    auto model = std::make_unique<TextModel>("a");
    auto* t = model.get();
    auto textRow = std::make_unique<TextProperty>("Name", 1, std::move(model), textEditor(),
                                                  TextProperty::Access::editable);
    textRow->getTextEditor().setText("typed", juce::sendNotification);
    t->gone = true;
    // The row has to catch the error itself. Destructors are noexcept by default, so an exception
    // leaving one would end the process and not merely fail this check.
    EXPECT_NO_THROW(textRow.reset());

    SpinnerModel* s = nullptr;
    auto spinnerRow = makeRow<SpinnerProperty>(s, component::makeStandardSpinner());
    spinnerRow->getSpinner().getTextBox().setText("7", juce::sendNotification);
    settle(loop);
    s->gone = true;
    EXPECT_NO_THROW(spinnerRow.reset());
}

TEST_F(PropertyRows, ASpinnerValueTheModelAlreadyHoldsIsNotSet)
{
    SpinnerModel* m = nullptr;
    auto row = makeRow<SpinnerProperty>(m, component::makeStandardSpinner());

    // Changed without a broadcast, so the spinner has not heard of it. When the spinner is then
    // set to 6, the row finds the model already there and skips the write. The later 4 differs and
    // is written once.
    m->value = 6;
    row->getSpinner().setValue(6, true);
    EXPECT_THAT(m->sets, IsEmpty());

    row->getSpinner().setValue(4, true);
    EXPECT_THAT(m->sets, ElementsAre(4.0));
}

TEST_F(PropertyRows, ASpinnerFollowsItsModelsLimitsStepAndSuffix)
{
    auto model = std::make_unique<SpinnerModel>();
    // Set before the row is built, because it is the constructor that reads suffix and step here.
    model->suffix = " ms";
    model->step = 5;
    auto* m = model.get();
    SpinnerProperty row("Time", 1, std::move(model), component::makeStandardSpinner());

    EXPECT_EQ(row.getSpinner().getSuffix(), " ms");
    EXPECT_EQ(row.getSpinner().getStepSize(), 5.0);

    // The row hears of nothing until broadcast, so the new maximum and the value are taken in
    // together: 9 is above 2, so the spinner shows 2 while the model keeps 9.
    m->maximum = 2;
    m->value = 9; // beyond the new maximum: shown clamped, not written back
    m->broadcast();
    EXPECT_EQ(row.getSpinner().getMaximum(), 2.0);
    EXPECT_EQ(row.getSpinner().getValue(), 2.0);
    EXPECT_THAT(m->sets, IsEmpty());
}

TEST_F(PropertyRows, ADropDownNamingAnUnknownIdShowsTheFirstSelectableItemSilently)
{
    ChoiceModel* m = nullptr;
    auto row = makeRow<DropDownProperty>(m, component::makeRoundedDropDown());
    EXPECT_EQ(row->getDropDown().getSelectedId(), 7);

    // No item has this id, so the row falls back to 4. Since chosen stays empty, the fallback is
    // display only and the model's selection is left as it was.
    m->selected = 99;
    m->broadcast();
    EXPECT_EQ(row->getDropDown().getSelectedId(), 4);
    EXPECT_THAT(m->chosen, IsEmpty());
}

/** Opens real popups: needs a display. */
class DropDownRows : public testsupport::WindowFixture
{
protected:
    // A popup still open could carry over into the next test. Dismissing it is completed by
    // messages, hence the settle.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        settle(loop);
    }
};

TEST_F(DropDownRows, ADropDownReadsItsItemsAgainBeforeItOpensAndReportsAChoice)
{
    ChoiceModel* m = nullptr;
    auto row = makeRow<DropDownProperty>(m, component::makeRoundedDropDown());
    // These three changes are made without a broadcast, so only a fresh read when the popup is
    // requested can bring them to the widget.
    m->items.push_back(DropDown::Item::item(9, "Nine"));
    m->enabled = false;
    m->invalid = true;

    // Checked as an increase and not as an exact number, since building the row may already have
    // asked for the items.
    const auto before = m->itemRequests;
    row->getDropDown().showPopup(); // disabled: the refresh still runs first
    EXPECT_GT(m->itemRequests, before);
    EXPECT_EQ(row->getDropDown().getItems().size(), 4u);
    EXPECT_FALSE(row->getDropDown().isEnabled());
    EXPECT_EQ(row->getDropDown().getBorderColour(), juce::Colour(0xffff5555));

    row->getDropDown().setSelectedId(9, true);
    // Id 9 was added after the row was built, so the refresh is what made it available. The choice
    // is reported even though the widget is disabled.
    EXPECT_THAT(m->chosen, ElementsAre(9));
}

TEST_F(PropertyRows, WidgetsArePlacedAsTheirRowKindSays)
{
    ChoiceModel* choice = nullptr;
    auto dropDown = makeRow<DropDownProperty>(choice, component::makeRoundedDropDown());
    dropDown->setEditorBounds({130, 10, 300, 23});
    // At most 148 wide. The narrower area below has less room than that and gives 100 - 2 = 98.
    EXPECT_EQ(dropDown->getDropDown().getBounds(), juce::Rectangle<int>(130, 10, 148, 22));
    dropDown->setEditorBounds({130, 10, 100, 23});
    EXPECT_EQ(dropDown->getDropDown().getBounds(), juce::Rectangle<int>(130, 10, 98, 22));

    SpinnerModel* number = nullptr;
    auto spinner = makeRow<SpinnerProperty>(number, component::makeStandardSpinner());
    spinner->setEditorBounds({130, 10, 300, 23});
    EXPECT_EQ(spinner->getSpinner().getBounds(), juce::Rectangle<int>(130, 10, 84, 22));

    SwitchModel* flag = nullptr;
    auto box = makeRow<BoolProperty>(flag);
    box->setEditorBounds({130, 10, 300, 23});
    // The box is a square with the height of the area, so its width does not depend on the 300
    // pixels available.
    EXPECT_EQ(box->getCheckbox().getBounds(), juce::Rectangle<int>(130, 10, 23, 23));

    SliderModel* level = nullptr;
    auto slider = makeRow<HorizontalSliderProperty>(level, component::makeFlatSlider(lexical::integer(), -1));
    slider->setEditorBounds({130, 10, 300, 23});
    EXPECT_EQ(slider->getSlider().getBounds(), juce::Rectangle<int>(130, 10, 212, 22));
    slider->setEditorBounds({130, 10, 200, 23});
    // The slider keeps its 212 pixels even where there are only 200: it ends at 130 + 212 = 342,
    // while the area ends at 330.
    EXPECT_EQ(slider->getSlider().getRight() - 330, 12) << "the slider reaches 12 pixels past a 200 px area";

    auto text = std::make_unique<TextProperty>("Name", 1, std::make_unique<TextModel>(), textEditor(),
                                               TextProperty::Access::editable);
    text->setEditorBounds({130, 10, 300, 23});
    // The field is 4 pixels narrower than its area, unlike the spinner, which uses only 84 of the
    // same 300.
    EXPECT_EQ(text->getTextEditor().getBounds(), juce::Rectangle<int>(130, 10, 296, 22));
}

TEST_F(PropertyRows, ABooleanRowGivenNoCheckBoxMakesItsOwnAndPassesEveryToggle)
{
    SwitchModel* m = nullptr;
    auto row = makeRow<BoolProperty>(m);
    EXPECT_TRUE(row->getCheckbox().isChecked());
    EXPECT_EQ(row->getPreferredSize(), juce::Point<int>(23, 23));

    row->getCheckbox().setChecked(false, true);
    EXPECT_THAT(m->sets, ElementsAre(false));

    // The opposite direction: the box follows the model back to true, and the list still holds
    // only the earlier false. A reload that was reported as a toggle would write the model's own
    // value back to it.
    m->value = true;
    m->broadcast();
    EXPECT_TRUE(row->getCheckbox().isChecked());
    EXPECT_THAT(m->sets, ElementsAre(false)) << "a reload tells nobody";
}

TEST_F(PropertyRows, SettingTheSameBoundsAgainPlacesNothing)
{
    CountingRow row;
    row.setEditorBounds({100, 0, 50, 23});
    row.setLabelBounds({0, 0, 100, 23});
    // This call and the next repeat bounds already set, so only two of the four calls bring a
    // change. Skipping the others spares the widgets from being placed again by a layout pass that
    // moved nothing.
    row.setEditorBounds({100, 0, 50, 23});
    row.setLabelBounds({0, 0, 100, 23});
    EXPECT_EQ(row.placements, 2);
}

TEST_F(PropertyRows, ExtrasFollowTheWidgetInOrderAndArePlacedAfterIt)
{
    SpinnerModel* m = nullptr;
    auto row = makeRow<SpinnerProperty>(m, component::makeStandardSpinner());
    auto* first = new juce::Component();
    auto* second = new juce::Component();
    std::vector<juce::String> order;
    // Logs the name so the order of calls can be compared, then puts the component in a square at
    // the label's right end. For a label {0, 40, 130, 23} the square starts at 130 - 23 = 107.
    const auto atLabelEnd = [&order](PropertyEditor& r, juce::Component& c)
    {
        order.push_back(c.getName());
        const auto label = r.getLabelBounds();
        c.setBounds(label.getRight() - label.getHeight(), label.getY(), label.getHeight(), label.getHeight());
    };
    first->setName("first");
    second->setName("second");
    // Adding a component must not run its placer yet: after one setLabelBounds the log below holds
    // each name just once.
    row->addComponent(std::unique_ptr<juce::Component>(first), atLabelEnd);
    row->addComponent(std::unique_ptr<juce::Component>(second), atLabelEnd);

    EXPECT_EQ(row->getNumComponents(), 3);
    EXPECT_EQ(row->getComponent(0), &row->getSpinner());
    EXPECT_EQ(row->getComponent(2), second);
    // An index past the end gives null, not an error.
    EXPECT_EQ(row->getComponent(3), nullptr);

    row->setLabelBounds({0, 40, 130, 23});
    EXPECT_THAT(order, ElementsAre("first", "second"));
    EXPECT_EQ(first->getBounds(), juce::Rectangle<int>(107, 40, 23, 23));
}

TEST_F(PropertyRows, ASliderGestureIsOneBeginAnyValuesAndOneEndInOrder)
{
    SliderModel* m = nullptr;
    auto row = makeRow<HorizontalSliderProperty>(m, component::makeFlatSlider(lexical::integer(), -1));
    auto& slider = row->getSlider();
    // The knob's position depends on the slider's size, so the bounds come before getKnobBounds.
    // An empty knob would leave nothing to drag.
    slider.setBounds(0, 0, 212, 22);
    const auto knob = slider.getKnobBounds();
    ASSERT_FALSE(knob.isEmpty());

    // Each event carries the same press point, 5 pixels into the knob, while x moves, as within
    // one continuous drag.
    const auto at = [&](int x)
    {
        const juce::Point<float> press(float(knob.getX() + 5), float(knob.getCentreY()));
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {float(x), press.y},
                                juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1.0f, 0, 0, 0, 0,
                                &slider, &slider, juce::Time::getCurrentTime(), press,
                                juce::Time::getCurrentTime(), 1, false);
    };
    slider.mouseDown(at(knob.getX() + 5));
    slider.mouseDrag(at(knob.getX() + 60));
    slider.mouseDrag(at(knob.getX() + 120));
    slider.mouseUp(at(knob.getX() + 120));

    // A begin, at least one value and an end. How many values the two drags produce is left open,
    // so the test checks only the two ends and the kind of calls between them.
    ASSERT_GE(m->calls.size(), 3u);
    EXPECT_EQ(m->calls.front(), "begin 5");
    EXPECT_TRUE(m->calls.back().startsWith("end "));
    // Writing i + 1 < size leaves out the final "end" entry without subtracting from an unsigned
    // size.
    for (size_t i = 1; i + 1 < m->calls.size(); ++i)
        EXPECT_TRUE(m->calls[i].startsWith("set ")) << m->calls[i];
}

TEST_F(PropertyRows, TypedSteppedAndResetSliderValuesAreEachOneEditFromTheValueBefore)
{
    // One way to change the value without dragging, with the exact calls the model should receive.
    struct Case
    {
        const char* what;
        std::function<void(FlatSlider&)> act;
        std::vector<juce::String> calls;
    };
    // All three start from 5, the value that begin reports. Typing gives 8, the up key goes one
    // step to 6, and the double-click resets to 2. The end call repeats the value reached.
    const std::vector<Case> cases{
        {"typed", [](FlatSlider& s) { s.setValueFromText("8"); }, {"begin 5", "set 8", "end 8"}},
        {"stepped by key",
         [](FlatSlider& s) { s.keyPressed(juce::KeyPress(juce::KeyPress::upKey)); },
         {"begin 5", "set 6", "end 6"}},
        {"reset by double-click",
         [](FlatSlider& s)
         {
             auto mouse = juce::Desktop::getInstance().getMainMouseSource();
             const juce::MouseEvent e(mouse, {1.0f, 1.0f},
                                      juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1.0f, 0, 0,
                                      0, 0, &s, &s, juce::Time::getCurrentTime(), {1.0f, 1.0f},
                                      juce::Time::getCurrentTime(), 2, false);
             s.mouseDoubleClick(e);
             s.mouseUp(e); // a second end is ignored
         },
         {"begin 5", "set 2", "end 2"}},
    };

    for (const auto& c : cases)
    {
        // Each case gets a new model and row; otherwise the edit of one case would change the 5
        // from which the next begins.
        SliderModel* m = nullptr;
        auto row = makeRow<HorizontalSliderProperty>(m, component::makeFlatSlider(lexical::integer(), -1));
        row->getSlider().setBounds(0, 0, 212, 22);
        c.act(row->getSlider());
        EXPECT_EQ(m->calls, c.calls) << c.what;
    }
}

TEST_F(PropertyRows, ASliderWhoseValueIsNotEditableShowsItsTextReadOnly)
{
    auto model = std::make_unique<SliderModel>();
    // Set before the row takes the model over, so the row is built with a value that cannot be
    // edited.
    model->editable = false;
    HorizontalSliderProperty row("Level", 1, std::move(model),
                                 component::makeFlatSlider(lexical::integer(), -1));
    row.setEditorBounds({0, 0, 300, 22});
    ASSERT_NE(row.getSlider().getValueBox(), nullptr);
    EXPECT_TRUE(row.getSlider().getValueBox()->isReadOnly());
}

class ColourRows : public testsupport::WindowFixture
{
};

TEST_F(ColourRows, ClosingARowWithItsPickerOpenStillEndsTheChange)
{
    // Declared before the row, which is given a reference to it, so it is still there when the row
    // and its open picker go.
    juce::Component parent;
    parent.setSize(600, 400);
    parent.addToDesktop(0);
    parent.setVisible(true);

    // Outlives the model, because "end" arrives while the row is being destroyed.
    std::vector<juce::String> calls;
    auto model = std::make_unique<ColourModel>();
    model->log = &calls;
    auto row = std::make_unique<ColourSwatchProperty>("Colour", 1, std::move(model), parent);
    // The test parents the swatch by hand, as there is no display here to do it.
    parent.addAndMakeVisible(row->getSwatch());
    row->setEditorBounds({10, 10, 200, 23});
    row->getSwatch().openPicker();
    ASSERT_NE(row->getSwatch().getPopup(), nullptr);

    // No colour was picked, so nothing stands between begin and end. Without the end call the
    // model would be left in the middle of a change.
    row.reset();
    EXPECT_THAT(calls, ElementsAre("begin", "end"));
    parent.removeFromDesktop();
}

TEST_F(PropertyRows, AColourModelWithoutAlphaShowsSixDigits)
{
    juce::Component parent;
    auto model = std::make_unique<ColourModel>();
    model->alpha = false;
    ColourSwatchProperty row("Colour", 1, std::move(model), parent);
    row.setEditorBounds({0, 0, 200, 23});
    ASSERT_NE(row.getSwatch().getTextField(), nullptr);
    // Only hexadecimal digits are counted, so other characters in the text do not matter. Two
    // digits each for red, green and blue make 6; alpha would add two more.
    EXPECT_EQ(row.getSwatch().getTextField()->getText().retainCharacters("0123456789abcdefABCDEF").length(),
              6);
}

TEST_F(PropertyRows, AButtonRow20PixelsTallGetsA12PixelButtonAsWideAsItsText)
{
    // The row owns the controller, so the count lives in the test and is held here by reference.
    struct Clicks : ButtonProperty::Controller
    {
        void buttonClicked() override { ++count; }
        int& count;
        explicit Clicks(int& c) : count(c) {}
    };
    int clicks = 0;
    ButtonProperty row("Reset", 1, 120, "Reset all", std::make_unique<Clicks>(clicks));
    EXPECT_EQ(row.getPreferredSize(), juce::Point<int>(120, 30));

    row.setEditorBounds({130, 0, 300, 20});
    auto& button = row.getButton();
    // The height loses 4 pixels above and 4 below: 20 - 8 = 12.
    EXPECT_EQ(button.getY(), 4);
    EXPECT_EQ(button.getHeight(), 12);
    EXPECT_LT(button.getWidth(), 300);
    // The width follows from the text at that height, and neither from the 300 pixel area nor from
    // the preferred 120.
    EXPECT_EQ(button.getWidth(), button.getBestWidthForHeight(12));

    button.triggerClick();
    // triggerClick posts the click as a message, so the count changes only while the loop runs.
    // The wait ends as soon as the click arrives.
    loop.runUntil([&] { return clicks > 0; }, 1000);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PropertyRows, AMappingRowPlacesASquareButtonThatShrinksToNothing)
{
    MappingProperty row("Learn", 0, std::make_unique<juce::Component>());
    row.setEditorBounds({0, 10, 200, 22});
    // The side is the height less 2 pixels above and below, 22 - 4 = 18, whatever the width of the
    // area.
    EXPECT_EQ(row.getComponent(0)->getBounds(), juce::Rectangle<int>(0, 12, 18, 18));
    row.setEditorBounds({0, 10, 200, 3});
    // Here 3 - 4 would give -1, so the side is held at 0 while the 2 pixel offset stays.
    EXPECT_EQ(row.getComponent(0)->getBounds(), juce::Rectangle<int>(0, 12, 0, 0));
}

TEST_F(PropertyRows, ACompositeReportsItsChildrensComponentsAndPlacesOneOfEachSideBySide)
{
    CompositeProperty row("Pair", 1, 200, 23);
    ChoiceModel* choice = nullptr;
    SpinnerModel* number = nullptr;
    auto dropDown = makeRow<DropDownProperty>(choice, component::makeRoundedDropDown());
    auto spinner = makeRow<SpinnerProperty>(number, component::makeStandardSpinner());
    auto* extra = new juce::Component();
    // This extra comes without a placer; it is here to be listed among the components.
    spinner->addComponent(std::unique_ptr<juce::Component>(extra), {});
    // Widget addresses are taken now, because the pointers to both rows are null once they are
    // moved into the composite.
    auto* box = &dropDown->getDropDown();
    auto* numberBox = &spinner->getSpinner();
    row.addProperty(std::move(dropDown), RowLayout::ItemSpec(80, -1));
    row.addProperty(std::move(spinner), RowLayout::ItemSpec(60, -1));

    // The list goes child by child: one component from the drop-down row, then two from the
    // spinner row, whose extra follows its widget and so ends up at index 2.
    EXPECT_EQ(row.getNumComponents(), 3);
    EXPECT_EQ(row.getComponent(0), box);
    EXPECT_EQ(row.getComponent(1), numberBox);
    EXPECT_EQ(row.getComponent(2), extra);
    EXPECT_EQ(row.getComponent(3), nullptr);

    row.setEditorBounds({130, 0, 300, 23});
    // The widths come from the ItemSpec values and not from the rows' own rules, which would give
    // 148 and 84 in an area this wide.
    EXPECT_EQ(box->getWidth(), 80);
    EXPECT_EQ(numberBox->getWidth(), 60);
    EXPECT_LT(box->getRight(), numberBox->getX());
    EXPECT_EQ(box->getY(), numberBox->getY());
}

TEST_F(PropertyRows, ANullRowSpansItsLabelAndPlacesOnlyItsExtras)
{
    NullProperty row("Inlets", 1);
    EXPECT_TRUE(row.hasFullWidthLabel());
    EXPECT_EQ(row.getPreferredSize(), juce::Point<int>(0, 0));
    EXPECT_EQ(row.getNumComponents(), 0);

    auto* toggle = new juce::Component();
    row.addComponent(std::unique_ptr<juce::Component>(toggle), [](PropertyEditor& r, juce::Component& c)
                     { c.setBounds(r.getLabelBounds().removeFromRight(10)); });
    // With no widget of its own, the row's first extra has index 0; in a spinner row it would have
    // index 1.
    EXPECT_EQ(row.getComponent(0), toggle);
    // Setting the label bounds is enough to run the placer, and no editor bounds are given. The
    // last 10 of the 130 pixels start at 120.
    row.setLabelBounds({0, 5, 130, 23});
    EXPECT_EQ(toggle->getBounds(), juce::Rectangle<int>(120, 5, 10, 23));
}
