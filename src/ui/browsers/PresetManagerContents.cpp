/*
 * Builds one text row per preset detail, stacks the rows in a titled pane and places that pane
 * beside the lists. The manager's mode is read once, in the constructor, and decides both whether
 * the rows are read-only and whether a modified row exists. Values go in through setDetails or
 * setName and come out through getters that read the editors directly, so no second copy of the
 * text is kept. Return and Escape travel the other way, as commands posted to the manager.
 */
#include "ui/browsers/PresetManagerContents.h"

#include "ui/browsers/Lists.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/layout/TitleContainerComp.h"
#include "widgets/properties/PropertiesDisplayStyle.h"
#include "widgets/properties/PropertyEditor.h"

namespace
{
constexpr int rowFlags = PropertyEditor::hasLabel | PropertyEditor::rightAligned;

enum class RowKind
{
    singleLine,
    notes,
    tags
};
} // namespace

/** One row of the details pane: a label and a text editor that posts OK (Return) and Cancel (Escape) to the
    manager, and remembers whether the user typed into it. */
class PresetManagerComponent::Contents::TextProperty : public PropertyEditor,
                                                       private juce::TextEditor::Listener
{
public:
    TextProperty(PresetManagerComponent& m, const juce::String& label, int height, RowKind kind, bool display)
        : PropertyEditor(label, rowFlags, std::unique_ptr<juce::Component>(makeStyledTextEditor()), 100,
                         height),
          manager(m)
    {
        auto& e = getEditor();
        e.setComponentID("details-" + label.toLowerCase());
        // Tags wrap over several lines like notes, but Return still means OK there: only the notes
        // kind lets it start a new line, and textEditorReturnKeyPressed reads that same flag back.
        if (kind != RowKind::singleLine)
        {
            e.setMultiLine(true, true);
            e.setReturnKeyStartsNewLine(kind == RowKind::notes);
            e.setJustification(juce::Justification::topLeft);
            e.setIndents(5, 3);
        }

        if (display)
        {
            // This has to follow the block above, because it replaces the left indent of 5 that
            // the multi-line kinds have just been given.
            e.setIndents(0, 3);
            e.setReadOnly(true);
            // An alpha of zero makes the background and both outlines fully transparent, so a
            // display row looks like plain text.
            e.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
            e.setColour(juce::TextEditor::outlineColourId, juce::Colour(0x00000000));
            e.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0x00000000));
            e.setMouseCursor(juce::MouseCursor::NormalCursor);
            e.setWantsKeyboardFocus(false);
        }

        e.addListener(this);
        // The false suppresses the change message; without it the listener added just above would
        // set edited before the user has typed anything.
        e.setText({}, false);
    }

    // The base class was given the editor, which therefore outlives this part of the object;
    // unregistering here keeps it from calling a destroyed listener.
    ~TextProperty() override { getEditor().removeListener(this); }

    juce::TextEditor& getEditor() const { return *static_cast<juce::TextEditor*>(getEditorComponent()); }
    bool isEdited() const noexcept { return edited; }

    void resized() override
    {
        const auto area = getEditorBounds();
        // An area of 200 by 24 at (100, 0) gives an editor of 196 by 22 at (100, 1); jmax stops a
        // tiny area from producing a negative size.
        getEditor().setBounds(area.getX(), area.getY() + 1, juce::jmax(0, area.getWidth() - 4),
                              juce::jmax(0, area.getHeight() - 2));
    }

private:
    void textEditorTextChanged(juce::TextEditor&) override { edited = true; }

    void textEditorReturnKeyPressed(juce::TextEditor& e) override
    {
        // Posting delivers the command later from the message loop, so the manager does not act on
        // it while this editor is still inside its own key handling.
        if (!e.getReturnKeyStartsNewLine())
            manager.postCommandMessage(PresetManagerComponent::acceptCommand);
    }

    void textEditorEscapeKeyPressed(juce::TextEditor&) override
    {
        manager.postCommandMessage(PresetManagerComponent::cancelCommand);
    }

    PresetManagerComponent& manager;
    // Set by the first change message and never cleared, so typing something and taking it back
    // still counts as an edit.
    bool edited = false;
};

//==============================================================================
PresetManagerComponent::Contents::NonOwningContainer::NonOwningContainer(juce::Component& c) : child(c)
{
    // Adding a child passes no ownership in JUCE, so destroying this container only detaches the
    // child.
    addAndMakeVisible(child);
}

void PresetManagerComponent::Contents::NonOwningContainer::resized()
{
    child.setBounds(getLocalBounds());
}

//==============================================================================
PresetManagerComponent::Contents::Contents(PresetManagerComponent& manager, int width) : detailsWidth(width)
{
    lists = std::make_unique<Lists>(manager);

    style = makePropertiesDisplayStyle();
    display = std::make_unique<PropertiesDisplay>(style.get());
    titleContainer = std::make_unique<TitleContainerComp>(new NonOwningContainer(*display));
    addAndMakeVisible(*titleContainer);
    titleContainer->getTitle()->setSubtitle("Properties");
    display->setLabelWidth(75);

    const bool shows = manager.getMode() == PresetManagerComponent::openMode;
    auto addRow = [&](const juce::String& label, int height, RowKind kind)
    {
        auto row = std::make_unique<TextProperty>(manager, label, height, kind, shows);
        // The plain pointer is taken before the row is moved into the display; it stays usable
        // only as long as the display keeps the row.
        auto* raw = row.get();
        display->addRow(std::move(row));
        return raw;
    };

    nameRow = addRow("Name", 24, RowKind::singleLine);
    authorRow = addRow("Author", 24, RowKind::singleLine);
    notesRow = addRow("Notes", 100, RowKind::notes);
    tagsRow = addRow("Tags", 50, RowKind::tags);
    if (shows)
        modifiedRow = addRow("Modified", 24, RowKind::singleLine);
    display->updateLayout();

    addAndMakeVisible(*lists);
    titleContainer->getTitle()->setTitle(nameRow->getEditor().getText());
}

PresetManagerComponent::Contents::~Contents()
{
    // The container shows the display without owning it: it goes first.
    titleContainer.reset();
    // The row pointers dangle from here on. The style goes after the display, which was built on a
    // plain pointer to it.
    display.reset();
    style.reset();
    lists.reset();
}

void PresetManagerComponent::Contents::setDetails(const juce::String& name, const juce::String& author,
                                                  const juce::String& notes, const juce::String& tags,
                                                  const juce::String& modified)
{
    setName(name);
    authorRow->getEditor().setText(author, false);
    notesRow->getEditor().setText(notes, false);
    tagsRow->getEditor().setText(tags, false);
    // Save mode has no such row, so the modified text is dropped there.
    if (modifiedRow != nullptr)
        modifiedRow->getEditor().setText(modified, false);
}

void PresetManagerComponent::Contents::setName(const juce::String& name)
{
    nameRow->getEditor().setText(name, false);
    titleContainer->getTitle()->setTitle(name);
}

juce::String PresetManagerComponent::Contents::getName() const
{
    return nameRow->getEditor().getText();
}

juce::String PresetManagerComponent::Contents::getAuthor() const
{
    return authorRow->getEditor().getText();
}

juce::String PresetManagerComponent::Contents::getNotes() const
{
    return notesRow->getEditor().getText();
}

juce::String PresetManagerComponent::Contents::getTags() const
{
    return tagsRow->getEditor().getText();
}

juce::String PresetManagerComponent::Contents::getTitle() const
{
    return titleContainer->getTitle()->getLabel().getTitle();
}

bool PresetManagerComponent::Contents::isAuthorEdited() const
{
    return authorRow->isEdited();
}

void PresetManagerComponent::Contents::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // With a details width of 250 and a total of 800, the details start at 550 and the lists get
    // 549, leaving a one pixel gap. At a total of 200 the details take all of it and the lists
    // shrink to 0.
    const int d = juce::jmin(detailsWidth, w);
    titleContainer->setBounds(w - d, 0, d, h);
    lists->setBounds(0, 0, juce::jmax(0, w - d - 1), h);
}
