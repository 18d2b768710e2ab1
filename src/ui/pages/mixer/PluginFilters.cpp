/*
 * Holds the browser's filter choices, tests plug-ins against them and keeps them in a settings
 * group. The constructor fills the fields from stored text and write turns them back into text, so
 * the two mirror each other: a change to the form of one list needs the same change on the other
 * side. toggleFavourite applies the same limits as parseFavourites, so the set does not outgrow
 * what a later read accepts.
 */
#include "ui/pages/mixer/PluginFilters.h"

#include "foundation/settings/Dictionary.h"

namespace
{
// The position in each array is the key held in hiddenTypes or hiddenClasses, and the text is what
// the settings store. Reordering the entries would swap the meaning of saved filters.
const char* const typeNames[] = {"Instrument", "Fx"};
const char* const classNames[] = {"Favourite", "Other"};

/** Calls the visitor with each piece of the text between commas, in order. */
template <typename Visit>
void forEachToken(const juce::String& text, Visit&& visit)
{
    for (const auto& token : juce::StringArray::fromTokens(text, ",", {}))
        visit(token);
}

// Unknown names are skipped and repeats collapse in the set, so "Fx,Other,Fx" read with typeNames
// gives just {1}.
std::set<int> readNamedKeys(const juce::String& text, const char* const (&names)[2])
{
    std::set<int> keys;
    forEachToken(text,
                 [&](const juce::String& token)
                 {
                     for (int i = 0; i < 2; ++i)
                         if (token == names[i])
                             keys.insert(i);
                 });
    return keys;
}

juce::String joinNamedKeys(const std::set<int>& keys, const char* const (&names)[2])
{
    juce::StringArray parts;
    // The fields are public, so a key outside the two names is left out here rather than used as
    // an array index.
    for (const int key : keys)
        if (key == 0 || key == 1)
            parts.add(names[key]);
    return parts.joinIntoString(",");
}
} // namespace

PluginFilters::PluginFilters(Dictionary& settingsGroup) : settings(settingsGroup)
{
    showOptions = settings.getBool("showoptions", true);
    groupBy = settings.getInt("groupby", byFormat);
    creator = settings.getText("creator", {});
    forEachToken(settings.getText("hideformats", {}),
                 [this](const juce::String& token)
                 {
                     // An empty piece, as between the commas of "VST3,,AU", would otherwise hide
                     // plug-ins whose format name is empty.
                     if (token.isNotEmpty())
                         hiddenFormats.insert(token);
                 });
    hiddenTypes = readNamedKeys(settings.getText("hidetypes", {}), typeNames);
    favourites = parseFavourites(settings.getText("favourites", {}));
    hiddenClasses = readNamedKeys(settings.getText("hideclass", {}), classNames);
}

PluginFilters::~PluginFilters()
{
    write();
}

void PluginFilters::write() const
{
    settings.setText("creator", creator);
    settings.setBool("showoptions", showOptions);
    settings.setInt("groupby", groupBy);
    juce::StringArray formats;
    for (const auto& format : hiddenFormats)
        formats.add(format);
    settings.setText("hideformats", formats.joinIntoString(","));
    settings.setText("hidetypes", joinNamedKeys(hiddenTypes, typeNames));
    juce::StringArray quoted;
    // The quotes let a key contain commas: parseFavourites splits only at commas outside them.
    for (const auto& key : favourites)
        quoted.add("\"" + key + "\"");
    settings.setText("favourites", quoted.joinIntoString(","));
    settings.setText("hideclass", joinNamedKeys(hiddenClasses, classNames));
}

juce::String PluginFilters::favouriteKey(const juce::PluginDescription& d)
{
    return d.name + "-" + d.manufacturerName + "-" + d.pluginFormatName;
}

std::set<juce::String> PluginFilters::parseFavourites(const juce::String& stored)
{
    // One pass over the text: a stored value may be anything the settings file held, of any length.
    std::set<juce::String> keys;
    auto p = stored.getCharPointer();
    while (!p.isEmpty() && static_cast<int>(keys.size()) < maxFavourites)
    {
        // The quote state starts afresh for each entry, and an entry ends at the first comma found
        // outside quotes or at the end of the text.
        bool quoted = false;
        juce::CharPointer_UTF8 firstQuote(nullptr), lastQuote(nullptr);
        for (; !p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (c == ',' && !quoted)
                break;
            if (c == '"')
            {
                quoted = !quoted;
                if (firstQuote.getAddress() == nullptr)
                    firstQuote = p;
                lastQuote = p;
            }
        }
        // Taking the outermost quotes keeps inner pairs in the key: "My "Big" Synth-X-VST3" is
        // read as My "Big" Synth-X-VST3. An entry with fewer than two quotes gives no key.
        if (firstQuote.getAddress() != nullptr && lastQuote.getAddress() > firstQuote.getAddress())
        {
            auto keyStart = firstQuote;
            ++keyStart;
            const auto keyBytes = static_cast<size_t>(lastQuote.getAddress() - keyStart.getAddress());
            // A key longer than any a plug-in gives is dropped whole; counting its characters first keeps
            // the cost linear.
            if (keyBytes > 0 && keyStart.lengthUpTo(lastQuote) <= static_cast<size_t>(maxFavouriteLength))
                keys.insert(juce::String(keyStart, lastQuote));
        }
        if (!p.isEmpty())
            ++p; // the comma
    }
    return keys;
}

bool PluginFilters::isFavourite(const juce::PluginDescription& d) const
{
    return favourites.count(favouriteKey(d)) > 0;
}

bool PluginFilters::passes(const juce::PluginDescription& d) const
{
    if (hiddenFormats.count(d.pluginFormatName) > 0)
        return false;
    if (hiddenTypes.count(d.isInstrument ? 0 : 1) > 0)
        return false;
    if (creator.isNotEmpty() && creator != d.manufacturerName)
        return false;
    // With no class hidden the test stops here, which saves building the favourite key for each
    // plug-in.
    if (!hiddenClasses.empty() && hiddenClasses.count(isFavourite(d) ? 0 : 1) > 0)
        return false;
    return searchText.isEmpty() || d.name.containsIgnoreCase(searchText) ||
           d.manufacturerName.containsIgnoreCase(searchText);
}

void PluginFilters::toggleFavourite(const juce::String& key)
{
    // erase returns the number of keys removed, so 0 means the key was absent and has to be added.
    if (favourites.erase(key) == 0)
    {
        // A refused key changes nothing, so the listeners are not told.
        if (static_cast<int>(favourites.size()) >= maxFavourites || key.length() > maxFavouriteLength)
            return;
        favourites.insert(key);
    }
    broadcast();
}
