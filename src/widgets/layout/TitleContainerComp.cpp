/*
 * Stacks an owned title bar over owned content; resized alone detaches, reattaches and places the
 * content, whether the container's size or the title height changed.
 */
#include "widgets/layout/TitleContainerComp.h"

TitleContainerComp::TitleContainerComp(juce::Component* contentToOwn)
    : title(std::make_unique<TitleComp>()), content(contentToOwn)
{
    addAndMakeVisible(*title);

    if (content != nullptr)
        addAndMakeVisible(*content);
}

TitleContainerComp::~TitleContainerComp()
{
    content.reset();
    title.reset();
}

void TitleContainerComp::setTitleHeight(int height)
{
    if (height == titleHeight)
        return;

    titleHeight = height;
    resized();
}

void TitleContainerComp::resized()
{
    const auto area = getLocalBounds();

    if (titleHeight > area.getHeight())
    {
        // Only the parent link goes; the unique_ptr keeps the content alive. A container 20 high
        // with a title of 30 gets here, one exactly 30 high keeps its content at height 0.
        if (content != nullptr)
            removeChildComponent(content.get());

        title->setBounds(0, 0, area.getWidth(), titleHeight);
        return;
    }

    title->setBounds(area.getX(), area.getY(), area.getWidth(), titleHeight);

    if (content != nullptr)
    {
        if (content->getParentComponent() != this)
            addAndMakeVisible(*content);

        content->setBounds(area.getX(), area.getY() + titleHeight, area.getWidth(),
                           area.getHeight() - titleHeight);
    }
}
