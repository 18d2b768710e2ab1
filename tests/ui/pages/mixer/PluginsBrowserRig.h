#pragma once

// The plug-in browser of a real mixer page, with made-up plug-ins offered by
// the known list, and browsers of their own over a settings group of the
// test's (to show what a restart reads back).

#include "MixerPageRig.h"

#include "foundation/settings/Dictionary.h"
#include "ui/pages/mixer/BrowserNode.h"
#include "ui/pages/mixer/MixerTreeView.h"
#include "ui/pages/mixer/PluginFilters.h"
#include "ui/pages/mixer/PluginsBrowser.h"
#include "ui/pages/mixer/PluginsBrowserContents.h"
#include "ui/pages/mixer/PluginsBrowserFilterButtons.h"
#include "ui/pages/mixer/PluginsBrowserFilterPanel.h"
#include "widgets/layout/TitleContainerComp.h"

namespace browserrig
{
inline juce::PluginDescription plugin(const juce::String& name, const juce::String& maker, bool instrument,
                                      const juce::String& format = "VST")
{
    juce::PluginDescription d;
    d.name = name;
    d.manufacturerName = maker;
    d.isInstrument = instrument;
    d.pluginFormatName = format;
    d.fileOrIdentifier = "/plugins/" + format + "/" + name + ".so";
    d.uniqueId = name.hashCode();
    d.numOutputChannels = 2;
    return d;
}

/** Counts the broadcasts of what it listens to. */
struct BroadcastCounter : Broadcaster::Listener
{
    void broadcasterChanged(Broadcaster&) override { ++calls; }
    int calls = 0;
};

class Browser : public mixerrig::MixerPage
{
protected:
    void SetUp() override
    {
        MixerPage::SetUp();
        if (IsSkipped())
            return;
        configuration().setBrowserVisible(true);
        layOut(1400, 900);
    }

    PluginsBrowser& browser() { return dynamic_cast<PluginsBrowser&>(frame().getContents().getBrowser()); }
    PluginFilters& filters() { return browser().getFilters(); }
    PluginsBrowser::FilterPanel& panel() { return browser().getFilterPanel(); }
    juce::KnownPluginList& known() { return window().getKnownPluginList(); }

    /** Offers the plug-ins and lets the browser hear of it. */
    void offer(std::initializer_list<juce::PluginDescription> plugins)
    {
        for (const auto& d : plugins)
            known().addType(d);
        known().dispatchPendingMessages();
    }

    /** A browser of its own over the settings group, sized like the page's pane. */
    std::unique_ptr<PluginsBrowser> makeBrowser(Dictionary& settings)
    {
        auto b = std::make_unique<PluginsBrowser>(settings, controller(), mixer().getFilterGraph(),
                                                  std::function<void()>());
        b->setBounds(0, 0, 240, 600);
        return b;
    }

    /** The visible rows' names, folders as "[name]". */
    static std::vector<juce::String> rows(PluginsBrowser& b)
    {
        std::vector<juce::String> names;
        collect(b.getRoot(), names);
        return names;
    }
    std::vector<juce::String> rows() { return rows(browser()); }

    static FolderNode* folder(PluginsBrowser& b, const juce::String& name)
    {
        for (int i = 0; i < b.getRoot().getNumSubItems(); ++i)
            if (auto* f = dynamic_cast<FolderNode*>(b.getRoot().getSubItem(i));
                f != nullptr && f->getName() == name)
                return f;
        return nullptr;
    }

    /** The first plug-in item of that name anywhere in the tree. */
    static PluginNode* item(PluginsBrowser& b, const juce::String& name)
    {
        for (int i = 0; i < b.getRoot().getNumSubItems(); ++i)
        {
            auto* f = b.getRoot().getSubItem(i);
            for (int j = 0; j < f->getNumSubItems(); ++j)
                if (auto* p = dynamic_cast<PluginNode*>(f->getSubItem(j));
                    p != nullptr && p->getName() == name)
                    return p;
        }
        return nullptr;
    }
    PluginNode* item(const juce::String& name) { return item(browser(), name); }

private:
    static void collect(juce::TreeViewItem& parent, std::vector<juce::String>& names)
    {
        for (int i = 0; i < parent.getNumSubItems(); ++i)
        {
            auto* node = dynamic_cast<BrowserNode*>(parent.getSubItem(i));
            names.push_back(node->getKind() == BrowserNode::Kind::folder ? "[" + node->getName() + "]"
                                                                         : node->getName());
            if (node->isOpen())
                collect(*node, names);
        }
    }
};
} // namespace browserrig
