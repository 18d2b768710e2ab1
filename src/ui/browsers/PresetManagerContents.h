#pragma once

#include "ui/browsers/PresetManagerComponent.h"

#include "widgets/properties/PropertiesDisplay.h"

#include <memory>

class Lists;
class TitleContainerComp;

/**
    The area above the preset manager's bottom bar: the lists pane (tree and
    found presets) on the left and, on the right, a pane of fixed width with
    the name, author, notes and tags of a preset (and in open mode its
    modification time). In open mode the rows only show the chosen preset;
    in save mode they hold what the save writes into the document. Typing
    into the rows never changes the pane's title: it follows only what the
    manager sets. Message thread.
*/
class PresetManagerComponent::Contents : public juce::Component
{
public:
    /** Shows the display it is given without owning it. */
    class NonOwningContainer : public juce::Component
    {
    public:
        explicit NonOwningContainer(juce::Component& child);
        void resized() override;

    private:
        juce::Component& child;
    };

    Contents(PresetManagerComponent& manager, int detailsWidth);
    ~Contents() override;

    Lists& getLists() noexcept { return *lists; }

    /** Sets the rows and the title without change messages; modified is shown in open mode only. */
    void setDetails(const juce::String& name, const juce::String& author, const juce::String& notes,
                    const juce::String& tags, const juce::String& modified);
    void setName(const juce::String& name);

    juce::String getName() const;
    juce::String getAuthor() const;
    juce::String getNotes() const;
    juce::String getTags() const;
    juce::String getTitle() const;
    bool isAuthorEdited() const;

    void resized() override;

private:
    class TextProperty;

    std::unique_ptr<Lists> lists;
    std::unique_ptr<PropertiesDisplay::Style> style;
    std::unique_ptr<PropertiesDisplay> display;
    TextProperty* nameRow = nullptr;
    TextProperty* authorRow = nullptr;
    TextProperty* notesRow = nullptr;
    TextProperty* tagsRow = nullptr;
    TextProperty* modifiedRow = nullptr;
    std::unique_ptr<TitleContainerComp> titleContainer;
    const int detailsWidth;

    JUCE_DECLARE_NON_COPYABLE(Contents)
};
