/*
 * Setters pass through one comparison, so listeners hear only of real changes; reset fills the
 * fields directly and compares them all beforehand.
 */
#include "core/presets/PresetAttributes.h"

void PresetAttributes::assign(juce::String& member, const juce::String& text)
{
    if (member == text)
        return;

    member = text;
    sendChangeMessage();
}

void PresetAttributes::setName(const juce::String& text)
{
    assign(name, text);
}

void PresetAttributes::setAuthor(const juce::String& text)
{
    assign(author, text);
}

void PresetAttributes::setTags(const juce::String& text)
{
    assign(tags, text);
}

void PresetAttributes::setNotes(const juce::String& text)
{
    assign(notes, text);
}

void PresetAttributes::setLocation(const juce::String& text)
{
    assign(location, text);
}

void PresetAttributes::reset(const juce::String& newAuthor)
{
    // Must be worked out before the assignments below, after which every field would match.
    // Resetting an untouched document to the same author sends nothing.
    const bool changes = name != defaultName || author != newAuthor || tags.isNotEmpty() ||
                         notes.isNotEmpty() || location.isNotEmpty();

    name = defaultName;
    author = newAuthor;
    tags = {};
    notes = {};
    location = {};

    if (changes)
        sendChangeMessage();
}
