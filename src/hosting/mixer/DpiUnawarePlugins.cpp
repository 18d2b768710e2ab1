/*
 * Keeps a sorted set of plug-in ids, tells listeners when it changes, and converts it to and from
 * XML. Undoable edits go through a small action that calls the same add() and remove() as direct
 * edits, so both notify alike.
 */
#include "hosting/mixer/DpiUnawarePlugins.h"

namespace mixer
{

bool DpiUnawarePlugins::contains(const juce::String& pluginId) const
{
    return ids.count(pluginId) != 0;
}

void DpiUnawarePlugins::add(const juce::String& pluginId)
{
    if (ids.insert(pluginId).second)
        broadcast();
}

void DpiUnawarePlugins::remove(const juce::String& pluginId)
{
    if (ids.erase(pluginId) != 0)
        broadcast();
}

void DpiUnawarePlugins::load(const juce::XmlElement& element)
{
    ids.clear();
    for (auto* child : element.getChildWithTagNameIterator("Id"))
    {
        // The limit is tested against the set's size before each insert, so repeated ids and empty
        // texts do not use it up.
        if (static_cast<int>(ids.size()) >= maxIds)
            break;
        auto text = child->getAllSubText();
        if (text.isNotEmpty())
            ids.insert(text);
    }
    broadcast();
}

void DpiUnawarePlugins::save(juce::XmlElement& element) const
{
    for (auto& id : ids)
        element.createNewChildElement("Id")->addTextElement(id);
}

std::shared_ptr<AbstractAction>
DpiUnawarePlugins::makeSetPluginDpiAwarenessAction(DpiUnawarePlugins& set, const juce::String& pluginId,
                                                   bool unaware)
{
    // Holds the set by reference and the id by value. Undo applies the opposite of the requested
    // state, not a remembered earlier one.
    class Action : public AbstractAction
    {
    public:
        Action(DpiUnawarePlugins& s, juce::String id, bool u) : set(s), pluginId(std::move(id)), unaware(u) {}
        bool perform() override { return apply(unaware); }
        bool undo() override { return apply(!unaware); }

    private:
        bool apply(bool add)
        {
            if (add)
                set.add(pluginId);
            else
                set.remove(pluginId);
            return true;
        }

        DpiUnawarePlugins& set;
        juce::String pluginId;
        bool unaware;
    };

    return std::make_shared<Action>(set, pluginId, unaware);
}

} // namespace mixer
