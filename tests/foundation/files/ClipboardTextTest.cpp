/*
 * Checks the clipboard text format, in which a kind and a payload are joined by "//". Text is made
 * with makeText(), then examined with hasKind() and getPayload(). The later tests cover an empty
 * clipboard, foreign kinds and text that lacks the separator.
 */
#include "foundation/files/ClipboardText.h"

#include <gtest/gtest.h>

TEST(ClipboardText, MadeTextReadsBackItsKindAndPayload)
{
    struct Case
    {
        const char* kind;
        const char* payload;
        const char* text;
    };

    // The first "//" is the one that splits: "sequence-data//a//b//c" gives back "a//b//c". An
    // empty payload still leaves the separator in place.
    const Case cases[] = {
        {"PATCH", "<Fragment/>", "PATCH//<Fragment/>"},
        {"TRACKS", "", "TRACKS//"},
        {"sequence-data", "a//b//c", "sequence-data//a//b//c"},
        {"ARRANGE", "1,2,3", "ARRANGE//1,2,3"},
        {"PLUGINS", "x", "PLUGINS//x"},
    };

    for (const auto& c : cases)
    {
        // Starts non-empty to show that makeText() replaces the old text rather than adding to it.
        juce::String clipboard = "old contents";
        clipboard::makeText(clipboard, c.kind, c.payload);

        EXPECT_EQ(clipboard, juce::String(c.text)) << c.kind;
        EXPECT_TRUE(clipboard::hasKind(clipboard, c.kind)) << c.kind;
        EXPECT_EQ(clipboard::getPayload(clipboard), juce::String(c.payload)) << c.kind;
    }
}

TEST(ClipboardText, EachEditorRecognisesOnlyItsOwnKind)
{
    juce::String clipboard;
    const char* kinds[] = {"PATCH", "ARRANGE", "TRACKS", "PLUGINS", "sequence-data"};

    for (auto* kind : kinds)
        EXPECT_FALSE(clipboard::hasKind(clipboard, kind)) << "empty clipboard, " << kind;

    clipboard::makeText(clipboard, "PATCH", "payload");

    for (auto* kind : kinds)
        EXPECT_EQ(clipboard::hasKind(clipboard, kind), juce::String(kind) == "PATCH") << kind;
}

TEST(ClipboardText, TextWithoutSeparatorHasNoPayload)
{
    EXPECT_EQ(clipboard::getPayload("PATCH"), juce::String());
    EXPECT_EQ(clipboard::getPayload(""), juce::String());
    // A single slash is not a separator.
    EXPECT_EQ(clipboard::getPayload("PATCH/x"), juce::String());
}
