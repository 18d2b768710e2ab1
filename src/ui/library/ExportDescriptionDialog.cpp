/*
 * Lets the user edit a description before an export and passes it on to the listeners. OK reports
 * the selection, path, text and host; the dialog exports nothing itself. Both buttons then close
 * the surrounding HoverBox.
 */
#include "ui/library/ExportDescriptionDialog.h"

#include "library/ExportHost.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/popup/HoverBox.h"

namespace module
{

ExportDescriptionDialog::ExportDescriptionDialog(const std::set<int>& selectionToExport,
                                                 const juce::String& pathToOffer, const juce::String& text,
                                                 ExportHost& exportHost)
    : selection(selectionToExport), path(pathToOffer), host(exportHost),
      title(makeLabel("Export Module(s)", 2)), descriptionLabel(makeLabel("Description:")),
      description(makeTextEditor()), ok(makeTextButton("OK")), cancel(makeTextButton("Cancel"))
{
    setSize(400, 310);

    title->setBounds(8, 8, 384, 18);
    descriptionLabel->setBounds(8, 28, getWidth() - 16, 18);
    description->setComponentID("description");
    description->setMultiLine(true, true);
    description->setReturnKeyStartsNewLine(true);
    description->setText(text, false);
    description->setBounds(8, 48, getWidth() - 16, 220);
    description->addListener(this);
    ok->setComponentID("ok");
    // With the size of 400 by 310 set above, OK spans x 256 to 320 and Cancel 328 to 392, which
    // leaves 8 pixels between them and at the right edge.
    ok->setBounds(getWidth() - 144, getHeight() - 32, 64, 24);
    ok->addListener(this);
    cancel->setComponentID("cancel");
    cancel->setBounds(getWidth() - 72, getHeight() - 32, 64, 24);
    cancel->addListener(this);

    // The casts give the list a single element type, since the pointers are of different classes.
    for (juce::Component* child :
         {(juce::Component*)title.get(), (juce::Component*)descriptionLabel.get(),
          (juce::Component*)description.get(), (juce::Component*)ok.get(), (juce::Component*)cancel.get()})
        addAndMakeVisible(child);
}

ExportDescriptionDialog::~ExportDescriptionDialog()
{
    description->removeListener(this);
    ok->removeListener(this);
    cancel->removeListener(this);
}

void ExportDescriptionDialog::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(2));
}

void ExportDescriptionDialog::buttonClicked(juce::Button* button)
{
    if (button == ok.get())
    {
        // A local copy that outlives the whole listener call, which captures it by reference.
        const auto text = description->getText();
        listeners.call([this, &text](Listener& l) { l.exportRequested(selection, path, text, host); });
    }
    // Comes last because closing may end the dialog's life; no member may be used after it. Cancel
    // reaches it directly.
    close();
}

void ExportDescriptionDialog::close()
{
    closeModalComponent(findParentComponentOfClass<HoverBox>());
}

} // namespace module
