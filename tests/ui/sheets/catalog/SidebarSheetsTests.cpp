// The properties sidebar over the sheet catalogue: selecting a module, a track,
// a plug-in or a curve where its page selects it shows the catalogue's sheet of
// it, and the object's removal takes the sheet away. Set TAV_SIDEBAR_PNG_DIR to
// a folder to look at the sidebar (needs an X display).

#include "../curves/CurveSheetRig.h"
#include "../mixer/PluginSheetRig.h"
#include "../sequencers/SequencerSheetRig.h"

#include "arrangement/ArrLanes.h"
#include "arrangement/ArrLanesSelection.h"
#include "arrangement/AutomationCurves.h"
#include "arrangement/Lane.h"
#include "arrangement/Lanes.h"
#include "core/document/UiState.h"
#include "foundation/settings/Dictionary.h"
#include "hosting/mixer/MixerTestSupport.h"
#include "hosting/mixer/PluginConfig.h"
#include "hosting/mixer/Selection.h"
#include "hosting/mixer/TrackActions.h"
#include "patch/descriptors/ModuleTypeInfo.h"
#include "patch/operators/OpenModule.h"
#include "patch/operators/OperatorSelection.h"
#include "sequencers/MonoStepSequencerOperator.h"
#include "ui/sheets/catalog/SheetCatalog.h"
#include "ui/sheets/mixer/PluginProperties.h"
#include "ui/sheets/mixer/TrackProperties.h"
#include "ui/sidebar/ArrPropertiesSource.h"
#include "ui/sidebar/MixerPropertiesSource.h"
#include "ui/sidebar/ModulePropertiesSource.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "widgets/layout/TitleComp.h"

#include "support/PngFile.h"
#include "support/WindowFixture.h"

#include <functional>

namespace
{
constexpr operators::TypeId adderType = 21;
constexpr int curveId = 3;
// Kept apart from the ids 100 to 107 that the track is created with.
constexpr int pluginNodeId = 500;

/** The sidebar as the editor window lays it out: the title bar over the sheet. */
struct SidebarWindow : juce::Component
{
    SidebarWindow()
    {
        addAndMakeVisible(title);
        addAndMakeVisible(display);
        display.setLabelWidth(130);
        // Comes last because it triggers resized(), which places both children: the title gets the
        // top 40 rows and the display the other 860.
        setSize(360, 900);
    }

    void resized() override
    {
        auto area = getLocalBounds();
        title.setBounds(area.removeFromTop(40));
        display.setBounds(area);
    }

    TitleComp title;
    PropertiesDisplay display;
};

/**
    A patch of built-in modules and sequencers, a mixer with a track holding a
    test plug-in, a curve on a timeline lane, the selections the pages make,
    and the sidebar following the source of each page over the catalogue.
*/
class SidebarSheets : public seqsheetrig::SeqSheetFixture
{
public:
    using SeqSheetFixture::patch;

    SidebarSheets()
    {
        // The fixture keeps this pointer but never deletes the format, which it hands to the
        // format list on the next line.
        format = new pluginsheetrig::TestFormat();
        h.formats.addFormat(format);
        h.known.addType(pluginsheetrig::TestInstance::describe());
        track = h.mixer.createTrack("Keys", juce::Colours::red,
                                    *mixer::Track::parseId("0123456789abcdef0123456789abcdef"),
                                    {100, 101, 102, 103, 104, 105, 106, 107}, -1);
        // The action is performed directly, without an undo history. EXPECT_ is used because the
        // ASSERT_ macros cannot return from a constructor. The plug-in is then looked up by its
        // node id.
        EXPECT_TRUE(mixer::makeInsertPDNodeAction(h.mixer, track->getId(), pluginNodeId,
                                                  pluginsheetrig::TestInstance::describe(), -1)
                        ->perform());
        plugin = h.mixer.findPluginConfig(pluginNodeId);

        curve = curves.createCurve(curveId, "Filter sweep");
        auto lane = std::make_unique<arrange::Lane>(arrange::Lane::automationLane, curveId);
        // Taken before the move, since the unique pointer is empty afterwards; the lane belongs to
        // the lanes from then on.
        curveLane = lane.get();
        lanes.insertLane(std::move(lane), -1);

        adder = &add(adderType);
        sequencer = &addSequencer(MonoStepSequencerOperator::typeId);
    }

    ~SidebarSheets() override
    {
        // The controller goes first because it follows the sources and fills the window, then the
        // sources go. The display is cleared last, without applying pending input, while the
        // patch, the mixer, the curves and the catalogue its rows may refer to still exist.
        controller.reset();
        timeline.reset();
        mixerSource.reset();
        modules.reset();
        window.display.clear(PropertiesDisplay::PendingInput::drop);
    }

    // Reads the text the title bar shows; it is empty when there is no sheet.
    juce::String title() { return window.title.getLabel().getTitle(); }

    void writePicture(const juce::String& name)
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable("TAV_SIDEBAR_PNG_DIR", {});
        // Does nothing unless a folder is set and a display is available, so ordinary runs write
        // no pictures.
        if (folder.isEmpty() || !testsupport::haveDisplay())
            return;

        // Closed groups would hide their rows in the picture. The layout is updated right away
        // because the snapshot is taken without running the message loop.
        window.display.setAllGroupsOpen(true);
        window.display.updateLayout();
        testsupport::writePng(window.createComponentSnapshot(window.getLocalBounds()),
                              juce::File(folder).getChildFile(name));
    }

    // The members below are built from the ones above them, for example the selections from the
    // mixer and the lanes, and the sources from the selections and the catalogue. Moving one up
    // would hand a constructor an object that does not exist yet.
    mixertest::MixerHarness h;
    pluginsheetrig::TestFormat* format = nullptr;
    pluginsheetrig::Editor pluginEditor{h.graph};
    mixer::Track* track = nullptr;
    mixer::PluginConfig* plugin = nullptr;
    mixer::Selection mixerSelection{h.mixer};

    zu::AsyncButler butler{nullptr};
    arrange::AutomationCurves curves{butler};
    curvesheetrig::Editor curveEditor{curves};
    arrange::Curve* curve = nullptr;
    arrange::Lanes lanes;
    arrange::Lane* curveLane = nullptr;
    arrange::ArrLanes lanesView{lanes};

    Operator* adder = nullptr;
    Operator* sequencer = nullptr;
    OperatorSelection operatorSelection{*patch};
    InspectedModule inspected{*patch, operatorSelection};
    ui::OpenModule openModule{*patch, inspected};
    arrange::ArrLanesSelection laneSelection{lanesView, operatorSelection, openModule};
    Dictionary layout;
    ui::UiState uiState{layout, openModule};

    // The catalogue gets one editor each for the sequencer, plug-in and curve sides; with an empty
    // list a module gets a title but no sheet.
    SheetCatalog catalog{{sequencerEditor.get(), &pluginEditor, &curveEditor}};
    SidebarWindow window;
    // The sources and the controller are held by pointer so that the destructor can end them
    // before the other members.
    std::unique_ptr<ModulePropertiesSource> modules =
        std::make_unique<ModulePropertiesSource>(*patch, inspected, catalog);
    std::unique_ptr<MixerPropertiesSource> mixerSource =
        std::make_unique<MixerPropertiesSource>(h.mixer, mixerSelection, catalog);
    std::unique_ptr<ArrPropertiesSource> timeline =
        std::make_unique<ArrPropertiesSource>(curves, laneSelection, *patch, catalog);
    std::unique_ptr<PropertiesDisplayController> controller = std::make_unique<PropertiesDisplayController>(
        window.display, window.title, static_cast<ModuleSheetEditor&>(*sequencerEditor), uiState);
};

/** One kind of object: where it is selected, the title and state of its sheet, and how it leaves. */
struct Case
{
    const char* what;
    // These are plain function pointers that take the fixture as an argument: the table is built
    // once and outlives each fixture, so its lambdas must not capture one.
    PropertiesSource& (*source)(SidebarSheets&);
    void (*select)(SidebarSheets&);
    juce::String (*title)(SidebarSheets&);
    /** The object's own remembered sheet state, which its sheet keeps. */
    PropertiesSettings* (*settings)(SidebarSheets&);
    bool (*isItsKind)(Properties&);
    void (*remove)(SidebarSheets&);
};

template <typename Sheet>
bool is(Properties& sheet)
{
    // The pointer form of the cast gives null for another class, where the reference form would
    // throw.
    return dynamic_cast<Sheet*>(&sheet) != nullptr;
}

// Used for the curve, whose sheet is accepted whatever its class.
bool anySheet(Properties&)
{
    return true;
}

// Each row names its source, selects its object, and tells the expected title, settings and class
// before it removes the object. Title and settings are functions because they read from objects
// that exist only in a running fixture. The track is removed by its index 0, as the fixture
// creates just one.
const std::vector<Case>& cases()
{
    // In this order: the plug-in leaves before its track does.
    static const std::vector<Case> all{
        {"an adder", [](SidebarSheets& f) -> PropertiesSource& { return *f.modules; },
         [](SidebarSheets& f) { f.operatorSelection.setSelection({f.adder->getId()}); },
         [](SidebarSheets&) { return operators::getLongName(adderType); },
         [](SidebarSheets& f) { return f.adder->getPropertiesSettings(); }, is<BasicProperties>,
         [](SidebarSheets& f) { f.patch->deleteOperator(f.adder->getId()); }},
        {"a step sequencer", [](SidebarSheets& f) -> PropertiesSource& { return *f.modules; },
         [](SidebarSheets& f) { f.operatorSelection.setSelection({f.sequencer->getId()}); },
         [](SidebarSheets&) { return operators::getLongName(MonoStepSequencerOperator::typeId); },
         [](SidebarSheets& f) { return f.sequencer->getPropertiesSettings(); }, is<SeqProperties>,
         [](SidebarSheets& f) { f.patch->deleteOperator(f.sequencer->getId()); }},
        {"a plug-in", [](SidebarSheets& f) -> PropertiesSource& { return *f.mixerSource; },
         [](SidebarSheets& f) { f.mixerSelection.selectNode(f.track, pluginNodeId); },
         [](SidebarSheets& f) { return f.plugin->getClassName(); },
         [](SidebarSheets& f) { return &f.plugin->getPropertiesSettings(); }, is<mixer::PluginProperties>,
         [](SidebarSheets& f) { f.track->removePlugin(pluginNodeId); }},
        {"a track", [](SidebarSheets& f) -> PropertiesSource& { return *f.mixerSource; },
         [](SidebarSheets& f) { f.mixerSelection.selectTrack(f.track, true, true); },
         [](SidebarSheets&) { return juce::String("Track"); },
         [](SidebarSheets& f) { return &f.track->getPropertiesSettings(); }, is<mixer::TrackProperties>,
         [](SidebarSheets& f) { f.h.mixer.removeTrack(0); }},
        {"a curve", [](SidebarSheets& f) -> PropertiesSource& { return *f.timeline; },
         [](SidebarSheets& f) { f.laneSelection.select(f.curveLane, true); },
         [](SidebarSheets&) { return juce::String("Automation Curve"); },
         [](SidebarSheets& f) { return &f.curve->getPropertiesSettings(); }, anySheet,
         [](SidebarSheets& f) { f.curves.removeCurve(curveId); }},
    };
    return all;
}

} // namespace

TEST_F(SidebarSheets, SelectingEachKindOfObjectShowsTheCataloguesSheetAndRemovingItTakesTheSheetAway)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE(c.what);
        // The source is set before the selection changes, so the sheet has to appear because the
        // controller follows the source, with no refresh call.
        controller->setSource(&c.source(*this));
        c.select(*this);

        auto* sheet = controller->getSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(c.isItsKind(*sheet));
        // Compared by address, and before the removal below, since the settings belong to the
        // object that is about to go.
        EXPECT_EQ(&sheet->getUiState(), c.settings(*this));
        EXPECT_EQ(title(), c.title(*this));
        // Stops here when there are no groups, as the next line reads the first one.
        ASSERT_GT(window.display.getNumGroups(), 0);
        EXPECT_EQ(window.display.getGroup(0)->getName(), "General");

        c.remove(*this);
        // The removal alone has to empty the sheet, the groups and the title, which also leaves
        // the sidebar empty for the next case.
        EXPECT_EQ(controller->getSheet(), nullptr);
        EXPECT_EQ(window.display.getNumGroups(), 0);
        EXPECT_EQ(title(), "");
    }
}

TEST_F(SidebarSheets, ALockedSidebarKeepsTheSheetOfAnObjectTheSourceMovedAwayFromUntilItGoes)
{
    controller->setSource(modules.get());
    operatorSelection.setSelection({adder->getId()});
    // Kept to be compared by address, to show that the same provider stays while locked.
    auto* shown = controller->getProvider();
    controller->setLocked(true);

    operatorSelection.setSelection({sequencer->getId()});
    EXPECT_EQ(controller->getProvider(), shown);
    EXPECT_EQ(title(), operators::getLongName(adderType));

    // The lock holds against a change of selection but not against the loss of the object: the
    // sheet empties at once. The refresh then takes up the sequencer, which has been selected all
    // along, although the sidebar is still locked.
    patch->deleteOperator(adder->getId());
    EXPECT_EQ(controller->getSheet(), nullptr);
    controller->refresh();
    EXPECT_TRUE(is<SeqProperties>(*controller->getSheet())) << "a locked sidebar fills an empty sheet";
}

TEST_F(SidebarSheets, AnEditorWithoutTheSheetsEditorShowsTheTitleAlone)
{
    // With no editors in the catalogue the provider still has a title, but no sheet can be made.
    SheetCatalog bare{{}};
    ModulePropertiesSource source(*patch, inspected, bare);
    controller->setSource(&source);
    operatorSelection.setSelection({adder->getId()});
    EXPECT_EQ(title(), operators::getLongName(adderType));
    EXPECT_EQ(controller->getSheet(), nullptr);
    // The controller outlives the local source and catalogue, so it has to let go of both the
    // source and what it shows before they are destroyed.
    controller->setSource(nullptr);
    controller->clearSheet();
}

TEST_F(SidebarSheets, PicturesOfTheSidebar)
{
    if (juce::SystemStats::getEnvironmentVariable("TAV_SIDEBAR_PNG_DIR", {}).isEmpty())
        GTEST_SKIP() << "TAV_SIDEBAR_PNG_DIR not set";

    // One name for each entry of cases(), in the same order; a new case needs a name here too, or
    // the index runs past the end.
    const char* names[] = {"adder.png", "step-sequencer.png", "plugin.png", "track.png", "curve.png"};
    int index = 0;
    for (const auto& c : cases())
    {
        // Nothing is removed in this loop, so the track is pictured with its plug-in still in
        // place.
        controller->setSource(&c.source(*this));
        c.select(*this);
        writePicture(names[index++]);
    }
}
