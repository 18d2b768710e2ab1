/*
 * Builds a DocumentState over simple test doubles in place of a whole core: sections that keep one
 * text each and four parameters held in a vector. The real DocumentState does the saving and
 * loading and calls the sections' hooks and the parameter functions. Tests then read the texts,
 * the values and the recorded order of calls. A section can be told to fail, which shows how the
 * document recovers from a load that stops halfway.
 */
#pragma once

#include "core/document/DocumentSections.h"
#include "core/document/DocumentState.h"
#include "core/document/ModifiedFlag.h"
#include "foundation/parameters/ParameterChanger.h"
#include "values/attributes/Section.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <stdexcept>
#include <vector>

/** A section that keeps one text; it can be told to refuse or throw on load. */
class TextSection : public Section
{
public:
    enum class OnLoad
    {
        accept,
        refuse,
        raise
    };

    juce::String text{"default"};
    OnLoad onLoad = OnLoad::accept;
    /* Not owned, and null means that nothing is recorded. Several sections can share one journal,
       which then shows their calls in a single order. */
    std::vector<juce::String>* journal = nullptr;
    juce::String name;

private:
    /* Makes entries such as "load Mixer". Saving is not recorded. */
    void note(const juce::String& what)
    {
        if (journal != nullptr)
            journal->push_back(what + " " + name);
    }

    bool doSave(juce::XmlElement& element) override
    {
        element.setAttribute("Text", text);
        return true;
    }

    bool doLoad(const juce::XmlElement& element) override
    {
        note("load");
        /* Throws before the text changes. It is a logic_error, not the runtime_error a failed load
           reports, so DocumentState has to translate it. */
        if (onLoad == OnLoad::raise)
            throw std::logic_error("section failure");
        /* The text is taken even when the section is about to refuse, so a refusal leaves altered
           content for the document to reset. */
        text = element.getStringAttribute("Text");
        return onLoad == OnLoad::accept;
    }

    void doSetDefault() override
    {
        note("default");
        text = "default";
    }

    void doClear() override
    {
        note("clear");
        /* Empty, not "default", so a section that was cleared but then neither loaded nor reset
           can be recognised. */
        text = {};
    }
};

/** Four host parameters; the third has an older second name, the last restores in the second pass. */
class FakeParameters : public DocumentState::Parameters, public ParameterChanger
{
public:
    std::vector<float> values = std::vector<float>(4, 0.0f);
    /* Indices in the order in which changeParameter was called. Values set through
       setParameterNotifyingHost are not listed. */
    std::vector<int> applied;

    int getNumParameters() const override { return 4; }
    juce::String getParameterName(int i) const override
    {
        return "Param" + juce::String(i).paddedLeft('0', 3);
    }
    juce::String getSecondName(int i) const override { return i == 2 ? "Old2" : juce::String(); }
    /* Gives 0, 0.25, 0.5 and 0.75, so a default in the wrong place is noticed. */
    float getDefaultValue(int i) const override { return 0.25f * (float)i; }
    float getValue(int i) const override { return values[(size_t)i]; }
    /* Only parameter 0 is in pass 1, so it is applied after 1, 2 and 3 although its index is the
       lowest. */
    int getRestorePass(int i) const override { return i == 0 ? 1 : 0; }

    void setParameterNotifyingHost(int index, float value) override { values[(size_t)index] = value; }
    void beginParameterChangeGesture(int) override {}
    void endParameterChangeGesture(int) override {}
    void changeParameter(int index, int, float value) override
    {
        /* Limits the value to 0..1, so 1.5 is kept as 1. */
        values[(size_t)index] = juce::jlimit(0.0f, 1.0f, value);
        applied.push_back(index);
    }
};

/** A document over test sections named as the core names its sections. */
struct DocumentRig
{
    /* The position here is also the index into textSections and the order in which the sections
       are registered. */
    static inline const juce::StringArray sectionNames{"Mixer",
                                                       "MidiPool",
                                                       "AudioPool",
                                                       "Scales",
                                                       "Patch",
                                                       "RackSettings",
                                                       "Playlist",
                                                       "Metre",
                                                       "MetronomeSettings",
                                                       "ArrangerSettings",
                                                       "TransportSettings",
                                                       "PanelSettings",
                                                       "MixerSettings",
                                                       "AutomationCurves",
                                                       "Lanes",
                                                       "RemoteMappings"};

    DocumentRig()
    {
        for (auto& name : sectionNames)
        {
            /* Held by pointer, so the reference handed to sections stays valid while the vector
               grows. */
            auto& section = *textSections.emplace_back(std::make_unique<TextSection>());
            section.name = name;
            sections.add(name, section);
        }
        document.resetToDefault();
    }

    /* The name must be one of sectionNames, as an unknown one has no valid index. */
    TextSection& section(const juce::String& name)
    {
        return *textSections[(size_t)sectionNames.indexOf(name)];
    }

    juce::ScopedJuceInitialiser_GUI juce;
    ModifiedFlag modified{nullptr};
    FakeParameters parameters;
    DocumentSections sections;
    std::vector<std::unique_ptr<TextSection>> textSections;
    /* Comes last because it is built from the members above. The parameters are passed twice, once
       for each of the two interfaces they implement. */
    DocumentState document{nullptr, modified, parameters, parameters, nullptr, sections};
};
