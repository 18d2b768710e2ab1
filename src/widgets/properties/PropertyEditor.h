#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/properties/PropertyObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    One row of a property sheet: a name, drawn as a label by the display, and a
    value widget placed to the right of it.

    The display (or the group) owning the row asks for its components, adds
    them to its content and gives the row its label and editor bounds; the row
    places its widgets in resized(). Broadcasting on a row makes the display lay
    the sheet out again.

    Rows that hold input the user has not committed yet (typed text, a gesture
    under way) commit it when they are destroyed, unless told first with
    dropPendingInput() that their model is gone. Message thread.
*/
class PropertyEditor : public Broadcaster, public PropertyObject
{
public:
    /** Label bits of the flags. */
    enum LabelFlags
    {
        hasLabel = 1,     ///< a label at the left; without it the widget spans the row
        indented = 2,     ///< the label text is indented 8 pixels further
        heading = 4,      ///< bold, one size step up
        rightAligned = 8, ///< the label text is right-aligned and not indented
        dim = 16          ///< dimmer and one size step down (heading wins)
    };

    /** Takes ownership of the widget (may be null). */
    PropertyEditor(const juce::String& name, int flags, std::unique_ptr<juce::Component> editor,
                   int preferredWidth, int preferredHeight, bool fullWidthLabel = false);
    ~PropertyEditor() override;

    virtual int getNumComponents() { return 1; }
    /** The default returns the widget whatever the index. */
    virtual juce::Component* getComponent(int index);
    /** Places the row's components inside the editor bounds. */
    virtual void resized() {}

    /**
        From now on the row commits nothing, not even on destruction: its model
        may be gone (the provider was disposed), and a commit would look it up.
        Rows that hold typed input or an open gesture override it.
    */
    virtual void dropPendingInput() {}

    int getFlags() const noexcept { return flags; }
    juce::Point<int> getPreferredSize() const noexcept { return preferredSize; }
    juce::Component* getEditorComponent() const noexcept { return editor.get(); }

    juce::Rectangle<int> getEditorBounds() const noexcept { return editorBounds; }
    juce::Rectangle<int> getLabelBounds() const noexcept { return labelBounds; }
    /** Both call resized() only when the rectangle changes. */
    void setEditorBounds(juce::Rectangle<int> bounds);
    void setLabelBounds(juce::Rectangle<int> bounds);

    bool hasFullWidthLabel() const noexcept { return fullWidthLabel; }
    int getSpaceBelow() const noexcept { return spaceBelow; }
    void setSpaceBelow(int pixels) noexcept { spaceBelow = pixels; }

private:
    const int flags;
    const juce::Point<int> preferredSize;
    std::unique_ptr<juce::Component> editor;
    juce::Rectangle<int> editorBounds;
    juce::Rectangle<int> labelBounds;
    const bool fullWidthLabel;
    int spaceBelow = 0;
};
