#pragma once

#include "ui/options/OptionsEditor.h"
#include "ui/options/OptionsServices.h"
#include "widgets/buttons/RadioButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace ui
{
/** The options' tabs; the index is the same in both program forms. */
enum OptionsTab
{
    devicesTab = 0,
    synchronisationTab = 1,
    pluginsTab = 2,
    audioExportTab = 3,
    appearanceTab = 4,
    keyBindingsTab = 5
};

/**
    Opens the modal "Options" window over the editor on the tab asked for (the
    lowest present tab when that one is absent) and returns at once; closing
    the window deletes the dialog. The standalone program's tabs are present
    when the program is the standalone one. Message thread.
*/
void openOptionsDialog(std::unique_ptr<OptionsEditor> editor, const OptionsServices& services, int tab);

/** The same for the editor window itself (the editor frame, or anything with its members). */
template <typename Editor>
void openOptionsDialog(Editor& editor, const OptionsServices& services, int tab)
{
    openOptionsDialog(makeOptionsEditor(editor), services, tab);
}

/**
    The options dialog: a column of tabs at the left and the page of the
    selected tab at the right, built anew whenever a tab is chosen. It carries
    the Appearance page's pending UI scale and applies it to the editor when it
    is destroyed. It watches the editor: when the editor goes
    first the page is deleted at once, the window closes, and nothing is applied.
    Message thread.
*/
class OptionsDialog : public juce::Component,
                      private mivo::RadioButton::Listener,
                      private juce::ComponentListener
{
public:
    static constexpr int width = 600;
    static constexpr int height = 640;
    static constexpr int tabWidth = 120;
    static constexpr int tabHeight = 28;
    static constexpr int pageX = 132;

    /** standalone: whether the standalone program's tabs ("Devices", "Synchronisation") are present. */
    OptionsDialog(std::unique_ptr<OptionsEditor> editor, const OptionsServices& services, int tab,
                  bool standalone);
    template <typename Editor>
    OptionsDialog(Editor& editor, const OptionsServices& services, int tab, bool standalone)
        : OptionsDialog(makeOptionsEditor(editor), services, tab, standalone)
    {
    }
    ~OptionsDialog() override;

    /** The tab buttons present, by index; the selected page (null when the tab has none). */
    mivo::RadioButton* getTab(int index) const;
    int getSelectedTab() const noexcept { return selectedTab; }
    juce::Component* getPage() const noexcept { return page.get(); }
    double getPendingUiScale() const noexcept { return pendingUiScale; }
    /** The label a tab shows ("Devices", "Synchronisation", ...). */
    static juce::String tabLabel(int index);

    void resized() override;

private:
    class Container;
    class TabButton;

    void createOptionsPage(int tab);
    std::unique_ptr<juce::Component> makePage(int tab);
    void radioButtonSelected(mivo::RadioButton*, int groupId, int buttonId) override;
    void componentBeingDeleted(juce::Component&) override;

    std::unique_ptr<OptionsEditor> editor;
    OptionsServices services;
    std::map<int, std::unique_ptr<TabButton>> tabs;
    std::unique_ptr<Container> container;
    std::unique_ptr<juce::Component> page;
    double pendingUiScale = 1.0;
    int selectedTab = -1;

    JUCE_DECLARE_NON_COPYABLE(OptionsDialog)
};
} // namespace ui
