/*
 * Shows the MIDI inputs as a list with check boxes that choose the sources of MIDI clock. A timer
 * copies the device names into `rows`, which the list model serves to the list box. The tick of a
 * row is asked from the sources at each paint and not stored here, so a toggle changes the sources
 * and then just repaints.
 */
#include "ui/sheets/pools/SyncDialog.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/resources/SvgResourceHolder.h"

#include <cmath>

namespace midi
{
namespace
{

// Plain stand-ins for the widget toolkit's label, paragraph, text colour and list row until the page
// is restyled with it.
const juce::Colour textColour(0xffd8d8d8);
const juce::Colour focusedRow(0xff44475a);
const juce::Colour unfocusedRow(0xff484848);

// Word-wrapped text whose height follows from its width. setText() does not lay the text out, so
// fitToWidth() has to follow before a new text shows.
class Paragraph : public juce::Component
{
public:
    void setText(const juce::String& newText)
    {
        text = newText;
        repaint();
    }

    void fitToWidth(int width)
    {
        // The height is rounded up, so that 33.2 becomes 34 and the last line is not cut off.
        layout.createLayout(attributed(), static_cast<float>(width));
        setSize(width, static_cast<int>(std::ceil(layout.getHeight())));
    }

    void paint(juce::Graphics& g) override { layout.draw(g, getLocalBounds().toFloat()); }

private:
    juce::AttributedString attributed() const
    {
        juce::AttributedString result;
        result.setWordWrap(juce::AttributedString::byWord);
        result.append(text, FontHolder::getInstance()->getRegularFont(), textColour);
        return result;
    }

    juce::String text;
    juce::TextLayout layout;
};

class SyncDialog : public juce::Component, public juce::ListBoxModel, private juce::Timer
{
public:
    SyncDialog(SyncSources& s, MidiDeviceAccess& d) : sources(s), devices(d)
    {
        heading.setText("MIDI Clock", juce::dontSendNotification);
        heading.setFont(FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(1)));
        heading.setColour(juce::Label::textColourId, textColour);

        text.setText(
            "When external sync is enabled, Tavrelion will synchronise the transport with MIDI messages "
            "received from any devices selected below.");

        list.setModel(this);
        list.setWantsKeyboardFocus(true);
        list.setOutlineThickness(1);
        list.setColour(juce::ListBox::outlineColourId, juce::Colour(0xff202020));
        list.setRowHeight(25);

        // Fills the list at once; the timer's first reading comes a second later.
        readDevices();

        addAndMakeVisible(heading);
        addAndMakeVisible(text);
        addAndMakeVisible(list);
        startTimer(1000);
    }

    ~SyncDialog() override
    {
        stopTimer();
        // `rows` is destroyed before `list`, being declared after it, so the list must let go of
        // its model while that is still whole.
        list.setModel(nullptr);
    }

    void resized() override
    {
        const auto width = getWidth();
        heading.setBounds(8, 8, 200, 20);
        text.setTopLeftPosition(8, 32);
        // Has to come before the list is placed, since it sets the bottom edge used there. A text
        // 30 high ends at 62 and leaves the list at 68; one 50 high ends at 82 and moves it down
        // to 86.
        text.fitToWidth(width - 16);
        // A narrow page wraps the text onto more lines than the usual place of the list leaves room for.
        list.setBounds(8, juce::jmax(68, text.getBottom() + 4), width - 16, 200);
    }

    int getNumRows() override { return rows.size(); }

    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        // The list box can ask for a row beyond the current names, for which nothing is drawn.
        if (!juce::isPositiveAndBelow(row, rows.size()))
            return;

        if (selected)
        {
            g.setColour(list.hasKeyboardFocus(true) ? focusedRow : unfocusedRow);
            // One pixel less than the row's height leaves a gap between neighbouring selected
            // rows.
            g.fillRect(0, 0, width, height - 1);
        }

        const auto icon = sources.contains(rows[row], SyncSources::midiClock) ? "framework/checked.svg"
                                                                              : "framework/unchecked.svg";
        if (auto drawable = SvgResourceHolder::getInstance()->createCopy(icon))
            drawable->drawWithin(g, {3.0f, 3.0f, 18.0f, 18.0f}, juce::RectanglePlacement::stretchToFit, 1.0f);

        g.setColour(textColour);
        g.setFont(FontHolder::getInstance()->getRegularFont());
        // Starts to the right of the icon, which spans 3 to 21, and ends 2 pixels before the row's
        // edge.
        g.drawText(rows[row], 28, 0, width - 30, height, juce::Justification::centredLeft, true);
    }

    void listBoxItemClicked(int row, const juce::MouseEvent& event) override
    {
        // Only the check box toggles; a click on the name just selects.
        if (event.x <= 25)
            toggle(row);
    }

    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override { toggle(row); }

    // With nothing selected the index is -1, which toggle() ignores.
    void returnKeyPressed(int lastRowSelected) override { toggle(lastRowSelected); }

private:
    void timerCallback() override { readDevices(); }

    void readDevices()
    {
        // The comparison includes the order of the names. An unchanged list returns early, so the
        // timer causes no repaint. A device that disappears loses its row, but its entry in the
        // sources is left alone.
        const auto names = devices.getInputNames();
        if (names == rows)
            return;

        rows = names;
        list.updateContent();
        list.repaint();
    }

    void toggle(int row)
    {
        if (!juce::isPositiveAndBelow(row, rows.size()))
            return;

        // Sources are addressed by name and not by row, so two inputs of the same name share one
        // tick.
        const auto device = rows[row];
        if (sources.contains(device, SyncSources::midiClock))
            sources.remove(device);
        else
            sources.add(device, SyncSources::midiClock);

        list.repaintRow(row);
    }

    SyncSources& sources;
    MidiDeviceAccess& devices;
    juce::Label heading;
    Paragraph text;
    juce::ListBox list;
    juce::StringArray rows;
};

} // namespace

std::unique_ptr<juce::Component> createSyncDialog(SyncSources& sources, MidiDeviceAccess& devices)
{
    return std::make_unique<SyncDialog>(sources, devices);
}

} // namespace midi
