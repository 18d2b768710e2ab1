#pragma once

#include "widgets/properties/PropertiesDisplay.h"

class EditorBase;
class PropertiesSettings;

/**
    Base of every property sheet. A provider's createProperties() makes the
    sheet with the display and the editor; the sidebar then calls
    showProperties(), which adds groups through addGroup() (so the remembered
    open state applies) and fills them with rows.

    The sheet listens to its display and keeps the groups the user opens and
    closes and the scroll position in the provider's PropertiesSettings
    (getUiState()), so the sheet opens the same way next time. Message thread.
*/
class Properties : private PropertiesDisplay::Listener
{
public:
    /** Registers with the display; the destructor unregisters. */
    Properties(PropertiesDisplay& display, EditorBase& editor);
    ~Properties() override;

    /** Builds the sheet's groups and rows on the display. */
    virtual void showProperties() = 0;
    /** The provider's remembered sheet state. */
    virtual PropertiesSettings& getUiState() = 0;

    PropertiesDisplay& getDisplay() const noexcept { return display; }
    EditorBase& getEditor() const noexcept { return editor; }

    /** A new group of the display, open when the remembered state lists it as open. */
    PropertiesDisplay::Group* addGroup(const juce::String& name);
    int getSavedScrollPosition();

protected:
    void groupOpenChanged(PropertiesDisplay::Group& group, bool open) override;
    void scrollPositionChanged(PropertiesDisplay& display, double y) override;

private:
    PropertiesDisplay& display;
    EditorBase& editor;

    JUCE_DECLARE_NON_COPYABLE(Properties)
};
