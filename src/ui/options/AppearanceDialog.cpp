/*
 * Fills the appearance page from two places, the pending scale it is given and the editor's
 * rendering engines, and writes choices back by two routes. The end of a slider drag stores the
 * scale through the pointer and changes nothing else, while a driver choice goes straight to the
 * editor. Both controls get their values before the page starts listening to them.
 */
#include "ui/options/AppearanceDialog.h"

#include "foundation/text/LexicalConverters.h"
#include "ui/options/OptionsEditor.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/controls/RoundedDropDown.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/TextBadges.h"

namespace ui
{
AppearanceDialog::AppearanceDialog(OptionsEditor& editorToUse, double& pending)
    : editor(editorToUse), magnificationLabel(makeLabel("Magnification", 1)),
      magnificationText(std::make_unique<Paragraph>()),
      magnificationSlider(component::makeFlatSlider(lexical::normalPercent(), 40)), pendingUiScale(&pending),
      driverLabel(makeLabel("Graphics Driver", 1)), driverText(std::make_unique<Paragraph>()),
      driverDropDown(component::makeRoundedDropDown())
{
    addAndMakeVisible(*magnificationLabel);
    // "affect" is the text as the program has always shown it.
    magnificationText->setText("Proportionally scale the entire user interface. Changes will not take affect "
                               "until this dialog is closed.");
    addAndMakeVisible(*magnificationText);
    addAndMakeVisible(*driverLabel);
    driverText->setText("Sets the graphics driver that will be used to render the Tavrelion interface.");
    addAndMakeVisible(*driverText);

    // The scale runs from half to double size in steps of 0.1, with 1.0 as the default.
    magnificationSlider->setMinimum(0.5, false);
    magnificationSlider->setMaximum(2.0, false);
    magnificationSlider->setInterval(0.1, false);
    magnificationSlider->setDefaultValue(1.0);
    magnificationSlider->setValue(pending, false);
    magnificationSlider->addListener(this);
    addAndMakeVisible(*magnificationSlider);

    std::vector<DropDown::Item> items;
    const auto engines = editorToUse.getRenderingEngines();
    // The item id is the engine's index, the number that the editor reports as active and takes
    // back.
    for (int i = 0; i < engines.size(); ++i)
        items.push_back(DropDown::Item::item(i, engines[i], {}));
    driverDropDown->setItems(std::move(items));
    driverDropDown->setSelectedId(editorToUse.getActiveRenderingEngine(), false);
    addAndMakeVisible(*driverDropDown);
    driverDropDown->addListener(this);
}

AppearanceDialog::~AppearanceDialog()
{
    magnificationSlider->removeListener(this);
    driverDropDown->removeListener(this);
}

// The scale is stored when a drag ends and not during it.
void AppearanceDialog::rotaryDragEnded(AbstractRotary*)
{
    *pendingUiScale = magnificationSlider->getValue();
}

void AppearanceDialog::dropDownChanged(DropDown*, int selectedId)
{
    // An editor that no longer counts as alive is left alone and the choice is dropped.
    if (editor.isAlive())
        editor.setRenderingEngine(selectedId);
}

void AppearanceDialog::resized()
{
    const int w = getWidth();
    magnificationLabel->setBounds(8, 8, 200, 20);
    // Each text is fitted to the width first, since its height follows from the wrapping; the
    // driver box then hangs below the text's bottom. Box and slider both end at w - 24: at width
    // 400 the box runs from 184 to 376.
    magnificationText->fitToWidth(w - 16);
    magnificationText->setTopLeftPosition(8, 32);
    magnificationSlider->setBounds(24, 68, w - 48, 22);
    driverLabel->setBounds(8, 100, 200, 20);
    driverText->fitToWidth(w - 16);
    driverText->setTopLeftPosition(8, 124);
    driverDropDown->setBounds(w - 216, driverText->getBottom() + 8, 192, 22);
}
} // namespace ui
