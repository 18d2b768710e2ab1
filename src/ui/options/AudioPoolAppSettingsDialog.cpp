/*
 * Fills three drop-downs from the audio formats the shared format manager knows and carries the
 * choices to and from the settings. The chosen format decides what the other two lists hold, so it
 * is filled first and they are refilled after each format pick. Item ids carry the data from
 * filling to reading back: list index plus one for formats and qualities, the depth itself for bit
 * depths. Depth and quality picks stay in the drop-downs until the destructor reads them.
 */
#include "ui/options/AudioPoolAppSettingsDialog.h"

#include "timing/pools/AudioFormatManagerSingleton.h"
#include "timing/pools/AudioPoolAppSettings.h"
#include "widgets/controls/RoundedDropDown.h"
#include "widgets/factories/ComponentFactories.h"

namespace ui
{
namespace
{
juce::AudioFormatManager& formats()
{
    return audio::AudioFormatManagerSingleton::getInstance().getManager();
}

std::unique_ptr<juce::Label> makeRowLabel(const juce::String& text)
{
    auto label = makeLabel(text);
    label->setJustificationType(juce::Justification::centredRight);
    return label;
}

bool hasItemWithId(const DropDown& dropDown, int id)
{
    // Only plain items count; an entry of another kind with the same id is no match.
    for (const auto& item : dropDown.getItems())
        if (item.kind == DropDown::Item::plain && item.id == id)
            return true;
    return false;
}
} // namespace

AudioPoolAppSettingsDialog::AudioPoolAppSettingsDialog(audio::AudioPoolAppSettings& settingsToUse)
    : settings(settingsToUse), formatLabel(makeRowLabel("Format:")),
      formatDropDown(component::makeRoundedDropDown()), bitDepthLabel(makeRowLabel("Bit Depth:")),
      bitDepthDropDown(component::makeRoundedDropDown()), qualityLabel(makeRowLabel("Quality:")),
      qualityDropDown(component::makeRoundedDropDown())
{
    // Formats come first because the two later fills ask selectedFormat(). The listener is added
    // after this fill, so filling cannot reach dropDownChanged() and store a format the user did
    // not pick.
    updateFormats();
    formatDropDown->addListener(this);
    updateBitDepths();
    updateQualities();

    for (auto* child : std::initializer_list<juce::Component*>{formatLabel.get(), formatDropDown.get(),
                                                               bitDepthLabel.get(), bitDepthDropDown.get(),
                                                               qualityLabel.get(), qualityDropDown.get()})
        addAndMakeVisible(child);
}

AudioPoolAppSettingsDialog::~AudioPoolAppSettingsDialog()
{
    formatDropDown->removeListener(this);

    // Depth and quality belong to the format shown: when that is not the stored format (none could be
    // shown, or the stored name is unknown and the first format stands in), nothing is written, and a
    // depth the list does not hold is never written either.
    auto* format = selectedFormat();
    if (format == nullptr || format->getFormatName() != settings.getFormatName())
        return;

    const int depth = bitDepthDropDown->getSelectedId();
    if (format->getPossibleBitDepths().contains(depth))
        settings.setBitDepth(depth);

    const int options = format->getQualityOptions().size();
    // Undoes the plus one of updateQualities(): with three options, ids 1 to 3 become 0 to 2,
    // while an id of 0 becomes -1 and is refused below.
    const int quality = qualityDropDown->getSelectedId() - 1;
    if (options > 0 && quality >= 0 && quality < options)
        settings.setQuality(quality);
}

juce::AudioFormat* AudioPoolAppSettingsDialog::selectedFormat() const
{
    // Ids start at 1, so id 3 means known format 2. An id outside the list yields null, which
    // callers must check; the manager keeps ownership of the format.
    const int index = formatDropDown->getSelectedId() - 1;
    return index >= 0 && index < formats().getNumKnownFormats() ? formats().getKnownFormat(index) : nullptr;
}

void AudioPoolAppSettingsDialog::updateFormats()
{
    std::vector<DropDown::Item> items;
    int selected = DropDown::noSelection;
    const auto stored = settings.getFormatName();
    for (int i = 0; i < formats().getNumKnownFormats(); ++i)
    {
        const auto name = formats().getKnownFormat(i)->getFormatName();
        items.push_back(DropDown::Item::item(i + 1, name, {}));
        // The first match wins if two formats share a name.
        if (name == stored && selected == DropDown::noSelection)
            selected = i + 1;
    }
    formatDropDown->setItems(std::move(items));
    formatDropDown->setSelectedId(selected, false);
    formatDropDown->selectFirstIfInvalid(false);
}

void AudioPoolAppSettingsDialog::updateBitDepths()
{
    auto* format = selectedFormat();
    if (format == nullptr)
        return;

    std::vector<DropDown::Item> items;
    // The depth doubles as the id, so 24 bits has id 24 and the destructor can test the selected
    // id against the format's depths directly.
    for (int depth : format->getPossibleBitDepths())
        items.push_back(DropDown::Item::item(depth, juce::String(depth), {}));
    bitDepthDropDown->setItems(std::move(items));
    bitDepthDropDown->setSelectedId(settings.getBitDepth(), false);
    bitDepthDropDown->selectFirstIfInvalid(false);
}

void AudioPoolAppSettingsDialog::updateQualities()
{
    if (auto* format = selectedFormat())
    {
        std::vector<DropDown::Item> items;
        const auto options = format->getQualityOptions();
        for (int i = 0; i < options.size(); ++i)
            items.push_back(DropDown::Item::item(i + 1, options[i], {}));
        qualityDropDown->setItems(std::move(items));
        // The stored quality may be unset or beyond this format's list: index 4 with three options
        // would need id 5, which is absent, so the choice is left to selectFirstIfInvalid().
        if (const auto quality = settings.getQuality();
            quality.has_value() && hasItemWithId(*qualityDropDown, *quality + 1))
            qualityDropDown->setSelectedId(*quality + 1, false);
        qualityDropDown->selectFirstIfInvalid(false);
    }

    // Asked after the fill, so a format without quality options disables the label and the
    // drop-down together.
    const bool hasQualities = qualityDropDown->hasSelectableItems();
    qualityLabel->setEnabled(hasQualities);
    qualityDropDown->setEnabled(hasQualities);
}

void AudioPoolAppSettingsDialog::dropDownChanged(DropDown* dropDown, int)
{
    if (dropDown != formatDropDown.get())
        return;

    // Stored before the refills, so that the destructor finds the shown format to be the stored
    // one and writes depth and quality. The refills select from the settings, not from what the
    // lists showed before.
    settings.setFormatName(formatDropDown->getSelectedText());
    updateBitDepths();
    updateQualities();
}

void AudioPoolAppSettingsDialog::resized()
{
    const std::pair<juce::Label*, RoundedDropDown*> rows[] = {{formatLabel.get(), formatDropDown.get()},
                                                              {bitDepthLabel.get(), bitDepthDropDown.get()},
                                                              {qualityLabel.get(), qualityDropDown.get()}};
    for (int k = 0; k < 3; ++k)
    {
        rows[k].first->setBounds(4, 16 + 30 * k, 128, 22);
        rows[k].second->setBounds(140, 16 + 30 * k, 256, 22);
    }
}
} // namespace ui
