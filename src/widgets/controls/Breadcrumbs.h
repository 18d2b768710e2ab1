#pragma once

#include "foundation/notification/ListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    A path shown as a row of clickable names separated by " » ", the last one
    marked as the current place. A click on a name, or Return on a focused
    one, tells the listeners that element's id.

    The bar keeps each crumb component while its element's id stays in the
    path, so a new path rebuilds only what changed and a crumb keeps its
    focus and hover; the row scrolls sideways so that the crumb that got the
    focus by Tab, or else the last one, stays visible. Message thread only.
*/
class Breadcrumbs : public juce::Component
{
public:
    struct Crumb
    {
        juce::String name;
        /** Identifies the element to the owner; the bar shows one crumb per id. */
        int id = 0;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void crumbClicked(Breadcrumbs*, int id) = 0;
    };

    /** Text colour indexes for setColour. */
    enum ColourIndex
    {
        normalColour = 0,
        currentColour = 1,
        hoverColour = 2
    };

    /** One crumb or one separator of the row. */
    class CrumbComponent : public juce::Component
    {
    public:
        enum Kind
        {
            crumbKind = 0,
            separatorKind = 1
        };

        CrumbComponent(Breadcrumbs& owner, int kind, int id, juce::String text, bool current);

        int getKind() const noexcept { return kind; }
        int getId() const noexcept { return id; }
        const juce::String& getText() const noexcept { return text; }
        bool isCurrent() const noexcept { return current; }
        float getTextWidth() const noexcept { return textWidth; }
        /** The focus came by Tab and this enabled crumb has it. */
        bool shouldDrawFocus() const;

        void paint(juce::Graphics&) override;
        void mouseEnter(const juce::MouseEvent&) override;
        void mouseExit(const juce::MouseEvent&) override;
        void mouseUp(const juce::MouseEvent&) override;
        bool keyPressed(const juce::KeyPress&) override;
        void focusGained(FocusChangeType) override;
        void focusLost(FocusChangeType) override;

    private:
        friend class Breadcrumbs;
        void setText(juce::String newText);
        void setCurrent(bool isCurrent);

        int kind;
        juce::String text;
        int id;
        bool current;
        Breadcrumbs& owner;
        bool hover = false;
        bool showFocus = false;
        float textWidth = 0.0f;
    };

    Breadcrumbs();
    ~Breadcrumbs() override;

    /** Stores a copy, rebuilds the crumbs whose ids changed and lays the row out. */
    void setPath(std::vector<Crumb> path);
    const std::vector<Crumb>& getPath() const noexcept { return path; }

    /** Text colour 0, 1 or 2 (ColourIndex); another index is ignored. */
    void setColour(int index, juce::Colour colour);
    juce::Colour getColour(int index) const;

    void setUnderlineColour(juce::Colour colour);
    void setFocusColour(juce::Colour colour);

    void setFont(juce::Font font);
    juce::Font getFont() const { return font; }

    /** Space left and right of every text. */
    void setMargin(int margin);

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    /** The crumbs and separators in display order. */
    const std::vector<std::unique_ptr<CrumbComponent>>& getComponents() const noexcept { return components; }

    /** Places the row, scrolled so that the focused crumb, or else the last one, is visible. */
    void updateLayout();

    void resized() override;

private:
    void notifyClicked(int id);

    ListenerList<Listener> listeners;
    std::vector<Crumb> path;
    std::vector<std::unique_ptr<CrumbComponent>> components;
    juce::Font font;
    juce::Colour textColours[3]{juce::Colour(0xffffffff), juce::Colour(0xffffa500), juce::Colour(0xff808080)};
    int margin = 4;
    juce::Colour underlineColour{0xffffa500};
    juce::Colour focusColour{0xff808080};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Breadcrumbs)
};
