/*
 * Exports modules of a test patch to fragment files and checks what the exporter remembers for the
 * next time: the selection, the description and the path. The fixture joins a PatchRig, which
 * supplies the patch and its modules, to an Export working on that patch, a temporary folder for
 * output and an action handler that keeps what it performs. Most tests export once, then change
 * the selection or the patch and look at what is offered or still remembered.
 */
#include "support/PatchRig.h"
#include "support/TempFolder.h"

#include "foundation/files/FileSystemImpl.h"
#include "foundation/undo/ActionHandler.h"
#include "library/Export.h"
#include "patterns/Playlist.h"
#include "values/attributes/AttrString.h"

#include <gtest/gtest.h>

using module::Export;
using namespace testsupport;

namespace
{

/** Performs and keeps every action, so that a test can undo them. */
struct KeepingActionHandler : ActionHandler
{
    void addToHistory(std::shared_ptr<AbstractAction>, bool) override {}
    bool performAction(std::shared_ptr<AbstractAction> action, bool) override
    {
        // A failed action is not kept, so the size of performed counts just the changes that took
        // effect.
        if (!action->perform())
            return false;
        performed.push_back(action);
        return true;
    }

    std::vector<std::shared_ptr<AbstractAction>> performed;
};

class ExportTest : public ::testing::Test, public PatchRig
{
protected:
    /** Exports into a file of the test's folder and expects it to work. */
    void exportAs(const std::set<int>& selection, const juce::String& fileName,
                  const juce::String& description)
    {
        // The description is announced first and then passed again with the export itself. An
        // empty string from exportToFile means success; otherwise it is the error text.
        exporter.descriptionChosen(description);
        EXPECT_EQ(exporter.exportToFile(selection, home / fileName, description, nullptr, playlist, actions),
                  "");
    }

    Operator* addNamed(int type, const juce::String& name, const juce::String& info = {})
    {
        // Sets name and info directly on the attributes, past the action handler, so that
        // performed holds nothing from the setup.
        auto* op = add(type);
        op->getNameAttribute()->setValue(name);
        op->getInfoAttribute()->setValue(info);
        return op;
    }

    // Declared before fileSystem, whose initializer reads this folder's path.
    TempFolder home;
    pattern::Playlist playlist;
    KeepingActionHandler actions;
    filesystem::FileSystemImpl fileSystem{home.get().getFullPathName(), {home.get(), home.get(), home.get()}};
    Export exporter{*patch};
};

} // namespace

TEST_F(ExportTest, ProposedFilesAreCleanNamesInTheFragmentsFolder)
{
    const struct
    {
        const char* name;
        const char* file;
    } cases[] = {
        {"a/b:c", "abc.frag"},   {"???", "fragment.frag"},         {"Lead v1.2", "Lead v1.frag"},
        {"..", "fragment.frag"}, {"~\"#@,;:<>*^|?\\/x", "x.frag"},
    };

    for (auto c : cases)
        EXPECT_EQ(Export::makeFileName(c.name), c.file) << c.name;

    // One selected module lends its name to the file; two have no common name and get "Untitled
    // Fragment".
    auto* single = addNamed(21, "a/b:c");
    auto* other = addNamed(21, "Other");
    const auto fragments = home.get().getChildFile("Tavrelion/Fragments");

    EXPECT_EQ(exporter.proposeFile({single->getId()}, {}, fileSystem), fragments.getChildFile("abc.frag"));
    EXPECT_TRUE(fragments.isDirectory()) << "the folder is made when missing";
    EXPECT_EQ(exporter.proposeFile({single->getId(), other->getId()}, {}, fileSystem),
              fragments.getChildFile("Untitled Fragment.frag"));
    EXPECT_EQ(exporter.proposeFile({single->getId()}, "/elsewhere/last.frag", fileSystem),
              juce::File("/elsewhere/last.frag"))
        << "the path the dialog was opened with wins";
}

TEST_F(ExportTest, OverlappingSelectionsGetTheLastDescriptionAndFile)
{
    auto* a = addNamed(21, "A", "info of a");
    auto* b = addNamed(21, "B");
    auto* c = addNamed(21, "C", "info of c");

    // Nothing has been exported yet, and with two modules selected the info of a is not offered
    // for both.
    EXPECT_EQ(exporter.offerFor({a->getId(), b->getId()}).description, "");
    // The .txt ending is replaced by .frag, so the remembered path is that of the file written,
    // not the one asked for.
    exportAs({a->getId(), b->getId()}, "pair.txt", "two modules");
    const auto pair = (home / "pair.frag").getFullPathName();
    EXPECT_EQ(exporter.getLastPath(), pair);
    EXPECT_TRUE((home / "pair.frag").existsAsFile());

    // All cases are measured against the export of a and b. One shared id brings back its
    // description and path. Without one, a single module offers its own info, while c with 999
    // counts as two and offers nothing.
    const struct
    {
        std::set<int> selection;
        juce::String description;
        juce::String path;
    } cases[] = {
        {{b->getId(), c->getId()}, "two modules", pair}, // shares b
        {{a->getId()}, "two modules", pair},             // one overlapping module
        {{c->getId()}, "info of c", ""},                 // one other module: its info
        {{c->getId(), 999}, "", ""},                     // nothing in common
    };

    for (auto& test : cases)
    {
        const auto offer = exporter.offerFor(test.selection);
        EXPECT_EQ(offer.description, test.description) << *test.selection.begin();
        EXPECT_EQ(offer.path, test.path) << *test.selection.begin();
    }
}

TEST_F(ExportTest, AnExportedMacroTakesTheDescriptionAsItsInfoUndoably)
{
    auto* macro = addNamed(Export::macroType, "M", "what the macro does");
    auto* script = addNamed(Export::luaScriptType, "S", "script notes");

    exportAs({macro->getId()}, "m.frag", "edited");
    EXPECT_EQ(macro->getInfoAttribute()->getValue(), "edited");
    // Changing the info took one action, which is undone further down.
    ASSERT_EQ(actions.performed.size(), 1u);
    // The file carries the edited text too, not the info the macro had when the export began.
    EXPECT_EQ(juce::parseXML(home / "m.frag")->getChildElementAllSubText("Info", {}), "edited");

    const auto again = exporter.offerFor({macro->getId()});
    EXPECT_EQ(again.description, "edited") << "the macro's own info, now the description";
    EXPECT_EQ(again.path, (home / "m.frag").getFullPathName());

    // This handler has no undo stack, so the kept action is undone directly.
    actions.performed[0]->undo();
    EXPECT_EQ(macro->getInfoAttribute()->getValue(), "what the macro does");

    exportAs({script->getId()}, "s.frag", "script notes");
    EXPECT_EQ(actions.performed.size(), 1u) << "an unchanged info needs no action";

    auto* plain = addNamed(21, "P", "plain info");
    exportAs({plain->getId()}, "p.frag", "other text");
    EXPECT_EQ(plain->getInfoAttribute()->getValue(), "plain info") << "only macros and scripts take it";
}

TEST_F(ExportTest, AFailedWriteIsReportedAndStillRemembered)
{
    auto* a = addNamed(21, "A");
    // The folder "missing" is not there and the exporter does not make it, so the file cannot be
    // created.
    const auto target = home / "missing/out.frag";

    EXPECT_EQ(exporter.exportToFile({a->getId()}, target, "d", nullptr, playlist, actions),
              "Module(s) could not be exported because the requested output file could not be created.");
    // The error does not roll back what is remembered: path and selection are those of the failed
    // attempt.
    EXPECT_EQ(exporter.getLastPath(), target.getFullPathName());
    EXPECT_EQ(exporter.getLastSelection(), (std::set<int>{a->getId()}));
}

TEST_F(ExportTest, RemovingEveryModuleOfTheLastExportForgetsIt)
{
    auto* a = addNamed(21, "A");
    auto* b = addNamed(21, "B");
    auto* unrelated = addNamed(21, "U");
    exportAs({a->getId(), b->getId()}, "pair.frag", "pair");

    // A removed module leaves the remembered selection, but the description stays as long as one
    // of the exported modules is left. Removing a module outside the selection changes nothing.
    remove(a);
    remove(unrelated);
    EXPECT_EQ(exporter.getLastSelection(), (std::set<int>{b->getId()}));
    EXPECT_EQ(exporter.getLastDescription(), "pair");

    // Read the id before the removal, as b must not be used after it.
    const int idOfB = b->getId();
    remove(b);
    EXPECT_TRUE(exporter.getLastSelection().empty());
    EXPECT_EQ(exporter.getLastDescription(), "");
    EXPECT_EQ(exporter.getLastPath(), "");

    auto* next = addNamed(21, "N", "fresh");
    // Were the old id still remembered, "pair" would be offered here. The second id also keeps
    // "fresh" from being offered as a single module's info.
    EXPECT_EQ(exporter.offerFor({next->getId(), idOfB}).description, "");
}
