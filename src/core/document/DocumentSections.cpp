/*
 * Walks one list of names and section pointers for every operation, so registration order decides
 * the order of saving and loading. Both load and setToDefault first clear all sections backwards,
 * then fill them forwards, so no section is filled while another still holds the previous
 * document's content.
 */
#include "core/document/DocumentSections.h"

bool DocumentSections::add(const juce::String& name, Section& section)
{
    if (find(name) != nullptr)
        return false;
    entries.push_back({name, &section});
    return true;
}

juce::StringArray DocumentSections::getNames() const
{
    juce::StringArray names;
    for (auto& e : entries)
        names.add(e.name);
    return names;
}

Section* DocumentSections::find(const juce::String& name) const
{
    for (auto& e : entries)
        if (e.name == name)
            return e.section;
    return nullptr;
}

void DocumentSections::save(juce::XmlElement& document) const
{
    for (auto& e : entries)
    {
        auto child = std::make_unique<juce::XmlElement>(e.name);
        // A section that answers false leaves no element: the unique_ptr deletes the child, and a
        // later load sets that section to default.
        if (e.section->save(*child))
            document.addChildElement(child.release());
    }
}

bool DocumentSections::load(const juce::XmlElement& document)
{
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        it->section->clear();

    bool ok = true;
    refusalReason.clear();

    for (auto& e : entries)
    {
        if (auto* child = document.getChildByName(e.name))
        {
            // A refusal does not end the loop. Later sections still load, and the test of ok keeps
            // the first refusal's reason.
            if (!e.section->load(*child) && ok)
            {
                ok = false;
                const auto why = e.section->getRefusalReason();
                refusalReason =
                    "the section \"" + e.name + "\" was refused" + (why.isNotEmpty() ? ": " + why : "");
            }
        }
        else
        {
            e.section->setDefault();
        }
    }
    return ok;
}

void DocumentSections::setToDefault()
{
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        it->section->clear();
    for (auto& e : entries)
        e.section->setDefault();
}
