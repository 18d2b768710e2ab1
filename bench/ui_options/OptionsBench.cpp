// What the options pages do while the user waits: filtering and sorting a
// large installed list, filtering the whole key-binding tree, and building
// the dialog. Goals: each filter within one 16 ms frame, the dialog under
// 100 ms.

#include "OptionsRig.h"

#include "foundation/settings/Shortcuts.h"
#include "ui/options/KeyBindingsDialog.h"
#include "ui/options/OptionsDialog.h"
#include "ui/options/PluginOptionGroups.h"
#include "ui/options/ShortcutEditor.h"
#include "widgets/lookandfeel/ListBox.h"
#include "widgets/lookandfeel/RYNTreeView.h"

#include <benchmark/benchmark.h>

namespace
{
void fillKnownList(juce::KnownPluginList& list, int count)
{
    juce::Random random(7);
    for (int i = 0; i < count; ++i)
    {
        auto d = optionsrig::describe("Plug-in " + juce::String::toHexString(random.nextInt()) + " " +
                                          juce::String(i),
                                      "Maker " + juce::String(i % 97));
        list.addType(d);
    }
}

/** Building the installed list reads, copies and sorts every plug-in. */
void installedListSorted(benchmark::State& state)
{
    testsupport::MessageLoop loop;
    juce::KnownPluginList list;
    fillKnownList(list, 10000);
    for (auto _ : state)
    {
        ui::InstalledPluginsGroup group(list);
        benchmark::DoNotOptimize(group.getNumRows());
    }
}

/** One filter pass over 10,000 installed plug-ins, keeping the selection. */
void installedListFiltered(benchmark::State& state)
{
    testsupport::MessageLoop loop;
    juce::KnownPluginList list;
    fillKnownList(list, 10000);
    ui::InstalledPluginsGroup group(list);
    group.setSize(452, 300);
    group.restoreOpen(true);
    group.getList().selectRow(3);
    const juce::String filters[] = {"maker 4", "a", ""};
    int i = 0;
    for (auto _ : state)
    {
        group.getSearch().setText(filters[i++ % 3]);
        group.applyFilter();
        benchmark::DoNotOptimize(group.getNumRows());
    }
}

/** A filter over a table of 40 groups of 25 commands, then back to everything. */
void keyTreeFiltered(benchmark::State& state)
{
    testsupport::MessageLoop loop;
    keyboard::Shortcuts table;
    for (int g = 0; g < 40; ++g)
    {
        const int group = table.addGroup("Group " + juce::String(g));
        for (int c = 0; c < 25; ++c)
            table.addCommand("cmd-" + juce::String(g) + "-" + juce::String(c), "Command " + juce::String(c),
                             {juce::KeyPress('a' + (c % 26), juce::ModifierKeys::ctrlModifier, 0)}, group,
                             keyboard::Shortcuts::freeKeys);
    }
    ui::KeyBindingsDialog page(table);
    page.setSize(468, 640);
    for (auto _ : state)
    {
        page.getEditor().setFilter("CTRL + B");
        page.getEditor().setFilter({});
        benchmark::DoNotOptimize(page.getEditor().getTree().getNumRowsInTree());
    }
}

/** The options dialog built on its plug-in tab over a real editor, as opening it does. */
void dialogOpened(benchmark::State& state)
{
    optionsrig::OptionsRig rig;
    fillKnownList(rig.knownPlugins, 500);
    for (auto _ : state)
    {
        ui::OptionsDialog dialog(rig.editor(), rig.services(), ui::pluginsTab, true);
        benchmark::DoNotOptimize(dialog.getPage());
    }
}
} // namespace

BENCHMARK(installedListSorted)->Unit(benchmark::kMillisecond);
BENCHMARK(installedListFiltered)->Unit(benchmark::kMillisecond);
BENCHMARK(keyTreeFiltered)->Unit(benchmark::kMillisecond);
BENCHMARK(dialogOpened)->Unit(benchmark::kMillisecond)->Iterations(20);
