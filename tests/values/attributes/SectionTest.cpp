/*
 * Checks that each public call on a section reaches its matching private virtual method, and that
 * the results of saving and loading come back to the caller. A subclass records one word per
 * operation, which also shows the order.
 */
#include "values/attributes/Section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The public entries are the only way in, and each reaches exactly its own operation.
class TracingSection : public Section
{
public:
    std::vector<std::string> calls;
    bool saveResult = true;
    bool loadResult = true;

private:
    bool doSave(juce::XmlElement&) override
    {
        calls.push_back("save");
        return saveResult;
    }
    bool doLoad(const juce::XmlElement&) override
    {
        calls.push_back("load");
        return loadResult;
    }
    void doSetDefault() override { calls.push_back("default"); }
    void doClear() override { calls.push_back("clear"); }
};

} // namespace

TEST(SectionTest, EachPublicEntryCallsItsOwnOperationAndPassesItsResultOn)
{
    TracingSection section;
    juce::XmlElement element("Patch");
    // With both results turned to false, an entry that returned a fixed true would be noticed.
    section.saveResult = false;
    section.loadResult = false;

    EXPECT_FALSE(section.save(element));
    EXPECT_FALSE(section.load(element));
    section.clear();
    section.setDefault();

    // Comparing the whole list also catches an entry that runs two operations or none.
    EXPECT_EQ(section.calls, (std::vector<std::string>{"save", "load", "clear", "default"}));
}
