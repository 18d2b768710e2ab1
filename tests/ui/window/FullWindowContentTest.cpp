/*
 * Checks a component that holds a main component and can put one shared view in its place: the
 * swap and the way back, resizing, ownership of the view, painting and scale. Each test declares
 * the main component before the content, so the content is destroyed first and still has a living
 * component to detach. Views are moved in, which leaves the content as sole owner, and weak
 * pointers then tell when it lets go of one.
 */
#include "ui/window/FullWindowContent.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
/** A view that, like a dialog closing itself, asks for the main content again while it dies. */
struct SelfClosingView : juce::Component
{
    explicit SelfClosingView(ui::FullWindowContent& c) : content(c) {}
    ~SelfClosingView() override { content.showMainContent(); }
    ui::FullWindowContent& content;
};
} // namespace

TEST(FullWindowContent, AViewTakesThePlaceOfTheMainComponentUntilTheMainContentComesBack)
{
    testsupport::MessageLoop loop;
    juce::Component main;
    ui::FullWindowContent content(main);
    content.setSize(640, 480);
    EXPECT_EQ(main.getParentComponent(), &content);
    EXPECT_EQ(main.getBounds(), content.getLocalBounds());

    auto view = std::make_shared<juce::Component>();
    // The weak pointer has to be taken before the move, which empties view. A second shared
    // pointer here would keep the view alive and make the expired() check fail.
    std::weak_ptr<juce::Component> watched = view;
    content.showFullWindowView(std::move(view));
    EXPECT_EQ(content.getFullWindowView(), watched.lock().get());
    EXPECT_EQ(main.getParentComponent(), nullptr);
    EXPECT_EQ(watched.lock()->getBounds(), content.getLocalBounds());

    // The main component has no parent during this resize, yet it must be 300 by 200, not 640 by
    // 480, once it returns.
    content.setSize(300, 200);
    EXPECT_EQ(watched.lock()->getBounds(), juce::Rectangle<int>(0, 0, 300, 200));

    // The content held the only pointer: the view is gone with it.
    content.showMainContent();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(content.getFullWindowView(), nullptr);
    EXPECT_EQ(main.getParentComponent(), &content);
    EXPECT_EQ(main.getBounds(), juce::Rectangle<int>(0, 0, 300, 200));
}

TEST(FullWindowContent, ANewViewReplacesTheOldOneAndAViewMayAskForTheMainContentAsItDies)
{
    testsupport::MessageLoop loop;
    juce::Component main;
    {
        ui::FullWindowContent content(main);
        auto first = std::make_shared<SelfClosingView>(content);
        std::weak_ptr<SelfClosingView> watched = first;
        content.showFullWindowView(std::move(first));

        auto second = std::make_shared<SelfClosingView>(content);
        auto* secondView = second.get();
        // Replacing destroys the first view, whose destructor calls showMainContent() in the
        // middle of this call. The second view must still be the one shown afterwards.
        content.showFullWindowView(std::move(second));
        EXPECT_TRUE(watched.expired());
        EXPECT_EQ(content.getFullWindowView(), secondView);

        content.showMainContent();
        EXPECT_EQ(content.getFullWindowView(), nullptr);
        EXPECT_EQ(main.getParentComponent(), &content);

        // The scope ends with this view still showing, so its destructor calls back into a content
        // that is itself being destroyed.
        content.showFullWindowView(std::make_shared<SelfClosingView>(content));
    }
    // The content's end took the view with it, and gave the main component back.
    EXPECT_EQ(main.getParentComponent(), nullptr);
}

TEST(FullWindowContent, PaintsItsBoundsInItsBackgroundAndDrawsAtItsScale)
{
    testsupport::MessageLoop loop;
    juce::Component main;
    ui::FullWindowContent content(main, juce::Colour(0xff204060));
    EXPECT_TRUE(content.isOpaque());
    EXPECT_EQ(content.getBackgroundColour(), juce::Colour(0xff204060));

    content.setBounds(0, 0, 100, 50);
    const auto image = content.createComponentSnapshot(content.getLocalBounds());
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colour(0xff204060));
    EXPECT_EQ(image.getPixelAt(99, 49), juce::Colour(0xff204060));

    // Laid out at its own size, drawn at twice it in its parent.
    juce::Component window;
    window.setSize(200, 100);
    window.addAndMakeVisible(content);
    content.setUiScale(2.0);
    EXPECT_EQ(content.getBounds(), juce::Rectangle<int>(0, 0, 100, 50));
    EXPECT_EQ(window.getLocalArea(&content, content.getLocalBounds()), juce::Rectangle<int>(0, 0, 200, 100));
    EXPECT_EQ(main.getBounds(), juce::Rectangle<int>(0, 0, 100, 50));
}
