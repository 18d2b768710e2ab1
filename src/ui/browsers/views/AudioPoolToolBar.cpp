/*
 * Lays out the controls under the pool's list and turns clicks into calls on the view, the pool or
 * the desktop. Show, export and delete go to the view, which knows the selection; recording and
 * the choice of folder go to the pool. State comes back by broadcast: the pool's refreshes the
 * folder text and the record toggle, and that of the shortcuts rewrites the tooltips. The folder
 * text depends on the label's width, so it is also made anew after each layout.
 */
#include "ui/browsers/views/AudioPoolToolBar.h"

#include "foundation/settings/Shortcuts.h"
#include "foundation/text/ElideMiddle.h"
#include "timing/pools/AudioPool.h"
#include "ui/browsers/views/AudioPoolUi.h"
#include "ui/browsers/views/PoolDesktop.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/lookandfeel/Theme.h"

namespace audio
{
AudioPoolToolBar::AudioPoolToolBar(AudioPoolUi& v, AudioPool& p, keyboard::Shortcuts& keys,
                                   RecordingPrompts& recordingPrompts, PoolDesktop& d,
                                   std::function<void()> openSettings)
    : view(v), pool(p), shortcuts(keys), prompts(recordingPrompts), desktop(d),
      openRecordingSettings(std::move(openSettings)), headerLabel(makeLabel("POOL LOCATION", -4)),
      folderLabel(makeLabel({})), openFolderButton(component::makeSvgPushButton("framework/search.svg")),
      pickFolderButton(component::makeSvgPushButton("plugin/ellipsis.svg")),
      recordToggle(component::makeRecordButton()),
      showButton(component::makeSvgPushButton("plugin/visual_properties.svg")),
      exportButton(component::makeSvgPushButton("plugin/export.svg")),
      deleteButton(component::makeSvgPushButton("plugin/trash.svg")),
      settingsButton(component::makeSvgPushButton("plugin/settings.svg"))
{
    headerLabel->setColour(juce::Label::textColourId, juce::Colour(0xff909090));

    openFolderButton->addListener(this);
    pickFolderButton->addListener(this);
    // Both buttons are placed from the end of the row, and the label stretches over what is left.
    folderRow.setMargins(6);
    folderRow.add(pickFolderButton.get(), RowLayout::ItemSpec(18, 18).setFromEnd(true));
    folderRow.add(openFolderButton.get(), RowLayout::ItemSpec(18, 18).setFromEnd(true));
    folderRow.add(folderLabel.get(), RowLayout::ItemSpec(20, 18).setStretch(true));

    for (juce::Component* c : std::initializer_list<juce::Component*>{
             headerLabel.get(), folderLabel.get(), openFolderButton.get(), pickFolderButton.get()})
        addAndMakeVisible(*c);

    // With automatic toggling off, the state set here and in broadcasterChanged() is the pool's
    // own, even if a request to record is turned down.
    recordToggle->setAutoToggle(false);
    recordToggle->setToggleState(pool.isRecording(), false);

    for (juce::Component* c :
         std::initializer_list<juce::Component*>{recordToggle.get(), showButton.get(), exportButton.get(),
                                                 deleteButton.get(), settingsButton.get()})
        addAndMakeVisible(*c);

    buttonRow.setMargins(8);
    buttonRow.add(recordToggle.get(), RowLayout::ItemSpec(22, 22));
    buttonRow.add(showButton.get(), RowLayout::ItemSpec(22, 22).setGapBefore(18));
    buttonRow.add(exportButton.get(), RowLayout::ItemSpec(22, 22));
    buttonRow.add(deleteButton.get(), RowLayout::ItemSpec(22, 22));
    buttonRow.add(settingsButton.get(), RowLayout::ItemSpec(22, 22).setFromEnd(true));

    recordToggle->addListener(static_cast<mivo::ToggleButton::Listener*>(this));

    for (auto* button : {showButton.get(), exportButton.get(), deleteButton.get(), settingsButton.get()})
        button->addListener(this);

    // The label has no width yet, so this text is provisional; resized() shortens the path again
    // once there is room to measure.
    refreshFolderLabel();
    pool.addListener(this);
    updateTooltips();
    shortcuts.addListener(this);
}

AudioPoolToolBar::~AudioPoolToolBar()
{
    // The pool and the shortcuts can outlive this bar and would otherwise go on calling it. The
    // buttons need no such step, since the bar owns them.
    shortcuts.removeListener(this);
    pool.removeListener(this);
}

void AudioPoolToolBar::refreshFolderLabel()
{
    const auto folder = pool.getFolder();
    // Set before the test for an empty folder, so that clearing the folder clears the tooltip too.
    folderLabel->setTooltip(folder);

    if (folder.isEmpty())
    {
        folderLabel->setText({}, juce::dontSendNotification);
        return;
    }

    folderLabel->setColour(juce::Label::textColourId, getStyleColour(5));
    // The path is cut to the label's present width less 2 pixels: a label 200 wide allows 198. It
    // must therefore be laid out before this gives a fitting result.
    folderLabel->setText(
        elideMiddle(folder, headerLabel->getFont(), static_cast<float>(folderLabel->getWidth() - 2)),
        juce::dontSendNotification);
}

// Runs again when the shortcuts change, because the tips for recording, export and deletion
// include the keys now assigned. The ids for export and deletion are those
// AudioPoolUi::keyPressed() acts on, so they must be changed together.
void AudioPoolToolBar::updateTooltips()
{
    openFolderButton->setTooltip("Open the folder");
    pickFolderButton->setTooltip(
        "%BOLD%Pick the audio pool folder\n\n%NORMAL%Recorded audio files will be placed in this folder.");
    recordToggle->setTooltip(
        keyboard::appendKeyDescription("%BOLD%Enable or disable recording\n\n%NORMAL%When recording is "
                                       "enabled, the output from the mixer will be "
                                       "rendered to an audio file and placed in the audio pool.",
                                       shortcuts, "transport--toggle-recording"));
    showButton->setTooltip("Show the selected audio file");
    exportButton->setTooltip(
        keyboard::appendKeyDescription("Export the selected audio file", shortcuts, "file--export"));
    deleteButton->setTooltip(
        keyboard::appendKeyDescription("Delete the selected audio file(s)", shortcuts, "edit--delete"));
    settingsButton->setTooltip("Show the audio recording settings");
}

void AudioPoolToolBar::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(2));
}

void AudioPoolToolBar::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The header covers y 4 to 20 and the folder row 20 to 38, while the buttons take the bottom
    // 28. At the height of 68 that AudioPoolUi gives, they start at 40, 2 pixels below the folder;
    // a lower bar makes the rows overlap.
    headerLabel->setBounds(6, 4, w - 12, 16);
    folderRow.layOut({0, 20, w, 18});
    buttonRow.layOut(getLocalBounds().removeFromBottom(std::min(h, 28)));
    // Has to follow the layout of the folder row, which sets the width the path is shortened to.
    refreshFolderLabel();
}

// One listener serves six buttons, told apart by address. The record toggle reports through
// toggleButtonClicked() instead.
void AudioPoolToolBar::pushButtonClicked(mivo::PushButton* button)
{
    if (button == showButton.get())
        view.showSelectedFiles();
    else if (button == exportButton.get())
        view.exportSelectedFile();
    else if (button == deleteButton.get())
        view.deleteSelectedFiles();
    else if (button == settingsButton.get())
    {
        // The callback is optional, and calling an empty std::function would throw.
        if (openRecordingSettings)
            openRecordingSettings();
    }
    else if (button == openFolderButton.get())
    {
        // Without a folder there is nothing to open, and the click is ignored.
        if (const auto folder = pool.getFolder(); folder.isNotEmpty())
            desktop.reveal(juce::File(folder));
    }
    else if (button == pickFolderButton.get())
        pool.chooseFolder(prompts);
}

void AudioPoolToolBar::toggleButtonClicked(mivo::ToggleButton*)
{
    // The wish is the opposite of the pool's state, not of what the button shows. The toggle is
    // left alone here and follows when the pool broadcasts.
    setRecording(!pool.isRecording(), pool, prompts);
}

void AudioPoolToolBar::broadcasterChanged(Broadcaster& source)
{
    // The bar listens to two broadcasters, so a source other than the pool is the shortcuts.
    if (&source == &pool)
    {
        refreshFolderLabel();
        recordToggle->setToggleState(pool.isRecording(), false);
    }
    else
        updateTooltips();
}
} // namespace audio
