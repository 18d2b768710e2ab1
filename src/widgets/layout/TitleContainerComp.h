#pragma once

#include "widgets/layout/TitleComp.h"

#include <memory>

/**
    A title bar stacked above one content component, which it owns. When the
    container is lower than the title, the content is taken out of the
    children (not deleted) and comes back when there is room. Message thread.
*/
class TitleContainerComp : public juce::Component
{
public:
    /** Takes ownership of the content. */
    explicit TitleContainerComp(juce::Component* content);
    ~TitleContainerComp() override;

    TitleComp* getTitle() const noexcept { return title.get(); }
    juce::Component* getContent() const noexcept { return content.get(); }

    /** 30 at first; lays out again when it changes. */
    void setTitleHeight(int height);
    int getTitleHeight() const noexcept { return titleHeight; }

    void resized() override;

private:
    std::unique_ptr<TitleComp> title;
    std::unique_ptr<juce::Component> content;
    int titleHeight = 30;

    JUCE_DECLARE_NON_COPYABLE(TitleContainerComp)
};
