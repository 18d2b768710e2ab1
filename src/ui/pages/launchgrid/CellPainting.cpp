#include "foundation/resources/FontHolder.h"
#include "mappings/LocalMappings.h"
#include "patterns/Pattern.h"
#include "ui/pages/launchgrid/Contents.h"
#include "ui/pages/launchgrid/ControllerMappingHelper.h"
#include "ui/pages/launchgrid/OpaqueImageCopy.h"
#include "ui/patterns/PatternThumbnail.h"
#include "widgets/lookandfeel/Theme.h"

#include <cmath>

namespace pattern
{

namespace
{

constexpr int titleBand = 18;
const juce::Colour disabledTile{0xffa9a9a9};
const juce::Colour focusBand{0xff1592e6};
const juce::Colour lightText{0xfff0f0f0};
const juce::Colour darkBand{0xff383838};
const juce::Colour darkText{0xff282828};
const juce::Colour playingGreen{0xff8bc34a};
const juce::Colour queuedOrange{0xffff9800};

juce::Font cellFont()
{
    static const juce::Font font =
        FontHolder::getInstance()->getSemiboldFont().withHeight(fontSizeForStep(-1));
    return font;
}

/** The queued pattern's pulse: brighter and darker over 1.2 seconds. */
juce::Colour pulse(std::int64_t nowMs)
{
    const auto t = (double)(nowMs % 1200);
    const auto s = std::sin(juce::MathConstants<double>::pi * t / 600.0);

    if (s > 0)
        return queuedOrange.brighter((float)(0.2 * s));
    if (s < 0)
        return queuedOrange.darker((float)(0.5 * -s));
    return queuedOrange;
}

/**
    Graphics::drawText in the colour, with the layout kept in the cell until the
    text, the font or the box changes, and the picture of the text kept in the
    cache of texts (which holds the one cell font).
*/
void drawText(juce::Graphics& g, SpriteCache& texts, Cell::TextLayout& layout, const juce::String& text,
              juce::Rectangle<float> area, juce::Justification justification, bool useEllipsesIfTooBig,
              juce::Colour colour)
{
    if (text.isEmpty() || !g.getInternalContext().clipRegionIntersects(area.getSmallestIntegerContainer()))
        return;

    const auto font = g.getCurrentFont();

    const auto layOut = [&]() -> const juce::GlyphArrangement&
    {
        if (!layout.valid || layout.text != text || layout.area != area || layout.font != font)
        {
            layout.glyphs.clear();
            layout.glyphs.addCurtailedLineOfText(font, text, 0.0f, 0.0f, area.getWidth(),
                                                 useEllipsesIfTooBig);
            layout.glyphs.justifyGlyphs(0, layout.glyphs.getNumGlyphs(), area.getX(), area.getY(),
                                        area.getWidth(), area.getHeight(), justification);
            layout.text = text;
            layout.font = font;
            layout.area = area;
            layout.valid = true;
        }

        return layout.glyphs;
    };

    const auto draw = [&](juce::Graphics& target)
    {
        target.setColour(colour);
        layOut().draw(target);
    };

    // A pixel more on either side for glyphs whose ink leans past their advance.
    const auto ink = [&] { return layOut().getBoundingBox(0, -1, false).expanded(1.0f, 0.0f); };
    const auto picture = justification.getFlags() * 2 + (useEllipsesIfTooBig ? 1 : 0);
    texts.draw(g, {picture, colour.getARGB(), area, text}, ink, draw);
}

/** The pixel the software renderer leaves when it fills the colour over an opaque background. */
juce::Colour blendedOnto(juce::Colour background, juce::Colour colour)
{
    juce::Image pixel(juce::Image::ARGB, 1, 1, false);
    juce::Graphics g(pixel);
    g.setColour(background);
    g.fillRect(0, 0, 1, 1);
    g.setColour(colour);
    g.fillRect(0, 0, 1, 1);
    return pixel.getPixelAt(0, 0);
}

/** The picture numbers of the contents' own sprites. */
enum Sprite
{
    idleDot = 0
};

} // namespace

void Contents::paint(juce::Graphics& g)
{
    // A large area is painted a band of rows at a time, so that the band's pixels are still in the cache when
    // the lines across it are drawn: a line down the whole grid touches a new row of memory at every pixel.
    constexpr int bandHeight = 64;
    const auto clip = g.getClipBounds();

    if (clip.getHeight() <= bandHeight)
    {
        paintArea(g);
        return;
    }

    for (int y = clip.getY(); y < clip.getBottom(); y += bandHeight)
    {
        juce::Graphics::ScopedSaveState state(g);

        if (g.reduceClipRegion(clip.getX(), y, clip.getWidth(), std::min(bandHeight, clip.getBottom() - y)))
            paintArea(g);
    }
}

void Contents::paintArea(juce::Graphics& g)
{
    auto* theme = Theme::getInstance();
    const auto w = contentWidth, h = contentHeight;
    const auto background = theme->getColour(5), lines = theme->getColour(6);
    g.setColour(background);
    fillBackground(g);

    const auto columnLines = [&](bool horizontal)
    {
        if (fitWidth != 0)
            return;

        int p = 0;

        for (auto& column : columns)
        {
            p += column->extent;
            if (horizontal)
                g.fillRect(0, p, w + 1, 1);
            else
                g.fillRect(p, 0, 1, h + 1);
        }
    };

    const auto rowLines = [&](bool vertical)
    {
        int p = 0;

        for (int i = 0; i < model.getNumRows(); ++i)
        {
            p += model.getRowSize(model.getRowId(i));
            if (vertical)
                g.fillRect(p, 0, 1, h + 1);
            else
                g.fillRect(0, p, w + 1, 1);
        }
    };

    // The lines lie on the background, which no cell covers there: the column lines, the longer ones, are
    // filled in the colour the translucent line gives on it, which spares blending every pixel. The row
    // lines still blend, so that where the two cross the pixel is what two blended lines make.
    g.setColour(background.isOpaque() ? blendedOnto(background, lines) : lines);
    columnLines(transposed);
    g.setColour(lines);
    rowLines(transposed);

    // A frame tick repaints a few small areas of a grid of thousands of cells: columns outside the clip are
    // passed over without visiting their cells.
    const auto clip = g.getClipBounds();
    const auto clipStart = transposed ? clip.getY() : clip.getX();
    const auto clipEnd = transposed ? clip.getBottom() : clip.getRight();

    for (auto& column : columns)
    {
        if (column->position + column->extent + 1 <= clipStart || column->position - 1 >= clipEnd)
            continue;

        for (auto& [rowId, cell] : column->cells)
            if (g.clipRegionIntersects(cell->bounds.expanded(1)))
                paintCell(g, *cell, *column);
    }
}

void Contents::fillBackground(juce::Graphics& g)
{
    const juce::Rectangle<int> all(0, 0, contentWidth + 1, contentHeight + 1);

    if (impl.roundedCells)
    {
        g.fillRect(all);
        return;
    }

    // The background lies under the grid lines and the cells that leave it showing; the tiles of pattern
    // cells cover it opaquely, and a full paint would otherwise fill most of the grid twice.
    const auto clip = g.getClipBounds().getIntersection(all);
    int end = 0;

    for (auto& column : columns)
    {
        const auto strip = transposed
                               ? juce::Rectangle<int>(0, column->position, all.getWidth(), column->extent)
                               : juce::Rectangle<int>(column->position, 0, column->extent, all.getHeight());
        end = std::max(end, column->position + column->extent);

        if (!strip.intersects(clip))
            continue;

        juce::RectangleList<int> uncovered(strip.getIntersection(clip));

        for (auto& [rowId, cell] : column->cells)
            if (coversTile(*cell, *column))
                uncovered.subtract(tileOf(*cell));

        for (auto& rectangle : uncovered)
            g.fillRect(rectangle);
    }

    const auto rest = transposed ? all.withTrimmedTop(end) : all.withTrimmedLeft(end);
    g.fillRect(rest.getIntersection(clip));
}

juce::Rectangle<int> Contents::tileOf(const Cell& cell)
{
    return {cell.bounds.getX() + 1, cell.bounds.getY() + 1, cell.bounds.getWidth() - 1,
            cell.bounds.getHeight() - 1};
}

bool Contents::coversTile(const Cell& cell, const SequencerColumn& column) const
{
    if (impl.roundedCells || !cell.present || cell.type != PlaylistCell::pattern || cell.thumbnail == nullptr)
        return false;

    auto* pattern = cell.thumbnail->getPattern();
    return pattern != nullptr && (column.enabled ? pattern->colour()->getColour() : disabledTile).isOpaque();
}

void Contents::paintCell(juce::Graphics& g, Cell& cell, const SequencerColumn& column)
{
    const auto r = tileOf(cell);
    const auto isPattern = cell.present && cell.type == PlaylistCell::pattern;

    if (!isPattern)
    {
        if (cell.selected)
        {
            g.setColour(Theme::getInstance()->getColour(12));
            g.fillRect(r);
        }

        if (cell.present)
        {
            int icon = -1;

            if (cell.type == PlaylistCell::continuePlaying)
                icon = column.enabled ? IconSet::continuePlaying : IconSet::continueDisabled;
            else if (cell.type == PlaylistCell::restart)
                icon = column.enabled ? IconSet::restart : IconSet::restartDisabled;
            else if (cell.type == PlaylistCell::stop)
                icon = column.enabled ? IconSet::stop : IconSet::stopDisabled;

            if (icon >= 0)
                icons.draw(g, icon, (indicatorArea + r.getPosition()).toFloat());
        }
    }
    else if (cell.thumbnail != nullptr && cell.thumbnail->getPattern() != nullptr)
    {
        paintPatternCell(g, cell, column, r);
    }

    const auto id = cell.getId();

    if (mappingHelper != nullptr && mappingHelper->isMappingMode())
    {
        static const std::vector<controller::Mapping*> none;
        const auto* bound = mappingHelper->getMappings(id);
        mappings.paintOverlay(g, cell.bounds, mappingHelper->getTarget() == std::optional<CellId>(id),
                              bound != nullptr ? *bound : none);
    }

    if (!mappings.isMappingMode() && focus.get() == std::optional<CellId>(id) && !isPattern && hasGridFocus())
    {
        juce::Graphics::ScopedSaveState state(g);
        const juce::Rectangle<int> ring(r.getX() - 1, r.getY() - 1, std::max(0, r.getWidth() + 2),
                                        std::max(0, r.getHeight() + 2));
        g.reduceClipRegion(ring);
        g.setColour(focusBand);
        g.drawRect(ring, 1);
    }
}

Contents::TileLook Contents::lookOf(const Cell& cell, const SequencerColumn& column) const
{
    auto* pattern = cell.thumbnail->getPattern();
    TileLook look;
    look.tile = column.enabled ? pattern->colour()->getColour() : disabledTile;

    if (focus.get() == std::optional<CellId>(cell.getId()))
    {
        look.band = focusBand;
        look.text = lightText;
    }
    else if (cell.selected && look.tile.getBrightness() >= 0.4f)
    {
        look.band = darkBand;
        look.text = lightText;
    }
    else if (cell.selected)
    {
        look.band = lightText;
        look.text = darkText;
    }
    else
    {
        look.band = Theme::shadeForContrast(look.tile, 0.08f);
        look.text = Theme::contrastingTextColour(look.tile);
    }

    if (pattern->getIndex() == column.current)
        look.indicator = TileLook::playing;
    else if (pattern->getIndex() == column.next)
        look.indicator = TileLook::queued;
    else if (column.conduct == 1)
        look.indicator = TileLook::conducting;
    else
        look.indicator = TileLook::idle;

    return look;
}

void Contents::paintPatternCell(juce::Graphics& g, Cell& cell, const SequencerColumn& column,
                                juce::Rectangle<int> r)
{
    const auto look = lookOf(cell, column);

    // The queued indicator pulses on every frame, and a tile that lets what lies under it show through
    // cannot be copied as a picture; every other tile changes only when something it shows does.
    if (impl.roundedCells || look.indicator == TileLook::queued || !look.tile.isOpaque() ||
        !look.band.isOpaque() || !SpriteCache::canBlit(g))
    {
        drawPatternTile(g, cell, column, r, look);
        return;
    }

    auto* pattern = cell.thumbnail->getPattern();
    Cell::Picture shown;
    shown.tile = look.tile.getARGB();
    shown.band = look.band.getARGB();
    shown.text = look.text.getARGB();
    shown.width = r.getWidth();
    shown.height = r.getHeight();
    shown.row = cell.row;
    shown.indicator = look.indicator;
    shown.rowNumbers = impl.showRowNumbers != 0;
    shown.name = pattern->name()->getValue();
    shown.thumbnail = cell.thumbnail;
    shown.revision = cell.thumbnail->getRevision();

    // The picture is kept in the pixel format of what it is painted onto, so that it is copied there whole.
    const auto format = opaqueimage::formatFor(g);

    if (!cell.pictureImage.isValid() || cell.pictureImage.getFormat() != format || !(cell.picture == shown))
    {
        cell.pictureImage = juce::Image(format, r.getWidth(), r.getHeight(), true);
        juce::Graphics target(cell.pictureImage);
        drawPatternTile(target, cell, column, r.withZeroOrigin(), look);
        cell.picture = std::move(shown);
    }

    opaqueimage::draw(g, cell.pictureImage, r.getPosition());
}

void Contents::drawPatternTile(juce::Graphics& g, Cell& cell, const SequencerColumn& column,
                               juce::Rectangle<int> r, const TileLook& look)
{
    auto* pattern = cell.thumbnail->getPattern();
    const auto cellColour = look.tile;
    const auto W = r.getWidth(), H = r.getHeight();
    const auto font = cellFont();
    const auto rounded = impl.roundedCells;

    {
        juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(r.getPosition());
        g.reduceClipRegion(0, 0, W, H);
        g.setFont(font);
        g.setColour(cellColour);

        if (rounded)
        {
            g.fillRoundedRectangle(0.0f, 0.0f, (float)W, (float)H, 4.0f);
            juce::Path clip;
            clip.addRoundedRectangle(0.5f, 0.5f, (float)std::max(0, W - 1), (float)std::max(0, H - 1), 3.5f);
            g.reduceClipRegion(clip);
        }

        const auto band = look.band, text = look.text;
        const auto rowText = juce::String(cell.row);
        const auto right = impl.showRowNumbers != 0 ? W - font.getStringWidth(rowText) - 4 : W - 17;

        if (!rounded)
        {
            // An opaque title band on whole pixels replaces the tile's top rows: the tile is filled only
            // below it.
            const auto top =
                cellColour.isOpaque() && band.isOpaque() && SpriteCache::canBlit(g) ? titleBand : 0;
            g.setColour(cellColour);
            g.fillRect(0, top, W, H - top);
        }

        g.setColour(band);
        g.fillRect(0, 0, W, titleBand);

        if (right - 24 > 9)
        {
            drawText(g, texts, cell.nameLayout, pattern->name()->getValue(),
                     juce::Rectangle<int>(19, 1, right - 24, 16).toFloat(), juce::Justification::centredLeft,
                     true, text);
        }

        const auto box = indicatorArea.toFloat();

        if (look.indicator == TileLook::playing)
        {
            g.setColour(darkBand);
            g.fillRoundedRectangle(2.0f, 2.0f, 15.0f, 15.0f, 2.0f);
            icons.draw(g, IconSet::play, box, playingGreen);
        }
        else if (look.indicator == TileLook::queued)
        {
            g.setColour(darkBand);
            g.fillRoundedRectangle(2.0f, 2.0f, 15.0f, 15.0f, 2.0f);
            icons.draw(g, IconSet::play, box, pulse(clock()), IconSet::Tint::passing);
        }
        else if (look.indicator == TileLook::conducting)
        {
            icons.draw(g, IconSet::play, box, text);
        }
        else
        {
            const auto dot = text.withAlpha(0.4f);
            const juce::Rectangle<float> area(6.0f, 6.0f, 7.0f, 7.0f);
            sprites.draw(
                g, {idleDot, dot.getARGB(), area, {}}, [area] { return area; },
                [dot, area](juce::Graphics& target)
                {
                    target.setColour(dot);
                    target.fillEllipse(area);
                });
        }

        if (W > 40)
        {
            if (impl.showRowNumbers != 0)
            {
                if (W - right - 2 > 0)
                {
                    drawText(g, texts, cell.rowLayout, rowText,
                             juce::Rectangle<int>(right, 0, W - right - 2, titleBand).toFloat(),
                             juce::Justification::centredLeft, false, text);
                }
            }
            else
            {
                icons.draw(g, IconSet::link, juce::Rectangle<int>(right, 4, 11, 11).toFloat(), text);
            }
        }

        if (H - 21 >= 4 && W - 2 >= 10)
        {
            const juce::Rectangle<float> area(1.0f, 19.0f, (float)(W - 2), (float)(H - 21));
            g.reduceClipRegion(area.getSmallestIntegerContainer());
            g.setColour(Theme::contrastingTextColour(cellColour));
            cell.thumbnail->draw(g, area);
        }
    }

    if (rounded)
    {
        g.setColour(cellColour.darker(0.6f));
        g.drawRoundedRectangle((float)r.getX() + 0.5f, (float)r.getY() + 0.5f, (float)std::max(0, W - 1),
                               (float)std::max(0, H - 1), 3.5f, 1.0f);
    }
    else
    {
        g.setColour(darkBand);

        // drawRect fills its edges as an antialiased shape; at scale 1 they are whole pixels, filled
        // directly.
        if (SpriteCache::canBlit(g))
        {
            g.fillRect(r.getX(), r.getY(), r.getWidth(), 1);
            g.fillRect(r.getX(), r.getBottom() - 1, r.getWidth(), 1);
            g.fillRect(r.getX(), r.getY() + 1, 1, r.getHeight() - 2);
            g.fillRect(r.getRight() - 1, r.getY() + 1, 1, r.getHeight() - 2);
        }
        else
        {
            g.drawRect(r, 1);
        }
    }
}

} // namespace pattern
