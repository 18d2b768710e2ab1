/*
 * Drives an InlineEditor through its popup and checks what its listener is told. Each test opens
 * the popup over a parent window, sends keys straight to the text editor inside it, ends the edit,
 * and then reads the reports collected in log.
 */
#include "GuiFixture.h"

#include "widgets/text/InlineEditor.h"

#include <vector>

namespace
{
struct Report
{
    bool changed;
    juce::String text;
};

struct FinishLog : InlineEditor::Listener
{
    std::vector<Report> reports;
    void editingFinished(InlineEditor*, bool changed, const juce::String& text) override
    {
        reports.push_back({changed, text});
    }
};

class InlineEditorTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The base set-up may skip the test, and then no window should be opened.
        if (IsSkipped())
            return;
        parent.setBounds(100, 100, 300, 100);
        parent.addToDesktop(0);
        parent.setVisible(true);
    }

    void TearDown() override { parent.removeFromDesktop(); }

    void open(const juce::String& text, bool selectAll = false, const InlineEditor::Options& options = {})
    {
        editor.show(text, {10, 10, 200, 24}, false, parent, selectAll, options);
        ASSERT_NE(editor.getTextEditor(), nullptr);
    }

    // Waits until the popup's editor is gone, then runs the loop a little longer. The extra 50
    // gives a late focus loss time to send a second report, which the count in the tests would
    // reveal.
    void press(int keyCode)
    {
        editor.getTextEditor()->keyPressed(juce::KeyPress(keyCode));
        loop.runUntil([this] { return editor.getTextEditor() == nullptr; }, 2000);
        loop.runUntil([] { return false; }, 50);
    }

    void type(const juce::String& text)
    {
        // Key code 0 with only a character set makes the editor insert it as text.
        for (auto c : text)
            editor.getTextEditor()->keyPressed(juce::KeyPress(0, {}, c));
    }

    juce::Component parent;
    // Declared before the editor, which refers to it, and so destroyed after it.
    FinishLog log;
    InlineEditor editor{log};
};
} // namespace

TEST_F(InlineEditorTest, EachOpeningReportsExactlyOnce)
{
    open("120");
    EXPECT_TRUE(editor.isEditing());
    type("5");
    press(juce::KeyPress::returnKey);

    ASSERT_EQ(log.reports.size(), 1u) << "the focus loss that follows reports nothing more";
    EXPECT_TRUE(log.reports[0].changed);
    EXPECT_EQ(log.reports[0].text, "1205");
    EXPECT_FALSE(editor.isEditing());
}

TEST_F(InlineEditorTest, UnchangedTextAndEscapeReportNoChange)
{
    open("120");
    press(juce::KeyPress::returnKey);

    open("120");
    type("7");
    press(juce::KeyPress::escapeKey);

    ASSERT_EQ(log.reports.size(), 2u);
    EXPECT_FALSE(log.reports[0].changed);
    EXPECT_FALSE(log.reports[1].changed);
    // The text alone does not show a cancelled edit; a listener must go by changed.
    EXPECT_EQ(log.reports[1].text, "1207") << "Escape reports the edited text";
}

TEST_F(InlineEditorTest, ReopeningDiscardsTheFirstPopupSilently)
{
    open("a");
    open("b");
    EXPECT_EQ(parent.getNumChildComponents(), 1);
    editor.commit();

    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].text, "b");
    EXPECT_EQ(parent.getNumChildComponents(), 0);
}

TEST_F(InlineEditorTest, SelectAllLetsTypingReplaceTheTextAndRestrictionsHold)
{
    InlineEditor::Options digits;
    digits.allowedCharacters = "0123456789";
    digits.maxLength = 3;

    open("120", true, digits);
    // The 4 replaces the selected 120, x is not allowed, 5 and 6 fill the three places, and 7 and
    // 8 no longer fit.
    type("4x5678");
    EXPECT_EQ(editor.getTextEditor()->getText(), "456");
    editor.cancel();
}

TEST_F(InlineEditorTest, AClickElsewhereConfirms)
{
    open("1");
    type("2");
    // JUCE makes this call on a modal component when the user clicks outside it, so no mouse event
    // is needed.
    editor.getTextEditor()->getParentComponent()->inputAttemptWhenModal();

    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_TRUE(log.reports[0].changed);
}
