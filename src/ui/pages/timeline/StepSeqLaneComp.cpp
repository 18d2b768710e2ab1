/*
 * Keeps one block per clip of a sequencer's arrangement, paints the blocks, finds them by tick and
 * offers the lane's menus. Changes of the arrangement run through syncBlocks, which updates
 * byClip, the owner of the blocks, and then rebuilds byStart, the index by start tick that
 * painting and lookups read. byStart holds bare pointers into byClip, so it must not be read
 * between the loss of a block and its own update. A ClipBlock listens to its clip, pattern,
 * thumbnail and the body's selection, and asks the lane to repaint.
 */
#include "ui/pages/timeline/StepSeqLaneComp.h"

#include "arrangement/ArrObjectSelection.h"
#include "arrangement/Lane.h"
#include "core/document/UiState.h"
#include "foundation/files/ClipboardText.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "patch/clips/Arrangement.h"
#include "patch/operators/Operator.h"
#include "patterns/Pattern.h"
#include "patterns/Patterns.h"
#include "sequencers/StepSequencerOperator.h"
#include "ui/pages/timeline/Body.h"
#include "ui/pages/timeline/ClipEdits.h"
#include "ui/pages/timeline/ClipTransfer.h"
#include "ui/patterns/PatternItem.h"
#include "ui/patterns/PatternThumbnail.h"
#include "ui/patterns/PatternThumbnails.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/ColourProperty.h"
#include "widgets/gfx/Icons.h"
#include "widgets/lookandfeel/Theme.h"

#include <cmath>

namespace
{
// The fixed items have negative ids because the positive ones stand for patterns (index + 1) and 0
// is what JUCE reports for a dismissed menu.
enum ClipMenuItem
{
    viewPattern = -96,
    deleteClips = -97,
    duplicateClips = -98,
    copyClips = -99,
    cutClips = -100,
    convertAlias = -95,
    replaceWithNewPattern = -94
};

enum LaneMenuItem
{
    pasteHere = -1,
    addNewPattern = -2
};

/** The clipboard holds clips or curve extracts of the timeline. */
bool hasArrangePayload(const TimelineContext& context)
{
    return clipboard::hasKind(context.clipboard, "ARRANGE//");
}
} // namespace

//==============================================================================
ClipBlock::ClipBlock(StepSeqLaneComp& o, arrange::Clip& c, Pattern* p)
    : owner(o), selection(o.getBody().getObjectSelection()), clip(c), pattern(p), relay(*this)
{
    const auto& context = owner.getBody().getContext();

    if (pattern != nullptr)
    {
        try
        {
            relay.add(*pattern->name());
            relay.add(*pattern->colour());
        }
        catch (const std::invalid_argument&)
        {
            // An attribute without a synchronous notifier is only repainted with the lane.
        }

        thumbnail = context.thumbnails.getThumbnail(pattern, context.subscriptions, context.asyncButler);
        if (thumbnail != nullptr)
        {
            // Observing the thumbnail and listening to its disposer go together: the second tells
            // the block when to drop the pointer. Whoever ends one must end the other, as
            // disposing and the destructor do.
            thumbnail->addObserver(this);
            context.thumbnails.getDisposer().addListener(this);
        }
    }

    selection.addListener(this);
    clip.addListener(this);
    // The selection only reports later changes, so the starting state is read here.
    selected = selection.getClips().count(this) != 0;
}

ClipBlock::~ClipBlock()
{
    auto& body = owner.getBody();
    // The listeners go first, so that the selection changes made further down don't call back into
    // a block that is being destroyed.
    clip.removeListener(this);
    selection.removeListener(this);

    if (thumbnail != nullptr)
    {
        thumbnail->removeObserver(this);
        body.getContext().thumbnails.getDisposer().removeListener(this);
    }

    // Takes the set by value: the erase works on a copy, and the selection itself changes only
    // through its setters. The curve elements are passed back as they were.
    auto without = [this](arrange::ArrObjectSelection::ClipBlocks blocks)
    {
        blocks.erase(this);
        return blocks;
    };

    if (selection.getBaseClips().count(this) != 0)
        selection.setBase(selection.getBaseCurveElements(), without(selection.getBaseClips()));
    if (selection.getClips().count(this) != 0)
        selection.setSelection(selection.getCurveElements(), without(selection.getClips()));

    // The body keeps a bare pointer to the pressed block, and showMenu reads it.
    if (body.getPressedClip() == this)
        body.setPressedClip(nullptr);
}

arrange::Lane* ClipBlock::getLane() const
{
    return &owner.getLane();
}

juce::Rectangle<int> ClipBlock::getBounds() const
{
    auto& body = owner.getBody();
    const int x = body.tickToX(clip.getStart());
    const int end = body.tickToX(clip.getEnd());
    // Both end pixels belong to the block. A clip from x 100 to x 148 is 49 wide, so a clip that
    // starts where this one ends shares pixel column 148 with it.
    return {x, 0, end - x + 1, owner.getHeight()};
}

void ClipBlock::broadcasterChanged(Broadcaster& source)
{
    // The clip may have moved or changed its length, and the area it was last painted in isn't
    // kept, so the whole lane is repainted.
    if (&source == &clip)
    {
        owner.repaint();
        return;
    }

    const bool now = selection.getClips().count(this) != 0;

    // The selection reports to its blocks without saying which one changed. Comparing with the
    // kept flag limits the repaint to blocks whose own state flipped.
    if (now != selected)
    {
        selected = now;
        repaintArea();
    }
}

void ClipBlock::disposing(PatternThumbnail* gone)
{
    // The disposer serves the thumbnails of other patterns too.
    if (gone != thumbnail)
        return;

    thumbnail->removeObserver(this);
    owner.getBody().getContext().thumbnails.getDisposer().removeListener(this);
    // With the pointer null, the destructor skips its own deregistration and paintBlock draws the
    // block without repetitions.
    thumbnail = nullptr;
}

void ClipBlock::repaintArea()
{
    auto area = getBounds();
    owner.repaint(area);
}

//==============================================================================
StepSeqLaneComp::StepSeqLaneComp(arrange::Lane& lane, Body& body, VisibleTime& time,
                                 StepSequencerOperator& op)
    : LaneComp(lane, body, time), sequencer(op)
{
    auto& arrangement = getArrangement();
    // The base is named because the arrangement is both a Broadcaster and a Disposer, each with
    // its own addListener.
    arrangement.Broadcaster::addListener(this);
    arrangement.Disposer<arrange::Clip*>::addListener(this);
    syncBlocks();
}

StepSeqLaneComp::~StepSeqLaneComp()
{
    auto& arrangement = getArrangement();
    arrangement.Broadcaster::removeListener(this);
    arrangement.Disposer<arrange::Clip*>::removeListener(this);
    byStart.clear();
    byClip.clear();
}

arrange::Arrangement& StepSeqLaneComp::getArrangement() const noexcept
{
    return sequencer.getPatterns()->getArrangement();
}

// Brings the blocks in line with the arrangement's clips. A block whose clip and pattern id are
// unchanged is kept, and with it its selected state; the others are made, replaced or removed.
void StepSeqLaneComp::syncBlocks()
{
    auto& arrangement = getArrangement();
    auto* patterns = sequencer.getPatterns();
    std::map<arrange::Clip*, bool> present;

    for (const auto& owned : arrangement.getClips())
    {
        auto* clip = owned.get();
        present[clip] = true;
        auto known = patternOfBlock.find(clip);

        // A block looks up its pattern's thumbnail and attributes only in its constructor, so a
        // clip given another pattern needs a new block. The old one leaves the selection as it is
        // destroyed.
        if (known != patternOfBlock.end() && known->second != clip->getPatternId())
        {
            byClip.erase(clip);
            patternOfBlock.erase(known);
        }

        if (byClip.count(clip) == 0)
        {
            byClip[clip] = std::make_unique<ClipBlock>(*this, *clip, patterns->find(clip->getPatternId()));
            patternOfBlock[clip] = clip->getPatternId();
        }
    }

    // Clips gone without a disposal (a load replaces them) lose their blocks too.
    for (auto it = byClip.begin(); it != byClip.end();)
        if (present.count(it->first) == 0)
        {
            patternOfBlock.erase(it->first);
            it = byClip.erase(it);
        }
        else
            ++it;

    // Rebuilt from nothing, since clips may have moved and their old starts would remain as keys.
    // The index has one entry per start tick: emplace leaves an existing key alone.
    byStart.clear();
    for (const auto& owned : arrangement.getClips())
        byStart.emplace(owned->getStart(), byClip[owned.get()].get());

    repaint();
}

void StepSeqLaneComp::broadcasterChanged(Broadcaster& source)
{
    if (&source == static_cast<Broadcaster*>(&getArrangement()))
        syncBlocks();
    else
        LaneComp::broadcasterChanged(source);
}

void StepSeqLaneComp::disposing(arrange::Clip* clip)
{
    // Searches by clip and not by key, because the clip's start may differ from the one it was
    // indexed under. This has to come before the erase from byClip, as it reads the blocks owned
    // there.
    for (auto it = byStart.begin(); it != byStart.end();)
        it = (&it->second->getClip() == clip) ? byStart.erase(it) : std::next(it);

    patternOfBlock.erase(clip);
    byClip.erase(clip);
}

std::vector<ClipBlock*> StepSeqLaneComp::blocksInRange(std::int64_t start, std::int64_t end) const
{
    std::vector<ClipBlock*> found;
    // Finds the first block starting at or after start, then steps back by one if the block before
    // reaches into the range. With clips 0-96, 96-192 and 384-480, the range 100-400 first lands
    // on 384, steps back to 96 because 192 >= 100, and returns those two. Only one predecessor is
    // checked, so this relies on clips that don't overlap.
    auto first = byStart.lower_bound(start);

    if (first != byStart.begin())
    {
        auto before = std::prev(first);
        if (before->second->getClip().getEnd() >= start)
            first = before;
    }

    for (auto it = first; it != byStart.end() && it->first <= end; ++it)
        found.push_back(it->second);

    return found;
}

ClipBlock* StepSeqLaneComp::blockAt(std::int64_t tick) const
{
    // Starting one block early lets the earlier of two touching clips win. With clips 0-96 and
    // 96-192, tick 96 lands on the second, steps back to the first and returns it, since ends
    // count as inside. A tick in a gap runs past the loop and gives null.
    auto it = byStart.lower_bound(tick);

    if (it != byStart.begin())
        it = std::prev(it);

    for (; it != byStart.end() && it->first <= tick; ++it)
    {
        const auto& clip = it->second->getClip();
        if (clip.getStart() <= tick && tick <= clip.getEnd())
            return it->second;
    }

    return nullptr;
}

std::vector<ClipBlock*> StepSeqLaneComp::getBlocks() const
{
    std::vector<ClipBlock*> all;
    for (const auto& [start, block] : byStart)
        all.push_back(block);
    return all;
}

ClipBlock* StepSeqLaneComp::findBlock(const arrange::Clip* clip) const
{
    auto it = byClip.find(const_cast<arrange::Clip*>(clip));
    // The const_cast only serves the lookup, as the map's keys are non-const pointers. A clip
    // without a block gives null.
    return it != byClip.end() ? it->second.get() : nullptr;
}

StepSeqLaneComp::HeaderColours StepSeqLaneComp::headerColours(juce::Colour body, bool selected)
{
    // A selected block gets the header that stands out from its body: dark with light text from
    // brightness 0.4 up, light with dark text below. Otherwise the header is a slight shade of the
    // body colour.
    if (selected)
    {
        if (body.getBrightness() >= 0.4f)
            return {juce::Colour(0xff383838), juce::Colour(0xfff0f0f0)};
        return {juce::Colour(0xfff0f0f0), juce::Colour(0xff383838)};
    }

    return {Theme::shadeForContrast(body, 0.05f), Theme::contrastingTextColour(body)};
}

void StepSeqLaneComp::paintContents(juce::Graphics& g)
{
    const bool enabled = isLaneEnabled();
    auto& zoom = getBody().getZoom();
    // The offset counts pixels and the zoom is ticks per pixel. Offset 100, zoom 4 and width 500
    // give the ticks 400 to 2400.
    const auto o = (std::int64_t)zoom.getOffset();
    const auto first = (std::int64_t)((double)o * zoom.getZoom());
    const auto last = (std::int64_t)((double)(o + getWidth()) * zoom.getZoom());
    const auto clip = g.getClipBounds();

    for (auto* block : blocksInRange(first, last))
    {
        const auto& c = block->getClip();
        const int x1 = getBody().tickToX(c.getStart());
        const int x2 = getBody().tickToX(c.getEnd()) + 1;

        // The range above covers the lane's whole width; this skips blocks outside the part being
        // repainted.
        if (!juce::Rectangle<int>(x1, 0, x2 - x1, getHeight()).intersects(clip))
            continue;

        paintBlock(g, *block, enabled);
    }
}

void StepSeqLaneComp::paintBlock(juce::Graphics& g, ClipBlock& block, bool enabled)
{
    const auto bounds = block.getBounds();
    juce::Graphics::ScopedSaveState state(g);
    // From here on x 0 is the block's left edge, also for the clip bounds read next. The saved
    // state undoes this, and the narrower clip region set for the thumbnails, on return.
    g.setOrigin(bounds.getX(), 0);
    const auto clip = g.getClipBounds();
    const int w = bounds.getWidth(), h = bounds.getHeight(), hb = std::max(h - 1, 0);
    auto* pattern = block.getPattern();

    const auto body =
        (enabled && pattern != nullptr) ? pattern->colour()->getColour() : juce::Colour(disabledColour);
    g.setColour(body);
    g.fillRect(0, 0, w, hb);

    const auto colours = headerColours(body, block.isSelected());

    if (w > 2)
    {
        g.setColour(colours.header);
        g.fillRect(1, 1, w - 1, 17);

        // The text stops 4 px short of the icon. In a block 100 wide it runs from 5 to 81 and the
        // icon from 85 to 96.
        const juce::Rectangle<int> textBox(5, 2, w - 24, 16);
        if (w > 9 && pattern != nullptr && textBox.intersects(clip))
        {
            g.setColour(colours.text);
            g.setFont(font);
            g.drawText(pattern->name()->getValue(), textBox, juce::Justification::centredLeft, true);
        }

        if (w > 40)
            if (auto icon = loadIcon("plugin/chain.svg", colours.text))
                icon->drawWithin(g, juce::Rectangle<float>((float)(w - 15), 4.0f, 11.0f, 11.0f),
                                 juce::RectanglePlacement::centred, 1.0f);
    }

    // Drawn after the header, whose fill reaches the block's right edge and would cover the frame
    // there.
    g.setColour(body.darker(0.5f));
    g.drawRect(0, 0, w, hb, 1);

    auto* thumbnail = block.getThumbnail();
    const int length = thumbnail != nullptr ? thumbnail->getLength() : 0;

    if (length > 0)
    {
        auto& zoom = getBody().getZoom();
        // The number of repetitions is rounded up, so a started one counts: a clip of 400 ticks
        // over a pattern of 192 gives 3. At zoom 4 each is p = 192 / 4 = 48 px wide.
        const auto n = (std::int64_t)std::ceil((double)block.getClip().getLength() / length);
        const double p = length / zoom.getZoom();
        const int t = hb - 21;
        const juce::Rectangle<int> strip(1, 19, w - 2, hb - 21);
        g.setColour(Theme::contrastingTextColour(body));

        // Repetitions under 10 px wide, or no more than 4 px high, are left out.
        if (strip.intersects(clip) && t > 4 && p >= 10.0)
        {
            // Cuts off the part of the last repetition that runs past the clip's end.
            g.reduceClipRegion(strip);
            // Skips the repetitions wholly left of the lane. With the block at x -130 and p 48,
            // floor(130 / 48) = 2, so drawing starts with the third, at px 97 in the block or -33
            // in the lane.
            auto index = (std::int64_t)std::max(0.0, std::floor(-bounds.getX() / p));
            double px = (double)index * p + 1.0;

            for (; index < n && px + bounds.getX() <= getWidth(); ++index, px += p)
                thumbnail->draw(g, juce::Rectangle<float>((float)px, 19.0f, (float)p, (float)t));
        }
    }
}

void StepSeqLaneComp::showMenu()
{
    auto& body = getBody();
    const auto& context = body.getContext();
    auto& shortcuts = context.shortcuts;
    auto* patterns = sequencer.getPatterns();
    auto* block = body.getPressedClip();
    juce::PopupMenu menu;
    // The menus are asynchronous and the lane may be deleted while one is open, so the callbacks
    // check this pointer before using the lane.
    juce::Component::SafePointer<StepSeqLaneComp> self(this);

    auto addPatternItems = [&](juce::PopupMenu& into)
    {
        // Each pattern's item id is its index + 1, which keeps index 0 apart from a dismissed
        // menu; the callbacks subtract 1 again.
        for (int index : patterns->getIndices())
        {
            auto* pattern = patterns->find(index);
            auto* thumbnail =
                context.thumbnails.getThumbnail(pattern, context.subscriptions, context.asyncButler);
            const bool current = index == patterns->getSelectedIndex();
            if (thumbnail != nullptr)
                into.addCustomItem(index + 1, PatternItem::create(thumbnail, current), nullptr);
            else
                into.addItem(index + 1, pattern->name()->getValue(), true, current);
        }
    };

    // The pressed clip is kept for the whole body, so it may lie in another lane. Then, as with no
    // pressed clip, the menu for an empty place follows.
    if (block != nullptr && block->getLane() == &getLane())
    {
        keyboard::addMenuItem(menu, viewPattern, "View Pattern",
                              shortcuts.getKeyDescription("edit--activate"), true, false);
        menu.addSeparator();
        juce::PopupMenu replace;
        keyboard::addMenuItem(replace, replaceWithNewPattern, "New Pattern", {}, true, false);
        addPatternItems(replace);
        menu.addSubMenu("Replace Pattern", replace);
        menu.addSeparator();
        keyboard::addMenuItem(menu, cutClips, "Cut", shortcuts.getKeyDescription("edit--cut"), true, false);
        keyboard::addMenuItem(menu, copyClips, "Copy", shortcuts.getKeyDescription("edit--copy"), true,
                              false);
        keyboard::addMenuItem(menu, duplicateClips, "Duplicate",
                              shortcuts.getKeyDescription("edit--duplicate"), true, false);
        menu.addSeparator();
        keyboard::addMenuItem(menu, deleteClips, "Delete", shortcuts.getKeyDescription("edit--delete"), true,
                              false);
        menu.addSeparator();
        keyboard::addMenuItem(menu, convertAlias, "Convert Alias to New Pattern",
                              shortcuts.getKeyDescription("arrangement--convert-alias-to-new-pattern"), true,
                              false);

        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                           [self](int chosen)
                           {
                               if (self == nullptr || chosen == 0)
                                   return;
                               const auto& context = self->getBody().getContext();

                               if (chosen == viewPattern)
                                   context.uiState.showPageBeside(ui::timelinePage, ui::contextPage);
                               else if (chosen == deleteClips)
                                   timeline::deleteSelection(self->getBody());
                               else if (chosen == copyClips)
                                   timeline::copySelection(self->getBody());
                               else if (chosen == cutClips)
                                   timeline::cutSelection(self->getBody());
                               else if (chosen == duplicateClips)
                                   timeline::duplicateSelection(self->getBody());
                               else if (chosen == convertAlias)
                                   timeline::convertAliasesToNewPatterns(self->getBody());
                               else if (chosen == replaceWithNewPattern)
                                   timeline::replaceWithNewPattern(self->getBody(), *self);
                               else if (chosen > 0)
                                   timeline::replacePattern(self->getBody(), *self, chosen - 1);
                           });
        return;
    }

    const auto caret = body.getCaretPosition();
    auto& arrangement = getArrangement();
    // "Add" and "Paste" are enabled only when neither test finds a clip at the caret; "Paste" also
    // needs a timeline payload on the clipboard.
    const bool free = !arrangement.hasClipIn(caret, 1) && arrangement.clipsStartingAt(caret).empty();
    menu.addSectionHeader(body.getBarTimeline().formatPosition(caret, true));
    juce::PopupMenu add;
    keyboard::addMenuItem(add, addNewPattern, "New Pattern",
                          shortcuts.getKeyDescription("arrangement--new-pattern"), true, false);
    add.addSeparator();
    addPatternItems(add);
    menu.addSubMenu("Add", add, free);
    menu.addSeparator();
    keyboard::addMenuItem(menu, pasteHere, "Paste", shortcuts.getKeyDescription("edit--paste"),
                          free && hasArrangePayload(context), false);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                       [self, caret](int chosen)
                       {
                           if (self == nullptr || chosen == 0)
                               return;
                           if (chosen == addNewPattern)
                               timeline::newPatternAt(self->getBody(), *self, caret);
                           else if (chosen > 0)
                               timeline::insertClipAt(self->getBody(), *self, chosen - 1, caret);
                           else if (chosen == pasteHere)
                               timeline::pasteAt(self->getBody(), caret);
                       });
}
