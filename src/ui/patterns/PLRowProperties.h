#pragma once

#include "widgets/properties/ColourSwatchProperty.h"
#include "widgets/properties/Properties.h"
#include "widgets/properties/TextProperty.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

class AbstractAction;
class ActionHandler;

namespace pattern
{

class PLRow;
class Playlist;

/**
    The property sheet of a scene, titled "Scene": one group "General" with the
    scene's name and colour. Renaming and a colour drag each leave one undo
    step. The open groups and scroll position are the scene's own. Message
    thread; the scene tells the sidebar before it goes, which then drops the
    sheet.
*/
class PLRowProperties : public Properties
{
public:
    PLRowProperties(PropertiesDisplay& display, EditorBase& editor, PLRow& row, Playlist& playlist);

    void showProperties() override;
    PropertiesSettings& getUiState() override;

private:
    PLRow& row;
    Playlist& playlist;
};

/** The name row's model: renames through one undoable action; follows the scene's broadcasts. */
class PLRowNameProperty : public TextProperty::Controller, private Broadcaster::Listener
{
public:
    PLRowNameProperty(PLRow& row, Playlist& playlist, ActionHandler& actions);
    ~PLRowNameProperty() override;

    void setValue(const juce::String& text) override;
    juce::String getValue() const override;

private:
    void broadcasterChanged(Broadcaster&) override { broadcast(); }

    PLRow& row;
    Playlist& playlist;
    ActionHandler& actions;
};

/** The colour row's model: live while the user picks, one undoable action when the pick ends. */
class PLRowColourProperty : public ColourSwatchProperty::Controller
{
public:
    PLRowColourProperty(PLRow& row, Playlist& playlist, ActionHandler& actions);

    /** Six digits, no alpha. */
    bool hasAlpha() override { return false; }
    void beginColourChange() override;
    void setColour(juce::Colour colour) override;
    void endColourChange() override;
    juce::Colour getColour() const override;

private:
    PLRow& row;
    Playlist& playlist;
    ActionHandler& actions;
    juce::Colour colourBefore{0};
};

/** Sets the name of the scene with the row id; undo puts the old name back. Nothing (and true) without it. */
std::shared_ptr<AbstractAction> makeSetSceneNameAction(Playlist& playlist, int rowId, const juce::String& oldName,
                                                       const juce::String& newName);

/** The same for the scene's colour. */
std::shared_ptr<AbstractAction> makeSetSceneColourAction(Playlist& playlist, int rowId, juce::Colour oldColour,
                                                         juce::Colour newColour);

} // namespace pattern
