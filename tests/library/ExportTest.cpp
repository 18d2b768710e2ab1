#include "editor/PatchRig.h"
#include "support/TempFolder.h"

#include "foundation/FileSystemImpl.h"
#include "library/Export.h"
#include "values/AttrString.h"

#include <gtest/gtest.h>

using module::Export;
using namespace testsupport;

namespace
{

class ExportTest : public ::testing::Test, public PatchRig
{
protected:
    Operator* addNamed(int type, const juce::String& name, const juce::String& info = {})
    {
        auto* op = add(type);
        op->getNameAttribute()->setValue(name);
        op->getInfoAttribute()->setValue(info);
        return op;
    }

    TempFolder home;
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

    EXPECT_EQ(exporter.offerFor({a->getId(), b->getId()}).description, "");
    exporter.descriptionChosen("two modules");
    exporter.exported({a->getId(), b->getId()}, juce::File("/tmp/frags/pair.txt"));
    EXPECT_EQ(exporter.getLastPath(), "/tmp/frags/pair.frag");

    const struct
    {
        std::set<int> selection;
        const char* description;
        const char* path;
    } cases[] = {
        {{b->getId(), c->getId()}, "two modules", "/tmp/frags/pair.frag"}, // shares b
        {{a->getId()}, "two modules", "/tmp/frags/pair.frag"},             // one overlapping module
        {{c->getId()}, "info of c", ""},                                   // one other module: its info
        {{c->getId(), 999}, "", ""},                                       // nothing in common
    };

    for (auto& test : cases)
    {
        const auto offer = exporter.offerFor(test.selection);
        EXPECT_EQ(offer.description, test.description) << *test.selection.begin();
        EXPECT_EQ(offer.path, test.path) << *test.selection.begin();
    }
}

TEST_F(ExportTest, MacrosAndScriptsOfferTheirOwnInfo)
{
    auto* macro = addNamed(Export::macroType, "M", "what the macro does");
    auto* script = addNamed(Export::luaScriptType, "S", "script notes");

    exporter.descriptionChosen("edited");
    exporter.exported({macro->getId()}, juce::File("/tmp/m.frag"));

    const auto again = exporter.offerFor({macro->getId()});
    EXPECT_EQ(again.description, "what the macro does");
    EXPECT_EQ(again.path, "/tmp/m.frag");

    const auto fresh = exporter.offerFor({script->getId()});
    EXPECT_EQ(fresh.description, "script notes");
    EXPECT_EQ(fresh.path, "");
}

TEST_F(ExportTest, RemovingEveryModuleOfTheLastExportForgetsIt)
{
    auto* a = addNamed(21, "A");
    auto* b = addNamed(21, "B");
    auto* unrelated = addNamed(21, "U");
    exporter.descriptionChosen("pair");
    exporter.exported({a->getId(), b->getId()}, juce::File("/tmp/pair.frag"));

    remove(a);
    remove(unrelated);
    EXPECT_EQ(exporter.getLastSelection(), (std::set<int>{b->getId()}));
    EXPECT_EQ(exporter.getLastDescription(), "pair");

    const int idOfB = b->getId();
    remove(b);
    EXPECT_TRUE(exporter.getLastSelection().empty());
    EXPECT_EQ(exporter.getLastDescription(), "");
    EXPECT_EQ(exporter.getLastPath(), "");

    auto* next = addNamed(21, "N", "fresh");
    EXPECT_EQ(exporter.offerFor({next->getId(), idOfB}).description, "");
}
