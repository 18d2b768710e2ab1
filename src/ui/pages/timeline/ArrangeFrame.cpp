/*
 * Assembles the timeline page as nested components: the frame holds Inner, which stacks the
 * toolbar over Content, which sets the lane headers beside the body. One Operations object, owned
 * by the frame, is handed down to the toolbar, the header and the ruler rows, and also receives
 * the frame's unused keys. The frame owns the properties source too, and points the sidebar at it
 * when the page is shown or pressed. Construction runs from the shared objects to the components
 * using them, and destruction runs backwards.
 */
#include "ui/pages/timeline/ArrangeFrame.h"

#include "core/WrapperType.h"
#include "ui/pages/timeline/ArrToolbar.h"
#include "ui/pages/timeline/ArrangeFrameOperations.h"
#include "ui/pages/timeline/Body.h"
#include "ui/pages/timeline/Header.h"
#include "ui/pages/timeline/HeaderContent.h"
#include "ui/pages/timeline/RulerComp.h"
#include "ui/pages/timeline/TempoChangesComp.h"
#include "ui/pages/timeline/TimeSigChangesComp.h"
#include "ui/sidebar/ArrPropertiesSource.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "widgets/buttons/MouseSourceFilter.h"
#include "widgets/properties/PropertiesSourceList.h"

/** The lane headers and the lane area, which share one pointer filter and the layout switches. */
class ArrangeFrame::Content : public juce::Component
{
public:
    // The header is built from *body and the body from layout and filter, so the declaration order
    // of these members matters.
    Content(const TimelineContext& context, ArrangeFrame::Operations& operations)
        : layout(context.arrangerSettings, context.transportSettings),
          body(std::make_unique<Body>(context, layout, filter)),
          header(std::make_unique<Header>(*body, layout, operations))
    {
        // Operations exists before any body does, so it is given the body here, once there is one.
        operations.setBody(body.get());
        body->getRuler().getTempoRow().setOperations(&operations);
        body->getRuler().getTimeSigRow().setOperations(&operations);
        addAndMakeVisible(*body);
        addAndMakeVisible(*header);
    }

    // The header goes first because it was built on the body.
    ~Content() override
    {
        header.reset();
        body.reset();
    }

    // One pixel stays free between the two: at a width of 500 the header covers 0 to 163 and the
    // body starts at 165, 335 wide. Below the header's width the body shrinks to 0, not to a
    // negative size.
    void resized() override
    {
        const int w = getWidth(), h = getHeight();
        header->setBounds(0, 0, std::min(headerWidth, w), h);
        body->setBounds(headerWidth + 1, 0, std::max(0, w - headerWidth - 1), h);
    }

    // JUCE passes wheel events that a child leaves unused to its parent, so turning the wheel over
    // the headers reaches the body, with the position converted to its coordinates.
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        body->mouseWheelMove(e.getEventRelativeTo(body.get()), wheel);
    }

    Body& getBody() noexcept { return *body; }
    Header& getHeader() noexcept { return *header; }

private:
    MouseSourceFilter filter;
    Body::Layout layout;
    std::unique_ptr<Body> body;
    std::unique_ptr<Header> header;
};

/** The toolbar over the content. */
class ArrangeFrame::Inner : public juce::Component
{
public:
    Inner(const TimelineContext& context, ArrangeFrame::Operations& operations)
        : toolbar(std::make_unique<ArrToolbar>(context.arrangerSettings, context.actions, operations,
                                               context.shortcuts, isStandaloneWrapper())),
          content(std::make_unique<Content>(context, operations))
    {
        addAndMakeVisible(*toolbar);
        addAndMakeVisible(*content);
    }

    ~Inner() override
    {
        content.reset();
        toolbar.reset();
    }

    // In a window lower than the toolbar, the toolbar takes all the height and the content gets 0.
    void resized() override
    {
        const int w = getWidth(), h = getHeight();
        toolbar->setBounds(0, 0, w, std::min(toolbarHeight, h));
        content->setBounds(0, toolbarHeight, w, std::max(0, h - toolbarHeight));
    }

    ArrToolbar& getToolbar() noexcept { return *toolbar; }
    Content& getContent() noexcept { return *content; }

private:
    std::unique_ptr<ArrToolbar> toolbar;
    std::unique_ptr<Content> content;
};

// The parameter c is moved from first, so everything after it must read the context member.
// Operations has to precede inner, whose constructor already calls setBody on it.
ArrangeFrame::ArrangeFrame(TimelineContext c)
    : context(std::move(c)), source(std::make_unique<ArrPropertiesSource>(
                                 context.curves, context.laneSelection, context.patch, context.sheets)),
      operations(std::make_unique<Operations>(context)), inner(std::make_unique<Inner>(context, *operations))
{
    setName("timeline");
    context.sources.add(source.get());
    addAndMakeVisible(*inner);
    // Listening to nested children as well lets mouseDown see presses that land on any component
    // within the page.
    addMouseListener(this, true);
    setWantsKeyboardFocus(false);
}

ArrangeFrame::~ArrangeFrame()
{
    // The sidebar is cleared only if it still shows this page's source, so another page's source
    // stays in place. This and the removal from the list must come before source is destroyed.
    if (context.sidebar.getSource() == source.get())
        context.sidebar.setSource(nullptr);
    context.sources.remove(source.get());
    removeMouseListener(this);
    inner.reset();
    operations.reset();
    source.reset();
}

Body& ArrangeFrame::getBody() noexcept
{
    return inner->getContent().getBody();
}

juce::Component& ArrangeFrame::getToolbar() noexcept
{
    return inner->getToolbar();
}

juce::Component& ArrangeFrame::getHeader() noexcept
{
    return inner->getContent().getHeader();
}

juce::Component& ArrangeFrame::getContent() noexcept
{
    return inner->getContent();
}

void ArrangeFrame::pageShown()
{
    context.sidebar.setSource(source.get());
}

void ArrangeFrame::mouseDown(const juce::MouseEvent&)
{
    context.sidebar.setSource(source.get());
}

// The frame takes no focus itself; keys arrive from a focused child that did not use them, and a
// false result passes them further up.
bool ArrangeFrame::keyPressed(const juce::KeyPress& key)
{
    return operations->keyPressed(key);
}

void ArrangeFrame::resized()
{
    inner->setBounds(getLocalBounds());
}
