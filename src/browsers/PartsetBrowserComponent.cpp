/*
 * Lists the partsets of one kind and hands the selected one to the preset service. The constructor
 * reads the factory XML and the library folder a single time into entries; after that the list box
 * callbacks look rows up in that vector by number. Selecting is what loads, so moving through the
 * rows with the arrow keys already applies them one after another. OK, Cancel, Return, Escape and
 * a double click lead to closeHoverBox() alone, and none of them loads or reverts anything.
 */
#include "browsers/PartsetBrowserComponent.h"

#include "core/presets/PartsetDescriptor.h"
#include "core/presets/PresetService.h"
#include "foundation/files/FileSystem.h"
#include "widgets/lookandfeel/ListBox.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/popup/HoverBox.h"
#include "widgets/properties/EditorBase.h"

namespace
{
constexpr int titleHeight = 30;
constexpr int bottomHeight = 40;
constexpr int rowHeight = 23;
/** A folder holding more partsets than anyone could pick from is listed only this far. */
constexpr int maxListedFiles = 1024;
} // namespace

PartsetBrowserComponent::PartsetBrowserComponent(const PartsetDescriptor& kind, juce::StringArray deleted,
                                                 std::shared_ptr<const juce::XmlElement> factory, int id,
                                                 PresetService* presetLoader, PartsetRegistry& partsets,
                                                 const filesystem::FileSystem& files, EditorBase& owner)
    : descriptor(kind), deletedFactoryPartsets(std::move(deleted)), factoryPartsets(std::move(factory)),
      partsetId(id), loader(presetLoader), registry(partsets), fileSystem(files), editor(owner)
{
    setOpaque(true);
    // Has to run before the list box gets this object as its model: the rows come from entries,
    // and nothing calls updateContent() later to announce new ones.
    listPartsets();

    list = std::make_unique<ryn::ListBox>("Partsets", static_cast<juce::ListBoxModel*>(this));
    list->setRowHeight(rowHeight);
    list->setColour(juce::ListBox::backgroundColourId, getStyleColour(1));
    list->setWantsKeyboardFocus(true);
    list->setExplicitFocusOrder(1);
    addAndMakeVisible(*list);

    for (auto* button : {&okButton, &cancelButton})
    {
        button->setWantsKeyboardFocus(true);
        button->onClick = [this] { closeHoverBox(); };
        addAndMakeVisible(*button);
    }

    setSize(230, 300);
}

PartsetBrowserComponent::~PartsetBrowserComponent()
{
    // Detaches the list while the browser is still whole, so the list has no model left to call
    // once the members are being destroyed.
    list->setModel(nullptr);
}

void PartsetBrowserComponent::listPartsets()
{
    entries.clear();

    if (factoryPartsets != nullptr)
    {
        int number = 0;
        for (auto* partset : factoryPartsets->getChildIterator())
        {
            const auto path = "[FPrt]/" + juce::String(++number);
            // The number is counted up before this test, so it stays tied to the partset's
            // position in the XML. With three partsets and "[FPrt]/2" deleted, the list holds
            // "[FPrt]/1" and "[FPrt]/3"; renumbering the survivors would make a path mean another
            // partset. The comparison ignores case.
            if (!deletedFactoryPartsets.contains(path, true))
                entries.push_back({partset->getStringAttribute("Name"), path});
        }
    }

    // resolve() keeps the kind's folder inside the library's "Partsets", whatever the kind is called.
    const auto folderLocation = "[Part]/" + descriptor.getName();
    const juce::File folder(fileSystem.resolve(folderLocation));
    // Without a library folder for this kind, the factory entries stand alone.
    if (!folder.isDirectory())
        return;

    auto files = folder.findChildFiles(juce::File::findFiles, false, "*.xml");
    // The directory scan promises no order. Sorting comes before the cut below, so the files kept
    // are the first ones by name rather than an arbitrary choice.
    std::sort(files.begin(), files.end(),
              [](const juce::File& a, const juce::File& b)
              { return a.getFullPathName().compareIgnoreCase(b.getFullPathName()) < 0; });

    // The limit applies to files alone; factory entries come on top of it.
    for (int i = 0; i < juce::jmin(files.size(), maxListedFiles); ++i)
        entries.push_back(
            {files[i].getFileNameWithoutExtension(), folderLocation + "/" + files[i].getFileName()});
}

juce::StringArray PartsetBrowserComponent::getListedNames() const
{
    juce::StringArray names;
    for (auto& entry : entries)
        names.add(entry.name);
    return names;
}

juce::StringArray PartsetBrowserComponent::getListedPaths() const
{
    juce::StringArray paths;
    for (auto& entry : entries)
        paths.add(entry.path);
    return paths;
}

void PartsetBrowserComponent::selectRow(int row)
{
    // The list answers with selectedRowsChanged(), which does the loading. A row that is already
    // the selected one brings no new callback and so is not applied again.
    list->selectRow(row);
}

void PartsetBrowserComponent::paint(juce::Graphics& g)
{
    g.fillAll(getStyleColour(0));

    auto title = getLocalBounds().removeFromTop(titleHeight).reduced(8, 0);
    g.setColour(getStyleColour(5));
    g.setFont(boldFont());
    g.drawText(descriptor.getTitle(), title, juce::Justification::centredLeft, true);
    g.setColour(getStyleColour(7));
    g.setFont(regularFont(-1));
    g.drawText("Settings", title, juce::Justification::centredRight, true);
}

void PartsetBrowserComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At the initial height of 300 the list gets 300 - 40 - 30 = 230 pixels; jmax keeps the height
    // from going negative in a very small box.
    list->setBounds(0, titleHeight, w, juce::jmax(0, h - bottomHeight - titleHeight));
    okButton.setBounds(w - 144, h - 32, 64, 24);
    cancelButton.setBounds(w - 72, h - 32, 64, 24);
}

bool PartsetBrowserComponent::keyPressed(const juce::KeyPress& key)
{
    if (key.isKeyCode(juce::KeyPress::escapeKey))
    {
        closeHoverBox();
        return true;
    }
    return false;
}

int PartsetBrowserComponent::getNumRows()
{
    return (int)entries.size();
}

void PartsetBrowserComponent::paintListBoxItem(int row, juce::Graphics& g, int width, int height,
                                               bool selected)
{
    if (row < 0 || row >= (int)entries.size())
        return;

    // Passing true also counts focus held by a child component of the list.
    if (selected)
        drawListRowBackground(g, juce::Rectangle<int>(width, height).toFloat(), list->hasKeyboardFocus(true));

    g.setColour(juce::Colour(0xfff0f0f0));
    g.setFont(regularFont());
    g.drawText(entries[(size_t)row].name, 12, 0, width - 16, height, juce::Justification::centredLeft, true);
}

void PartsetBrowserComponent::selectedRowsChanged(int row)
{
    // The row is -1 when the selection is cleared, which must not load anything.
    if (row < 0 || row >= (int)entries.size() || loader == nullptr)
        return;

    // The service reports its own failures; the path is copied since applying may repaint the list.
    const auto path = entries[(size_t)row].path;
    loader->loadPartset(registry, editor.getActionHandler(), partsetId, path);
}

void PartsetBrowserComponent::listBoxItemDoubleClicked(int, const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown())
        closeHoverBox();
}

void PartsetBrowserComponent::returnKeyPressed(int)
{
    closeHoverBox();
}

// Does nothing when the browser is not inside a HoverBox.
void PartsetBrowserComponent::closeHoverBox()
{
    // Ending the box's modal state lets the modal manager delete it (and this) once the click has been
    // handled, never from inside it.
    if (auto* box = findParentComponentOfClass<HoverBox>())
        closeModalComponent(box);
}
