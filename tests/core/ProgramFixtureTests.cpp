#include "DocumentRig.h"

#include "core/PresetWriter.h"
#include "patch/ArrangerSettings.h"
#include "patch/MetronomeSettings.h"
#include "patch/MixerSettings.h"
#include "patch/Patch.h"
#include "patch/RackSettings.h"
#include "patch/TransportSettings.h"
#include "timing/AudioPool.h"
#include "timing/Metre.h"
#include "timing/MidiPool.h"
#include "timing/Scales.h"

#include <gtest/gtest.h>

namespace
{
/** Every section the core registers, in its order: the real ones where they
    exist, text sections standing in for the rest.
*/
struct FullDocument
{
    FullDocument()
    {
        scales.addBuiltInScales();
        add("Mixer", stand("Mixer"));
        add("MidiPool", midiPool);
        add("AudioPool", audioPool);
        add("Scales", scales);
        add("Patch", patch);
        add("RackSettings", rack);
        add("Playlist", stand("Playlist"));
        add("Metre", metre);
        add("MetronomeSettings", metronome);
        add("ArrangerSettings", arranger);
        add("TransportSettings", transport);
        add("PanelSettings", stand("PanelSettings"));
        add("MixerSettings", mixerSettings);
        add("AutomationCurves", stand("AutomationCurves"));
        add("Lanes", stand("Lanes"));
        add("RemoteMappings", stand("RemoteMappings"));
        document.resetToDefault();
    }

    void add(const juce::String& name, Section& section) { sections.add(name, section); }

    TextSection& stand(const juce::String& name)
    {
        auto& section = *standIns.emplace_back(std::make_unique<TextSection>());
        section.name = name;
        return section;
    }

    juce::String write()
    {
        juce::MemoryOutputStream text;
        document.toXml()->writeTo(text, juce::XmlElement::TextFormat().withoutHeader());
        return text.toString();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    ModifiedFlag modified{nullptr};
    FakeParameters parameters;
    DocumentSections sections;
    std::vector<std::unique_ptr<TextSection>> standIns;
    midi::Pool midiPool;
    audio::AudioPool audioPool;
    scale::Scales scales;
    Patch patch{nullptr, nullptr};
    RackSettings rack;
    Metre metre;
    MetronomeSettings metronome;
    ArrangerSettings arranger;
    TransportSettings transport;
    MixerSettings mixerSettings;
    DocumentState document{nullptr, modified, parameters, parameters, nullptr, sections};
};

const juce::File fixture = juce::File(TAV_TEST_DATA_DIR).getChildFile("program.xml");
} // namespace

TEST(ProgramFixture, AProgramCoveringEverySectionLoadsAndWritesBackTheSameText)
{
    ASSERT_TRUE(fixture.existsAsFile());
    const auto text = fixture.loadFileAsString();

    FullDocument full;
    full.document.loadXml(*juce::parseXML(text), "[User]/Fixture.xml");

    EXPECT_EQ(full.document.getPresetAttributes().getName(), "Fixture");
    EXPECT_EQ(full.parameters.values, (std::vector<float>{0.5f, 0.125f, 1.0f, 0.75f}));
    EXPECT_EQ(full.standIns.back()->text, "content of RemoteMappings");
    EXPECT_EQ(full.write(), text);

    // A reset in between changes nothing of what the fixture brings back.
    full.document.resetToDefault();
    EXPECT_NE(full.write(), text);
    full.document.loadXml(*juce::parseXML(text), "[User]/Fixture.xml");
    EXPECT_EQ(full.write(), text);
}
