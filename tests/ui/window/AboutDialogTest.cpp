/*
 * Checks the about box in two settings: as a bare component whose text, layout and platform label
 * are read directly, and inside a modal dialog that is clicked through its window's peer. The
 * dialog tests share a fixture whose open() hands the box to showModalDialog and waits for the
 * window to show. A callback then writes the dialog's answer into the fixture's optional, and the
 * tests pump the message loop until it is filled or a time limit passes. TearDown closes a dialog
 * that is still open, so its window does not linger into the next test.
 */
#include "foundation/settings/ProductInfo.h"
#include "support/PngFile.h"
#include "support/WindowFixture.h"
#include "ui/window/AboutDialogComponent.h"
#include "widgets/lookandfeel/ShowModalDialog.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

struct PlatformCase
{
    int wrapperType;
    const char* label;
};

class AboutBoxPlatform : public ::testing::TestWithParam<PlatformCase>
{
protected:
    // Built with the fixture, so the loop exists before the test body makes a component and
    // outlives it.
    testsupport::MessageLoop loop;
};

/** The dialog's answer, once it has closed. */
struct ClosedWith : ModalDialogCallback
{
    // Held by reference, so the optional must outlive the callback. Empty means no answer yet,
    // which differs from a false answer.
    explicit ClosedWith(std::optional<bool>& whereToTell) : result(whereToTell) {}
    void dialogClosed(bool confirmed) override { result = confirmed; }
    std::optional<bool>& result;
};

/** A left click, pressed and released at a point of the component, through the window's peer, so that
    the window finds the component under the pointer as it would for the user. */
void clickAt(juce::Component& component, juce::Point<int> local)
{
    // Only a component inside a window on the desktop has a peer, so the dialog must be showing
    // first. A failed ASSERT leaves this helper only; the calling test goes on.
    auto* peer = component.getPeer();
    ASSERT_NE(peer, nullptr);
    // The peer takes positions relative to its window, so the point goes from component to screen
    // and from there to window.
    const auto position = peer->globalToLocal(component.localPointToGlobal(local).toFloat());
    const auto time = juce::Time::currentTimeMillis();
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position,
                           juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, time);
    // The release carries no button flag. The 20 ms exist only in the time stamp; nothing waits
    // for them.
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys(),
                           juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, time + 20);
}

class AboutBoxDialog : public testsupport::WindowFixture
{
protected:
    /** Shows a box for the plug-in in the modal dialog the editor opens it in. */
    void open()
    {
        about = new AboutDialogComponent(1, "2.0.4");
        showModalDialog("About Tavrelion", about, nullptr, 1.0, std::make_shared<ClosedWith>(result), true,
                        false, false, juce::DocumentWindow::closeButton);
        // Found by walking up from the box, which works only once showModalDialog has put it
        // inside the window.
        dialog = about->findParentComponentOfClass<juce::DialogWindow>();
        ASSERT_NE(dialog.getComponent(), nullptr);
        loop.runUntil([this] { return dialog->isShowing(); }, 2000);
    }

    void TearDown() override
    {
        // The pointer is already null when the test itself closed the dialog. Otherwise the modal
        // state is ended here, and the loop has to run before the window is deleted.
        if (dialog != nullptr)
            dialog->exitModalState(0);
        loop.runUntil([this] { return dialog == nullptr; }, 2000);
    }

    AboutDialogComponent* about = nullptr;
    // Turns null by itself when the window is deleted, which is how the tests see that it has
    // gone.
    juce::Component::SafePointer<juce::DialogWindow> dialog;
    std::optional<bool> result;
};

} // namespace

TEST_P(AboutBoxPlatform, ThePlatformLineNamesTheFormTheProgramRunsIn)
{
    const auto [type, label] = GetParam();
    EXPECT_EQ(AboutDialogComponent::platformLabel(type), label);

    const AboutDialogComponent about(type, "2.0.4");
    const auto lines = juce::StringArray::fromLines(about.getText());
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], "Version 0.10.5");
    EXPECT_EQ(lines[1], "Interface engine 3.0.1 ");
    EXPECT_EQ(lines[2], "Audio engine 2.0.4");
    EXPECT_EQ(lines[3], juce::String("Platform x86 32-bit ") + label);
    EXPECT_TRUE(lines[4].startsWith("Build time: "));
}

// The numbers run from -1 to 8 without a gap: 1 to 7 have labels of their own, while 0 and the
// values just outside the range, -1 and 8, give "undefined".
INSTANTIATE_TEST_SUITE_P(WrapperTypes, AboutBoxPlatform,
                         ::testing::Values(PlatformCase{1, "VST"}, PlatformCase{7, "standalone application"},
                                           PlatformCase{0, "undefined"}, PlatformCase{2, "VST3"},
                                           PlatformCase{3, "Audio Unit"}, PlatformCase{4, "Audio Unit 3"},
                                           PlatformCase{5, "RTAS"}, PlatformCase{6, "AAX"},
                                           PlatformCase{8, "undefined"}, PlatformCase{-1, "undefined"}));

TEST(AboutBox, TheBuildLineGivesTheTimeAndDateOfTheBuildThenABlankLine)
{
    // Time and date are passed in here, so the text can be compared exactly.
    const auto text = AboutDialogComponent::buildText(7, "2.0.4", "09:05:07", "Jan 15 2021");
    EXPECT_TRUE(
        text.startsWith("Version 0.10.5\nInterface engine 3.0.1 \nAudio engine 2.0.4\nPlatform x86 32-bit "
                        "standalone application\nBuild time: 09:05:07 Jan 15 2021\n\n"));

    // The box itself carries its own build's stamp in the same form.
    testsupport::MessageLoop loop;
    const AboutDialogComponent about(7, "2.0.4");
    const auto buildLine = juce::StringArray::fromLines(about.getText())[4];
    // The stamp changes with each build, so only its shape is checked. Each question mark stands
    // for one character; a one-digit day still fits, as the compiler pads it with a space.
    EXPECT_TRUE(buildLine.matchesWildcard("Build time: ??:??:?? ??? ?? ????", false)) << buildLine;
}

TEST(AboutBox, TheNoticesNameTheMakerTheLibrariesAndTheShippedFontsWithTheCopyrightSign)
{
    testsupport::MessageLoop loop;
    const AboutDialogComponent about(1, "2.0.4");
    const auto text = about.getText();
    // The sign is two bytes in UTF-8 and must be decoded as such; a plain juce::String literal is
    // meant for ASCII.
    const auto sign = juce::String::fromUTF8("\xc2\xa9");

    EXPECT_TRUE(
        text.contains(juce::String("\n\n") + product::webSite + "\n" + product::supportAddress + "\n\n"));
    EXPECT_TRUE(text.contains(sign + " 2026 Sorvix\n\n"));
    EXPECT_TRUE(text.contains("based in part on libpng, zlib, FreeType, Lua, FLAC, Ogg Vorbis and JUCE"));
    for (auto* notice :
         {"Lua 5.3: Copyright \xc2\xa9 1994-2020 Lua.org, PUC-Rio.", "FLAC: Copyright \xc2\xa9",
          "Ogg Vorbis: Copyright \xc2\xa9", "Lato Light: Copyright \xc2\xa9",
          "Lato Regular: Copyright \xc2\xa9", "Lato Semibold: Copyright \xc2\xa9",
          "Lato Bold: Copyright \xc2\xa9", "SIL Open Font License, Version 1.1",
          "derived from the Bitstream Vera fonts: Copyright \xc2\xa9 2003 by Bitstream, Inc."})
        EXPECT_TRUE(text.contains(juce::String::fromUTF8(notice))) << notice;

    EXPECT_FALSE(text.containsIgnoreCase("(c)"));
    EXPECT_TRUE(text.endsWith("respectively.\n\n"));
}

TEST(AboutBox, IsFourHundredByThreeHundredWithTheLogoTopRightAndTheTextBelowIt)
{
    testsupport::MessageLoop loop;
    AboutDialogComponent about(1, "2.0.4");
    EXPECT_EQ(about.getWidth(), 400);
    EXPECT_EQ(about.getHeight(), 300);

    juce::Component* logo = nullptr;
    juce::TextEditor* text = nullptr;
    // Tells the children apart by type, not by their order. With several of one sort the last
    // would win.
    for (auto* child : about.getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*>(child))
            text = editor;
        else
            logo = child;
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(text, nullptr);

    EXPECT_EQ(logo->getWidth(), 250);
    EXPECT_GT(logo->getHeight(), 0);
    EXPECT_EQ(logo->getRight(), 390);
    EXPECT_EQ(logo->getY(), 10);

    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->isMultiLine());
    // The text starts 30 below the logo's height and ends at 290 whatever that height is: a logo
    // 60 high gives y 90 and height 200.
    EXPECT_EQ(text->getBounds(),
              juce::Rectangle<int>(4, logo->getHeight() + 30, 396, 260 - logo->getHeight()));

    // With no room below the logo the text gets no height rather than a negative one.
    about.setSize(400, logo->getHeight() + 35);
    EXPECT_EQ(text->getHeight(), 0);

    // As the dialog shows it, on its background.
    about.setSize(400, 300);
    juce::Image picture(juce::Image::ARGB, 400, 300, true);
    {
        // The inner scope ends the drawing context before the picture is written out.
        juce::Graphics g(picture);
        g.fillAll(juce::Colour(0xff22222c));
        about.paintEntireComponent(g, false);
    }
    testsupport::writePng(picture, juce::File("/tmp/e1-about.png"));
}

TEST_F(AboutBoxDialog, AClickInTheTextKeepsTheDialogOpen)
{
    open();
    const auto* text = about->getChildComponent(0);
    clickAt(*about, text->getBounds().getCentre());
    // When the test passes, this waits out the whole limit, giving a wrongly sent answer time to
    // arrive.
    loop.runUntil([this] { return result.has_value(); }, 300);

    EXPECT_FALSE(result.has_value());
    ASSERT_NE(dialog.getComponent(), nullptr);
    EXPECT_TRUE(dialog->isCurrentlyModal());
}

TEST_F(AboutBoxDialog, AClickOnTheBoxOutsideTheTextClosesTheDialog)
{
    for (const auto point : {juce::Point<int>(60, 20), juce::Point<int>(200, 40)}) // beside and on the logo
    {
        // Without this the first round's answer would end the second round's wait at once.
        result.reset();
        open();
        clickAt(*about, point);
        ASSERT_TRUE(loop.runUntil([this] { return result.has_value(); }, 2000)) << point.toString();
        EXPECT_TRUE(*result);
        // The answer can come before the window is deleted, so its end is awaited separately, and
        // the next round starts without a dialog.
        loop.runUntil([this] { return dialog == nullptr; }, 2000);
        EXPECT_EQ(dialog.getComponent(), nullptr);
    }
}
