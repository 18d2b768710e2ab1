// The plug-in browser's filter model: which plug-ins pass, and the settings
// it reads and writes, bounded where they come from outside.

#include "foundation/settings/Dictionary.h"
#include "ui/pages/mixer/PluginFilters.h"

#include <gtest/gtest.h>

namespace
{
// The category is the same for all descriptions and holds words that the names and makers in the
// filter cases lack, so a search for "reverb" shows whether the category is looked at.
juce::PluginDescription describe(const juce::String& name, const juce::String& maker, bool instrument,
                                 const juce::String& format = "VST")
{
    juce::PluginDescription d;
    d.name = name;
    d.manufacturerName = maker;
    d.isInstrument = instrument;
    d.pluginFormatName = format;
    d.category = "Reverb Delay";
    d.fileOrIdentifier = "/plugins/" + name + ".so";
    return d;
}

// One row of the table: set changes filters that start with nothing set, shown is whether the
// description must then pass, and what names the row in a failure.
struct FilterCase
{
    const char* what;
    std::function<void(PluginFilters&)> set;
    juce::PluginDescription description;
    bool shown;
};
} // namespace

// The rows change one field, or the favourites with their class, so a failure points at one
// filter. In the types 0 stands for synths and 1 for effects.
TEST(PluginFilters, EachFilterHidesWhatItNamesAndTheSearchLooksInNameAndMakerOnly)
{
    const auto synth = describe("Kars", "DISTRHO", true);
    const auto fx = describe("Big Plate", "Acme Audio", false);
    const FilterCase cases[] = {
        {"nothing set", [](PluginFilters&) {}, fx, true},
        {"synth and FX off, a synth",
         [](PluginFilters& f) {
             f.hiddenTypes = {0, 1};
         },
         synth, false},
        {"synth and FX off, an effect",
         [](PluginFilters& f) {
             f.hiddenTypes = {0, 1};
         },
         fx, false},
        {"FX off, a synth", [](PluginFilters& f) { f.hiddenTypes = {1}; }, synth, true},
        {"its format hidden", [](PluginFilters& f) { f.hiddenFormats = {"VST"}; }, synth, false},
        {"another format hidden", [](PluginFilters& f) { f.hiddenFormats = {"VST3"}; }, synth, true},
        {"another creator", [](PluginFilters& f) { f.creator = "Acme Audio"; }, synth, false},
        {"its creator", [](PluginFilters& f) { f.creator = "Acme Audio"; }, fx, true},
        {"a creator differing in case", [](PluginFilters& f) { f.creator = "acme audio"; }, fx, false},
        {"search inside the name, other case", [](PluginFilters& f) { f.searchText = "PLA"; }, fx, true},
        {"search inside the maker", [](PluginFilters& f) { f.searchText = "e aud"; }, fx, true},
        {"search only in the category", [](PluginFilters& f) { f.searchText = "reverb"; }, fx, false},
        {"search only in the format", [](PluginFilters& f) { f.searchText = "vst"; }, fx, false},
        {"others hidden, not a favourite", [](PluginFilters& f) { f.hiddenClasses = {1}; }, fx, false},
        {"others hidden, a favourite",
         [&](PluginFilters& f)
         {
             // Class 1 is the plug-ins that are no favourites and class 0 the favourites. The same
             // plug-in passes here and fails the row above, the difference being its key among the
             // favourites.
             f.hiddenClasses = {1};
             f.favourites = {PluginFilters::favouriteKey(fx)};
         },
         fx, true},
        {"favourites hidden, a favourite",
         [&](PluginFilters& f)
         {
             // The reverse of the row before: the same favourite, now with its own class hidden.
             f.hiddenClasses = {0};
             f.favourites = {PluginFilters::favouriteKey(fx)};
         },
         fx, false},
    };
    for (const auto& c : cases)
    {
        // Each row gets settings of its own, as filters read them when made and write them when
        // they go; shared ones would carry one row's filters into the next. They are declared
        // first so that they outlive the filters.
        Dictionary settings;
        PluginFilters filters(settings);
        c.set(filters);
        EXPECT_EQ(filters.passes(c.description), c.shown) << c.what;
    }
}

// A round trip in two halves: the texts in the dictionary are compared first, then a second model
// reads them. Checking the texts too catches a changed format that reads back well but no longer
// fits settings stored earlier.
TEST(PluginFilters, TheSettingsAreWrittenInTheirStoredFormsAndReadBack)
{
    Dictionary settings;
    {
        // The inner block ends the model before the dictionary is read: plain assignments to its
        // fields tell nobody, and the values are stored when it is destroyed.
        PluginFilters filters(settings);
        filters.showOptions = false;
        filters.groupBy = PluginFilters::byCreator;
        filters.hiddenFormats = {"VST", "LADSPA"};
        filters.hiddenTypes = {0, 1};
        filters.creator = "Acme";
        filters.favourites = {"Big, Plate-Acme-VST", "Kars-DISTRHO-VST"};
        filters.hiddenClasses = {1};
        // Set so that the empty search text at the end proves something: had it been stored, the
        // second model would bring it back.
        filters.searchText = "never stored";
    }
    EXPECT_EQ(settings.getText("showoptions", {}), "false");
    // The grouping is stored as its number, while types and classes are stored as words: 0 and 1
    // become Instrument and Fx, and class 1 becomes Other.
    EXPECT_EQ(settings.getText("groupby", {}), "2");
    // Sorted, because the formats are held in a set; the order in which they were added is lost.
    EXPECT_EQ(settings.getText("hideformats", {}), "LADSPA,VST");
    EXPECT_EQ(settings.getText("hidetypes", {}), "Instrument,Fx");
    EXPECT_EQ(settings.getText("creator", {}), "Acme");
    // Keys are quoted because a plug-in's name may hold a comma, which would otherwise split one
    // key into two.
    EXPECT_EQ(settings.getText("favourites", {}), "\"Big, Plate-Acme-VST\",\"Kars-DISTRHO-VST\"");
    EXPECT_EQ(settings.getText("hideclass", {}), "Other");

    PluginFilters again(settings);
    EXPECT_FALSE(again.showOptions);
    EXPECT_EQ(again.groupBy, PluginFilters::byCreator);
    EXPECT_EQ(again.hiddenFormats, (std::set<juce::String>{"LADSPA", "VST"}));
    EXPECT_EQ(again.hiddenTypes, (std::set<int>{0, 1}));
    EXPECT_EQ(again.creator, "Acme");
    EXPECT_EQ(again.favourites, (std::set<juce::String>{"Big, Plate-Acme-VST", "Kars-DISTRHO-VST"}))
        << "the comma inside a key survives its quotes";
    EXPECT_EQ(again.hiddenClasses, std::set<int>{1});
    EXPECT_TRUE(again.searchText.isEmpty());
}

TEST(PluginFilters, StoredTokensReadAsTheirKeysAndOthersAreIgnored)
{
    struct Case
    {
        const char* key;
        const char* stored;
        std::function<bool(const PluginFilters&)> check;
    };
    // Tokens must match exactly: of "fx,Synth,Instrument" just the last is a known word, which
    // leaves {0}. Empty pieces between commas are dropped, a grouping that is no number reads as
    // 0, and a favourite counts only when it is quoted and not empty.
    const Case cases[] = {
        {"hidetypes", "Fx", [](const PluginFilters& f) { return f.hiddenTypes == std::set<int>{1}; }},
        {"hidetypes", "", [](const PluginFilters& f) { return f.hiddenTypes.empty(); }},
        {"hidetypes", "fx,Synth,Instrument",
         [](const PluginFilters& f) { return f.hiddenTypes == std::set<int>{0}; }},
        {"hideclass", "Other,Favourite,x",
         [](const PluginFilters& f) {
             return f.hiddenClasses == std::set<int>{0, 1};
         }},
        {"hideformats", ",VST,,",
         [](const PluginFilters& f) { return f.hiddenFormats == std::set<juce::String>{"VST"}; }},
        {"groupby", "Type", [](const PluginFilters& f) { return f.groupBy == 0; }},
        {"favourites", "no quotes,\"\",\"a\"",
         [](const PluginFilters& f) { return f.favourites == std::set<juce::String>{"a"}; }},
    };
    for (const auto& c : cases)
    {
        Dictionary settings;
        // The text has to be there before the model is made, since the constructor is what reads
        // it.
        settings.setText(c.key, c.stored);
        PluginFilters filters(settings);
        EXPECT_TRUE(c.check(filters)) << c.key << " = " << c.stored;
    }
}

TEST(PluginFilters, StoredFavouritesAreBoundedInCountAndLength)
{
    // One key of a megabyte, then more keys than the cap.
    juce::String huge = "\"" + juce::String::repeatedString("x", 1 << 20) + "\"";
    juce::StringArray many;
    // A hundred keys above the cap, all different, so that the set cannot shrink below it through
    // duplicates.
    for (int i = 0; i < PluginFilters::maxFavourites + 100; ++i)
        many.add("\"k" + juce::String(i) + "\"");
    // The long key is dropped whole and not cut short, and parsing goes on behind it, so "kept" is
    // still found.
    const auto parsedHuge = PluginFilters::parseFavourites(huge + ",\"kept\"");
    EXPECT_EQ(parsedHuge, std::set<juce::String>{"kept"}) << "a key longer than 1024 characters is dropped";

    const auto parsedMany = PluginFilters::parseFavourites(many.joinIntoString(","));
    // Exactly the cap is kept. The first key is among the kept ones, so a full set turns later
    // keys away and does not push out earlier ones.
    EXPECT_EQ(static_cast<int>(parsedMany.size()), PluginFilters::maxFavourites);
    EXPECT_EQ(parsedMany.count("k0"), 1u);

    // The limit is inclusive: a key of exactly the greatest length is still taken.
    const auto longest = juce::String::repeatedString("y", PluginFilters::maxFavouriteLength);
    EXPECT_EQ(PluginFilters::parseFavourites("\"" + longest + "\"").count(longest), 1u);
}

TEST(PluginFilters, AStarTogglesTheKeyAndBroadcastsButAFullSetTakesNoMore)
{
    Dictionary settings;
    PluginFilters filters(settings);
    // Declared after the filters and so destroyed before them, which is why it must be removed as
    // a listener at the end of the test.
    struct Counter : Broadcaster::Listener
    {
        void broadcasterChanged(Broadcaster&) override { ++calls; }
        int calls = 0;
    } counter;
    filters.addListener(&counter);
    filters.toggleFavourite("a");
    EXPECT_EQ(filters.favourites.count("a"), 1u);
    filters.toggleFavourite("a");
    EXPECT_TRUE(filters.favourites.empty());
    // One broadcast for adding and one for removing.
    EXPECT_EQ(counter.calls, 2);

    // Fills the set directly, past the toggle and its limit. It was empty before, so it now holds
    // exactly the cap and the next toggle meets a full set.
    for (int i = 0; i < PluginFilters::maxFavourites; ++i)
        filters.favourites.insert(juce::String(i));
    filters.toggleFavourite("one more");
    EXPECT_EQ(filters.favourites.count("one more"), 0u) << "what could not be read back is not added";
    filters.removeListener(&counter);
}
