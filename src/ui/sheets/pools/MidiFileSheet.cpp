/*
 * Describes a MIDI pool element as rows of plain data, then turns those rows into the widgets of a
 * property sheet. The two editable rows look up the element's present pool index and send an
 * undoable action through a PerformAction function. Changes travel the other way as broadcasts
 * from the element, which the row controllers pass on to their widgets.
 */
#include "ui/sheets/pools/MidiFileSheet.h"

#include "foundation/text/TimeAndSizeText.h"
#include "foundation/undo/ActionHandler.h"
#include "timing/pools/MidiPool.h"
#include "timing/pools/MidiPoolActions.h"
#include "widgets/properties/ColourSwatchProperty.h"
#include "widgets/properties/EditorBase.h"
#include "widgets/properties/Properties.h"
#include "widgets/properties/TextProperty.h"

namespace midi::sheet
{
namespace
{
// The element's index, or -1 when it is no longer in its pool.
int currentIndex(const PoolElement& element)
{
    const auto index = element.getPool().indexOf(&element);
    return element.getPool().isValidIndex(index) ? index : -1;
}
} // namespace

std::vector<Row> buildRows(PoolElement& element, juce::Time now)
{
    std::vector<Row> rows;
    rows.push_back({"General", "Name", {}, Row::Kind::text, 1, false});
    rows.push_back({"General", "Colour", {}, Row::Kind::colour, 1, false});
    // Rows that stop after the text take the defaults of Row: text kind, flags 1 and read-only.
    rows.push_back({"General", "Event Channels", formatChannelRanges(element.getEventChannels())});
    rows.push_back({"General", "Num Tracks", juce::String(element.getNumTracks())});

    // Tracks are numbered from zero, so a file with two tracks gives "Track 0" and "Track 1". With
    // no tracks there is no such row, and the sheet then makes no "Tracks" group.
    for (int i = 0; i < element.getNumTracks(); ++i)
        rows.push_back({"Tracks", "Track " + juce::String(i), element.getTrackName(i).value_or("-"),
                        Row::Kind::text, 19});

    // Milliseconds become seconds here: a length of 90000 is passed on as 90.
    rows.push_back({"General", "Length", formatDuration(element.getLengthMs() / 1000, true)});
    rows.push_back(
        {"General", "Modification Time", formatFileTime(element.getModificationTime(), false, true, now)});
    return rows;
}

NameController::NameController(std::shared_ptr<PoolElement> shown, PerformAction performAction)
    : element(std::move(shown)), perform(std::move(performAction))
{
    // The shared pointer held here keeps the element alive until the destructor has removed the
    // listener again.
    element->addListener(this);
}

NameController::~NameController()
{
    element->removeListener(this);
}

bool NameController::setValue(const juce::String& text)
{
    // Looked up for each edit instead of being stored, because the element's place can change or
    // vanish while the sheet is open.
    const auto index = currentIndex(*element);

    if (index < 0)
        return false;

    // Passing false refuses melding, so two renames in a row stay two undo steps.
    return perform(makeRenameElementsAction(element->getPool(), text, index), false);
}

ColourController::ColourController(std::shared_ptr<PoolElement> shown, PerformAction performAction)
    : element(std::move(shown)), perform(std::move(performAction))
{
}

// Must run before the first setColour() of a drag: the colour kept here is the one that undo goes
// back to.
void ColourController::beginColourChange()
{
    startColour = element->getColour();
}

void ColourController::setColour(juce::Colour colour)
{
    element->setColour(colour);
}

// Records the whole drag as one action. A drag from red through orange to blue calls setColour()
// for each step, and this then records red to blue. The element already has its final colour by
// now, so the old one has to come from startColour.
bool ColourController::endColourChange()
{
    const auto index = currentIndex(*element);

    if (index < 0)
        return false;

    return perform(makeColourElementsAction(element->getPool(), startColour, element->getColour(), index),
                   false);
}

namespace
{
// The "Name" row's controller: the element's name, renamed through the pool's undoable action.
class NameProperty : public TextProperty::Controller, private Broadcaster::Listener
{
public:
    NameProperty(std::shared_ptr<PoolElement> element, PerformAction perform)
        : name(std::move(element), std::move(perform))
    {
        // A rename passes from the element to the NameController, from there to this object, and
        // on to the row's own listeners.
        name.addListener(this);
    }

    ~NameProperty() override { name.removeListener(this); }

    // A refusal (the element has left the pool) leaves the name as it is; the row then shows it again.
    void setValue(const juce::String& text) override { name.setValue(text); }
    juce::String getValue() const override { return name.getValue(); }

private:
    void broadcasterChanged(Broadcaster&) override { broadcast(); }

    NameController name;
};

// ColourController sends no broadcasts, so this class listens to the element itself and passes its
// changes on to the swatch.
class ColourRowController : public ColourSwatchProperty::Controller, private Broadcaster::Listener
{
public:
    ColourRowController(std::shared_ptr<PoolElement> shown, PerformAction perform)
        : element(shown), colour(std::move(shown), std::move(perform))
    {
        element->addListener(this);
    }

    ~ColourRowController() override { element->removeListener(this); }

    bool hasAlpha() override { return colour.hasAlpha(); }
    void beginColourChange() override { colour.beginColourChange(); }
    void setColour(juce::Colour c) override { colour.setColour(c); }
    void endColourChange() override { colour.endColourChange(); }
    juce::Colour getColour() const override { return colour.getColour(); }

private:
    // The swatch follows colours set from elsewhere, undo included.
    void broadcasterChanged(Broadcaster&) override { broadcast(); }

    // Must stay declared before `colour`: members are initialised in this order, and the
    // constructor copies `shown` here before moving it into `colour`.
    std::shared_ptr<PoolElement> element;
    ColourController colour;
};

std::unique_ptr<juce::TextEditor> makeRowTextEditor()
{
    auto editor = std::make_unique<juce::TextEditor>();
    editor->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xff262626));
    editor->setColour(juce::TextEditor::outlineColourId, juce::Colour(0xff1a1a1a));
    editor->setColour(juce::TextEditor::textColourId, juce::Colour(0xffe8e8e8));
    editor->setFont(juce::Font(14.0f));
    return editor;
}

class MidiFileProperties : public Properties
{
public:
    MidiFileProperties(PropertiesDisplay& display, EditorBase& editor, std::shared_ptr<PoolElement> shown)
        : Properties(display, editor), element(std::move(shown))
    {
    }

    void showProperties() override
    {
        // The function holds the handler by reference and is copied into the controllers, so the
        // handler must outlive the rows.
        auto& handler = getEditor().getActionHandler();
        PerformAction perform = [&handler](std::shared_ptr<AbstractAction> action, bool allowMeld)
        { return handler.performAction(std::move(action), allowMeld); };

        for (auto& row : buildRows(*element))
        {
            // Rows of one group need not be adjacent. "Length" comes after the track rows and
            // still joins the existing "General" group instead of starting a second one.
            auto* group = getDisplay().findGroup(row.group);

            if (group == nullptr)
                group = addGroup(row.group);

            // Colour is tested first because the colour row is editable too. What remains editable
            // is bound to the element's name, so another editable text row would need a branch of
            // its own here.
            if (row.kind == Row::Kind::colour)
                group->addProperty(std::make_unique<ColourSwatchProperty>(
                    row.label, row.flags, std::make_unique<ColourRowController>(element, perform),
                    getEditor().getMainComponent()));
            else if (!row.readOnly)
                group->addProperty(std::make_unique<TextProperty>(
                    row.label, row.flags, std::make_unique<NameProperty>(element, perform),
                    makeRowTextEditor(), TextProperty::Access::editable));
            else
                group->addProperty(std::make_unique<TextProperty>(
                    row.label, row.flags, std::make_unique<TextProperty::FixedStringController>(row.text),
                    makeRowTextEditor(), TextProperty::Access::readOnly));
        }
    }

    PropertiesSettings& getUiState() override { return element->getPropertiesSettings(); }

private:
    std::shared_ptr<PoolElement> element;
};
} // namespace

std::unique_ptr<Properties> makeMidiFileProperties(PropertiesDisplay& display, EditorBase& editor,
                                                   std::shared_ptr<PoolElement> element)
{
    return std::make_unique<MidiFileProperties>(display, editor, std::move(element));
}
} // namespace midi::sheet
