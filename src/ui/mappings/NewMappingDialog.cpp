/*
 * Lets the user build a mapping by hand: a hover box holds a drop-down of the editor's manual
 * mappers above a pane made by the chosen one. A mapper's index is at once its drop-down id, the
 * argument to get() and the value remembered between dialogs. A new choice replaces the pane, and
 * confirming hands over to the pane's apply(), whose result decides whether the box closes.
 */
#include "ui/mappings/NewMappingDialog.h"

#include "core/document/UiState.h"
#include "foundation/undo/ActionHandler.h"
#include "mappings/ControllerMapper.h"
#include "ui/mappings/ManualMapper.h"
#include "ui/mappings/MappingsEditor.h"
#include "widgets/controls/RoundedDropDown.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/popup/ShowAlertMessage.h"
#include "widgets/properties/EditorBase.h"

namespace
{

constexpr int dialogWidth = 256;
constexpr int dialogHeight = 228;

class MakeNewMappingDialog : public juce::Component,
                             private DropDown::Listener,
                             private juce::Button::Listener
{
public:
    MakeNewMappingDialog(const controller::Tag& t, MappingsEditor& e)
        : editor(e), target(t), title(makeLabel("Make Mapping", 2)),
          sourceTypeLabel(makeLabel("Source Type:")), sourceType(component::makeRoundedDropDown()),
          ok(makeTextButton("OK")), cancel(makeTextButton("Cancel"))
    {
        auto& mappers = editor.getManualMappers();
        std::vector<DropDown::Item> items;
        for (int i = 0; i < mappers.size(); ++i)
            items.push_back(DropDown::Item::item(i, mappers.get(i)->getName()));
        sourceType->setItems(items);

        // A remembered index without a mapper leaves the dialog without a pane, and OK then does
        // nothing.
        const auto remembered = controller::ManualMapperMemory::get().sourceType;
        sourceType->setSelectedId(remembered, false);
        makePane(remembered);

        sourceType->addListener(this);
        ok->addListener(this);
        cancel->addListener(this);
        for (auto* child : std::initializer_list<juce::Component*>{title.get(), sourceTypeLabel.get(),
                                                                   sourceType.get(), ok.get(), cancel.get()})
            addAndMakeVisible(child);

        setWantsKeyboardFocus(true);
        // Comes last because makePane has already laid out once at zero size; this runs resized
        // again with the real one.
        setSize(dialogWidth, dialogHeight);
    }

    ~MakeNewMappingDialog() override
    {
        sourceType->removeListener(this);
        ok->removeListener(this);
        cancel->removeListener(this);
    }

    void paint(juce::Graphics& g) override { g.fillAll(Theme::getInstance()->getColour(2)); }

    void resized() override
    {
        const auto w = getWidth(), h = getHeight();
        title->setBounds(8, 8, w - 16, 20);
        sourceTypeLabel->setBounds(8, 28, w - 12, 22);
        sourceType->setBounds(8, 50, w - 12, 22);
        ok->setBounds(w - 148, h - 32, 64, 24);
        cancel->setBounds(w - 76, h - 32, 64, 24);
        // The pane gets the space between the drop-down and the buttons: 244 × 106 at (8, 80) in
        // the full-size dialog.
        if (pane != nullptr)
            pane->setBounds(8, 80, w - 12, h - 122);
    }

    bool keyPressed(const juce::KeyPress& key) override
    {
        if (key != juce::KeyPress::returnKey)
            return false;

        confirm();
        return true;
    }

private:
    void makePane(int index)
    {
        // The old pane goes first, so there is at most one; values entered in it but not applied
        // are dropped.
        pane.reset();
        if (auto* mapper = editor.getManualMappers().get(index))
        {
            pane = mapper->createPane(target, editor.getControllerMappings(),
                                      editor.getEditorBase().getActionHandler());
            addAndMakeVisible(*pane);
        }
        // The dialog's own size has not changed, so the new pane must be placed by hand.
        resized();
    }

    void dropDownChanged(DropDown*, int selectedId) override
    {
        // Stored on the choice itself, so it is remembered even when the dialog is cancelled.
        controller::ManualMapperMemory::get().sourceType = selectedId;
        makePane(selectedId);
    }

    void buttonClicked(juce::Button* button) override
    {
        if (button == cancel.get())
            close();
        else
            confirm();
    }

    void confirm()
    {
        // A pane that returns false keeps the dialog open, so the entry can be changed and
        // confirmed again.
        if (pane != nullptr && pane->apply())
            close();
    }

    void close()
    {
        if (auto* box = findParentComponentOfClass<HoverBox>())
            closeModalComponent(box);
    }

    MappingsEditor& editor;
    const controller::Tag target;
    std::unique_ptr<juce::Label> title, sourceTypeLabel;
    std::unique_ptr<RoundedDropDown> sourceType;
    std::unique_ptr<juce::TextButton> ok, cancel;
    std::unique_ptr<controller::ManualMapper::Pane> pane;
};

} // namespace

juce::Rectangle<int> placeNewMappingDialog(juce::Point<int> where, juce::Rectangle<int> main, int width,
                                           int height)
{
    // Shrinking first keeps the upper limits below from falling under the lower ones. With main at
    // (0, 0, 800, 600), a 256 × 228 dialog and where at (50, 580), x is -78 and becomes 0, and y
    // is 466 and becomes 372.
    width = std::min(width, main.getWidth());
    height = std::min(height, main.getHeight());
    const auto x = juce::jlimit(main.getX(), main.getRight() - width, where.x - width / 2);
    const auto y = juce::jlimit(main.getY(), main.getBottom() - height, where.y - height / 2);
    return {x, y, width, height};
}

juce::Component::SafePointer<HoverBox> showNewMappingDialog(const controller::Tag& target,
                                                            juce::Point<int> where, MappingsEditor& editor)
{
    auto& mapper = editor.getControllerMapper();
    if (!mapper.isMappingMode())
    {
        mapper.setMappingMode(true);
        editor.getUiState().setUtilityItem(ui::mappingsUtility);
    }

    auto dialog = std::make_unique<MakeNewMappingDialog>(target, editor);
    auto& main = editor.getEditorBase().getMainComponent();
    const auto bounds =
        placeNewMappingDialog(where, main.getBounds(), dialog->getWidth(), dialog->getHeight());
    // Takes over the size in case a small main component made it shrink.
    dialog->setSize(bounds.getWidth(), bounds.getHeight());
    auto* parent = main.getParentComponent() != nullptr ? main.getParentComponent() : &main;
    // The bounds are in the coordinates of main's parent. When main itself has to hold the box,
    // its own position is taken off: with main at y 30, a box at y 130 goes to y 100.
    const auto inParent = parent == &main ? bounds - main.getPosition() : bounds;
    return HoverBox::show(dialog.release(), parent, inParent, true);
}

void showNewMappingDialogForTarget(MappingsEditor& editor)
{
    auto& mapper = editor.getControllerMapper();
    auto& main = editor.getEditorBase().getMainComponent();

    if (!mapper.isTargetValid())
    {
        showAlertMessage(2, noMappingTargetMessage, nullptr, &main);
        return;
    }

    showNewMappingDialog(mapper.getTarget(), main.getMouseXYRelative() + main.getPosition(), editor);
}
