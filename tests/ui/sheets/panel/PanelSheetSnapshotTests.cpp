/*
 * Opens each group of three sheets, lays them out and walks the rows from top to bottom, so that a
 * row starting above the end of the one before it fails the test.
 */
#include "PanelSheetRig.h"

#include "operators/MacroOperator.h"
#include "support/PngFile.h"

using namespace panelrig;

namespace
{
using PanelSheetSnapshotTest = PanelSheetFixture;

/**
    The dial, table and macro sheets laid out open in a sidebar-sized display:
    no two shown rows overlap. With TAV_PANEL_SHEET_PNG set to a folder, each
    is saved there as a picture to look at.
*/
TEST_F(PanelSheetSnapshotTest, TheDialTableAndMacroSheetsLayOutWithoutOverlaps)
{
    auto& macro = dynamic_cast<MacroOperator&>(add(14));
    // The two inlets, at heights 0 and 40, give the macro's sheet argument rows to lay out.
    for (auto [name, y] : {std::pair{"cutoff level", 0}, std::pair{"rate", 40}})
    {
        auto& inlet = add(operators::types::dataInlet, macro.getId());
        inlet.getGraphBounds()->setBounds(inlet.getGraphBounds()->getBounds().withPosition({0, y}));
        inlet.getNameAttribute()->setValue(name);
    }
    const std::pair<const char*, Operator*> sheets[] = {
        {"rotary", &add(52)}, {"table", &add(90)}, {"macro", &macro}};

    display.setSize(320, 2400);
    for (auto [name, op] : sheets)
    {
        SCOPED_TRACE(name);
        auto sheet = show(*op);
        display.setAllGroupsOpen(true);
        display.updateLayout();

        int lastBottom = 0;
        int shown = 0;
        for (int g = 0; g < display.getNumGroups(); ++g)
            for (int i = 0; i < display.getGroup(g)->getNumProperties(); ++i)
            {
                auto* r = display.getGroup(g)->getProperty(i);
                // Rows that are not shown are left out, as they take no part in the layout being
                // checked.
                if (!display.isRowShown(r))
                    continue;
                ++shown;
                // Rows may touch but not overlap: after a row ending at 60, the next may start at
                // 60 but not at 59. The bottom is carried from one group to the next, so overlaps
                // between groups count too.
                EXPECT_GE(r->getBounds().getY(), lastBottom) << r->getName();
                lastBottom = r->getBounds().getBottom();
            }
        // Without this, a sheet that showed no rows would pass.
        EXPECT_GT(shown, 10);

        if (auto folder = juce::SystemStats::getEnvironmentVariable("TAV_PANEL_SHEET_PNG", {});
            folder.isNotEmpty())
        {
            testsupport::writePng(display.createComponentSnapshot(display.getLocalBounds()),
                                  juce::File(folder).getChildFile(juce::String(name) + ".png"));
        }
    }
}
} // namespace
