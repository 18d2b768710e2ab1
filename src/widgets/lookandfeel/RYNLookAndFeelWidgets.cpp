// The second half of the look-and-feel: menus, tooltips, scroll bars, trees,
// table headers, title bars, alerts, call-out boxes and the file browser.

#include "foundation/resources/SvgResourceHolder.h"
#include "widgets/gfx/GroupActions.h"
#include "widgets/lookandfeel/MarkupText.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace
{
// Both directions are joined into one mask so that tableHeaderTextX and drawTableHeaderColumn
// agree on which columns get an arrow strip.
constexpr int sortedColumnFlags =
    juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards;
// The limit is exclusive: a file row 450 px wide shows the name alone, one of 451 px shows size
// and time too.
constexpr int fileRowDetailsWidth = 450;
} // namespace

int popupSeparatorLineY(juce::Rectangle<int> area)
{
    return area.getY() + area.getHeight() / 2;
}

juce::Rectangle<int> popupItemIconArea(juce::Rectangle<int> area)
{
    // For a 200 x 28 item at the origin, r becomes 198 x 26 at (1, 1), the icon column is 26 * 5 /
    // 4 = 32 px wide, and the result is 20 x 14 at (7, 7). In a very narrow item the column
    // shrinks to the width there is.
    auto r = area.reduced(1);
    const int iconWidth = juce::jmin(r.getWidth(), r.getHeight() * 5 / 4);
    return r.removeFromLeft(iconWidth).reduced(6);
}

int tableHeaderTextX(int width, int columnFlags)
{
    // The cap keeps the strip inside the column: a sorted column 10 px wide gives 10, which leaves
    // no room for the name.
    return juce::jmin((columnFlags & sortedColumnFlags) != 0 ? 18 : 6, width);
}

bool fileRowShowsDetails(int width, bool isDirectory)
{
    return !isDirectory && width > fileRowDetailsWidth;
}

void RYNLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
    g.setColour(juce::Colour(0xff101010));
    g.drawRect(0.0f, 0.0f, (float)width, (float)height, 1.0f);
}

// Works from the left and right edges inwards: each part drawn (icon or tick, submenu arrow) is
// cut off r, and what remains holds the text and the shortcut. The background must be filled
// first, since everything else is painted over it.
void RYNLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                       bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                       const juce::String& text, const juce::String& shortcutKeyText,
                                       const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        // A separator with no height draws nothing, because the 1 px line would otherwise fall
        // outside its area.
        if (area.getHeight() > 0)
        {
            g.setColour(findColour(juce::PopupMenu::backgroundColourId).darker(0.25f));
            g.fillRect(area.getX(), popupSeparatorLineY(area), area.getWidth(), 1);
        }
        return;
    }

    auto colour = textColourToUse != nullptr ? *textColourToUse : findColour(juce::PopupMenu::textColourId);
    auto r = area.reduced(1);

    if (isHighlighted)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        // The highlight colour replaces even a colour supplied by the caller, so the text stays
        // matched to the highlighted background.
        colour = findColour(juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour(colour);

    // This has to follow setColour, which would reset the opacity. It dims the tick, the arrow and
    // both texts; the icon is drawn with its own opacity of 1.0 and is not dimmed here.
    if (!isActive)
        g.setOpacity(0.4f);

    auto font = getPopupMenuFont();
    // Caps the font so that it fits low rows: a row 13 px high allows a font height of at most 10.
    const auto maxFontHeight = (float)area.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight(maxFontHeight);

    g.setFont(font);

    const auto iconArea = popupItemIconArea(area).toFloat();
    // The icon column is removed even when there is neither icon nor tick, so that the texts of
    // all items line up. The width formula repeats the one in popupItemIconArea, and the two must
    // change together.
    r.removeFromLeft(juce::jmin(r.getWidth(), r.getHeight() * 5 / 4));

    // An icon takes precedence: a ticked item that also has an icon shows no tick.
    if (icon != nullptr)
    {
        icon->drawWithin(g, iconArea,
                         juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                         1.0f);
    }
    else if (isTicked)
    {
        // The height passed here does not set the final size, because the path is then scaled to
        // the icon area less 2 px, keeping its proportions.
        const auto tick = getTickShape(1.0f);
        g.fillPath(tick, tick.getTransformToScaleToFit(iconArea.reduced(2.0f), true));
    }

    if (hasSubMenu)
    {
        // With an ascent of 20, arrowH and arrowW are 12, the arrow runs from 14 px to 6.8 px
        // before the right edge, and r loses 12 px. With the 3 px gap removed below, the text ends
        // 1 px before the arrow.
        const auto arrowH = 0.6f * font.getAscent();
        const int arrowW = juce::jmin(r.getWidth(), (int)arrowH);
        const auto x = (float)(r.getRight() - arrowW - 2);
        const auto cy = (float)r.getY() + (float)r.getHeight() / 2.0f;
        r.removeFromRight(arrowW);

        juce::Path arrow;
        arrow.addTriangle(x, cy - arrowH / 2.0f, x, cy + arrowH / 2.0f, x + 0.6f * arrowH, cy);
        g.fillPath(arrow);
    }

    r.removeFromRight(3);
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut is drawn in the same rectangle as the item text, at its right end, with a
        // smaller and slightly narrower copy of the font, so it follows any height cap applied
        // above.
        auto shortcutFont = font;
        shortcutFont.setHeight(font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale(0.95f);
        g.setFont(shortcutFont);
        g.drawText(shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void RYNLookAndFeel::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                const juce::String& name)
{
    // The name starts 12 px from the left and stops 4 px before the right edge.
    g.setFont(boldFont(-1));
    g.setColour(findColour(juce::PopupMenu::headerTextColourId));
    g.drawFittedText(name.toUpperCase(), area.getX() + 12, area.getY(), area.getWidth() - 16,
                     area.getHeight(), juce::Justification::left, 1);
}

juce::Font RYNLookAndFeel::getPopupMenuFont()
{
    return regularFont(2);
}

void RYNLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardHeight,
                                               int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 10;
        return;
    }

    // The extra width of twice the height pays for the icon column, the margins and a submenu
    // arrow. A text 100 px wide at height 28 gives 156, of which drawPopupMenuItem leaves 119 px
    // for the text when there is no submenu.
    idealHeight = juce::jmax(standardHeight, 28);
    idealWidth = getPopupMenuFont().getStringWidth(text) + idealHeight * 2;
}

juce::Rectangle<int> RYNLookAndFeel::getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                                      juce::Rectangle<int> parentArea)
{
    // The text is laid out by the same function as in drawTooltip, so the measured size matches
    // what is painted. Only the size is used here, so the colour is irrelevant.
    juce::TextLayout layout;
    layoutMarkupText(layout, tipText, juce::Colours::black);

    // The 8 px are a 4 px margin on each side; drawTooltip starts its text at (4, 4) to match.
    const auto w = (int)(layout.getWidth() + 8.0f);
    const auto h = (int)(layout.getHeight() + 8.0f);
    // The tip opens towards the middle of the parent area. In a parent 1000 px wide starting at 0,
    // a tip 100 px wide goes to x = 688 for a pointer at 800 and to x = 224 for a pointer at 200.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - w - 12 : screenPos.x + 24;
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - h - 6 : screenPos.y + 6;

    // Moves the tip back inside the parent, and shrinks it if it is larger than the parent.
    return juce::Rectangle<int>(x, y, w, h).constrainedWithin(parentArea);
}

void RYNLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll(findColour(juce::TooltipWindow::backgroundColourId));
    g.setColour(findColour(juce::TooltipWindow::outlineColourId));
    g.drawRect(0, 0, width, height, 1);

    juce::TextLayout layout;
    layoutMarkupText(layout, text, findColour(juce::TooltipWindow::textColourId));
    layout.draw(g, juce::Rectangle<float>(4.0f, 4.0f, (float)width, (float)height));
}

bool RYNLookAndFeel::areScrollbarButtonsVisible()
{
    return false;
}

void RYNLookAndFeel::drawScrollbarButton(juce::Graphics&, juce::ScrollBar&, int, int, int, bool, bool, bool)
{
}

void RYNLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width,
                                   int height, bool isVertical, int thumbStart, int thumbSize,
                                   bool isMouseOver, bool isMouseDown)
{
    // The true argument lets a parent component supply the colour when the bar has none of its
    // own.
    g.setColour(bar.findColour(juce::ScrollBar::backgroundColourId, true));

    if (isVertical)
        g.fillRect(x, y + 1, width, juce::jmax(0, height - 2));
    else
        g.fillRect(x + 1, y, juce::jmax(0, width - 2), height);

    // A thumb size of zero or less leaves the bare track.
    if (thumbSize <= 0)
        return;

    juce::Rectangle<float> thumb;

    if (isVertical)
    {
        // The indent is a quarter of the bar's thickness, applied on all four sides. In a 12 px
        // bar it is 3, so a thumb at 40 with size 60 is drawn from 43 to 97 and is 6 px wide.
        const auto indent = (float)width * 0.25f;
        thumb = {(float)x + indent, (float)thumbStart + indent, (float)width - 2.0f * indent,
                 (float)thumbSize - 2.0f * indent};
    }
    else
    {
        const auto indent = (float)height * 0.25f;
        thumb = {(float)thumbStart + indent, (float)y + indent, (float)thumbSize - 2.0f * indent,
                 (float)height - 2.0f * indent};
    }

    auto colour = bar.findColour(juce::ScrollBar::thumbColourId, true);

    // Hover and press look the same. The doubled alpha is limited to fully opaque, so the change
    // shows only if the thumb colour is translucent.
    if (isMouseOver || isMouseDown)
        colour = colour.withMultipliedAlpha(2.0f);

    g.setColour(colour);
    // Half the thumb's thickness as corner radius gives it round ends.
    g.fillRoundedRectangle(thumb, (isVertical ? thumb.getWidth() : thumb.getHeight()) * 0.5f);
}

int RYNLookAndFeel::getDefaultScrollbarWidth()
{
    return 12;
}

void RYNLookAndFeel::drawTreeviewPlusMinusBox(juce::Graphics& g, const juce::Rectangle<float>& area,
                                              juce::Colour, bool isOpen, bool)
{
    // The triangle has a fixed size of 7 px whatever the area, centred vertically and 1 px right
    // of the centre. In a 12 x 12 area it starts at (3.5, 2.5). It points down when open and right
    // when closed.
    const auto left = area.getX() + area.getWidth() * 0.5f + 1.0f - 3.5f;
    const auto top = area.getY() + area.getHeight() * 0.5f - 3.5f;

    juce::Path triangle;

    if (isOpen)
        triangle.addTriangle(left, top, left + 7.0f, top, left + 3.5f, top + 7.0f);
    else
        triangle.addTriangle(left, top, left + 7.0f, top + 3.5f, left, top + 7.0f);

    g.setColour(getStyleColour(9));
    g.fillPath(triangle);
}

bool RYNLookAndFeel::areLinesDrawnForTreeView(juce::TreeView&)
{
    return false;
}

int RYNLookAndFeel::getTreeViewIndentSize(juce::TreeView&)
{
    return 12;
}

void RYNLookAndFeel::drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header)
{
    // Darker than the column faces, so the part of the header with no column over it stands apart.
    g.setColour(getStyleColour(1).darker(0.2f));
    g.fillRect(header.getLocalBounds());
}

void RYNLookAndFeel::drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent&,
                                           const juce::String& name, int, int width, int height,
                                           bool isMouseOver, bool isMouseDown, int columnFlags)
{
    const auto face = getStyleColour(1);
    // The pressed state is tested first, so it wins over hover when both are set.
    g.setColour(isMouseDown ? face.brighter(0.08f) : isMouseOver ? face.brighter(0.04f) : face);
    g.fillRect(0, 0, width, height);

    g.setColour(juce::Colour(0xff101010));
    // Half-pixel coordinates make each 1 px line fill exactly one pixel row or column instead of
    // blurring over two. There is no line on the left, where the right line of the previous column
    // serves as the divider.
    g.drawLine(0.0f, 0.5f, (float)width, 0.5f);
    g.drawLine(0.0f, (float)height - 0.5f, (float)width, (float)height - 0.5f);
    g.drawLine((float)width - 0.5f, 0.0f, (float)width - 0.5f, (float)height);

    g.setColour(getStyleColour(5));
    juce::Rectangle<int> area(width, height);
    // Cuts the arrow strip or plain margin off the left, so area then holds only the space for the
    // name.
    const auto strip = area.removeFromLeft(tableHeaderTextX(width, columnFlags));

    if ((columnFlags & sortedColumnFlags) != 0)
    {
        const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
        juce::Path arrow;
        // The y axis points down, so the negative tip of a forwards sort points up. A strip of 18
        // x 24 leaves 8 x 14 after the 5 px inset, and the arrow is scaled to 8 x 6.4.
        arrow.addTriangle(0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);
        g.fillPath(arrow, arrow.getTransformToScaleToFit(strip.reduced(5).toFloat(), true));
    }

    g.setFont(regularFont());
    g.drawText(name, area, juce::Justification::centredLeft, false);
}

void RYNLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                                bool drawTitleTextOnLeft)
{
    if (w * h == 0)
        return;

    const bool active = window.isActiveWindow();
    const auto background = window.getBackgroundColour();

    g.setGradientFill(juce::ColourGradient::vertical(
        background, 0.0f, background.contrasting(active ? 0.15f : 0.05f), (float)h));
    g.fillAll();

    juce::Font font((float)h * 0.65f, juce::Font::bold);
    g.setFont(font);

    int textW = font.getStringWidth(window.getName());
    int iconW = 0;
    int iconH = 0;

    if (icon != nullptr)
    {
        iconH = (int)font.getHeight();
        // The width follows the image's proportions plus a 4 px gap: an icon 32 x 32 in a 30 px
        // bar is 19 high and takes 23 px. The lower limit of 1 prevents a division by zero for an
        // image without height.
        iconW = icon->getWidth() * iconH / juce::jmax(1, icon->getHeight()) + 4;
    }

    // From here textW covers icon and title together, so they are centred and limited as one
    // block.
    textW = juce::jmin(titleSpaceW, textW + iconW);
    int textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax(titleSpaceX, (w - textW) / 2);

    // Centring uses the whole bar, so the block can run past the title space and is pushed back.
    // With w 400, space from 10 to 310 and a block of 260, textX goes from 70 to 50. As textW
    // never exceeds the space, the shift cannot pass its left edge.
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    if (icon != nullptr)
    {
        // Images are drawn with the current opacity, so it is set here; the text colour chosen
        // below replaces it.
        g.setOpacity(active ? 1.0f : 0.6f);
        g.drawImageWithin(*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred,
                          false);
        textX += iconW;
        textW -= iconW;
    }

    // The colour is looked up only if the window or this look-and-feel has it set; otherwise the
    // title contrasts with the background, less so in an inactive window.
    if (window.isColourSpecified(juce::DocumentWindow::textColourId) ||
        isColourSpecified(juce::DocumentWindow::textColourId))
        g.setColour(window.findColour(juce::DocumentWindow::textColourId));
    else
        g.setColour(background.contrasting(active ? 0.7f : 0.4f));

    g.drawText(window.getName(), textX, 0, textW, h, juce::Justification::centredLeft, true);
}

void RYNLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert,
                                  const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    g.fillAll(alert.findColour(juce::AlertWindow::backgroundColourId));

    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    textLayout.draw(g, textArea.toFloat());

    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    g.drawRect(0, 0, alert.getWidth(), alert.getHeight(), 1);
}

int RYNLookAndFeel::getAlertWindowButtonHeight()
{
    return 24;
}

juce::Font RYNLookAndFeel::getAlertWindowTitleFont()
{
    return boldFont(2);
}

juce::Font RYNLookAndFeel::getAlertWindowMessageFont()
{
    return regularFont(0);
}

juce::Font RYNLookAndFeel::getAlertWindowFont()
{
    return regularFont(0);
}

void RYNLookAndFeel::drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g,
                                              const juce::Path& path, juce::Image& cachedImage)
{
    // The blurred shadow is costly, so it is rendered once into the caller's image and reused on
    // later paints. If the path or box size changes, the caller must pass a null image again or
    // the old shadow stays.
    if (cachedImage.isNull())
    {
        cachedImage = juce::Image(juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics shadowGraphics(cachedImage);
        juce::DropShadow(juce::Colours::black.withAlpha(0.7f), 8, {0, 2}).drawForPath(shadowGraphics, path);
    }

    // An opaque colour is needed before drawImageAt, since the image would otherwise take on the
    // opacity of whatever was set before.
    g.setColour(juce::Colours::black);
    g.drawImageAt(cachedImage, 0, 0);

    g.setColour(juce::Colour::greyLevel(0.23f).withAlpha(0.9f));
    g.fillPath(path);
}

// Left empty so that resizer bars are invisible; only the drawing is suppressed.
void RYNLookAndFeel::drawStretchableLayoutResizerBar(juce::Graphics&, int, int, bool, bool, bool) {}

const juce::Drawable* RYNLookAndFeel::getDefaultFolderImage()
{
    // Returns null when there is no holder or when loading throws a standard exception, so that
    // nothing escapes into painting code. Callers must accept null, as drawFileBrowserRow does by
    // leaving the icon out.
    auto* holder = SvgResourceHolder::getInstance();

    try
    {
        return holder != nullptr ? holder->getResource("framework/folder.svg") : nullptr;
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

const juce::Drawable* RYNLookAndFeel::getDefaultDocumentFileImage()
{
    // With null here, a file row without an icon of its own shows just an empty icon column.
    return nullptr;
}

juce::AttributedString RYNLookAndFeel::createFileChooserHeaderText(const juce::String& title,
                                                                   const juce::String& instructions)
{
    const auto colour = findColour(juce::FileChooserDialogBox::titleTextColourId);

    juce::AttributedString text;
    text.setJustification(juce::Justification::centred);
    text.append(title + "\n\n", boldFont(2), colour);
    text.append(instructions, regularFont(1), colour);
    return text;
}

void RYNLookAndFeel::drawFileBrowserRow(juce::Graphics& g, int width, int height, const juce::File&,
                                        const juce::String& filename, juce::Image* icon,
                                        const juce::String& sizeText, const juce::String& timeText,
                                        bool isDirectory, bool isSelected, int,
                                        juce::DirectoryContentsDisplayComponent& list)
{
    if (isSelected)
    {
        const auto id = juce::DirectoryContentsDisplayComponent::highlightColourId;
        // The list interface is not itself a component type, hence the cast. A colour set on the
        // list component is honoured first; a list that is no component uses this look-and-feel's
        // colour.
        auto* listComponent = dynamic_cast<juce::Component*>(&list);
        g.fillAll(listComponent != nullptr ? listComponent->findColour(id) : findColour(id));
    }

    // The icon column spans x 4 to 28, and the names below start at 32 to leave a 4 px gap.
    const juce::Rectangle<int> iconArea(4, 4, 24, height - 8);
    const auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;

    if (icon != nullptr && icon->isValid())
    {
        g.drawImageWithin(*icon, iconArea.getX(), iconArea.getY(), iconArea.getWidth(), iconArea.getHeight(),
                          placement, false);
    }
    else if (auto* image = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
    {
        // The default image is shared and const, so the row recolours a private copy; filling the
        // original would change it for every other user.
        auto copy = image->createCopy();
        gfx::FillGroupAction fill(getStyleColour(isDirectory ? 15 : 9));
        gfx::applyToGroup(copy.get(), "icon", fill);
        copy->drawWithin(g, iconArea.toFloat(), placement, 1.0f);
    }

    g.setColour(getStyleColour(5));
    g.setFont(regularFont());

    if (!fileRowShowsDetails(width, isDirectory))
    {
        g.drawFittedText(filename, 32, 0, width - 32, height, juce::Justification::centredLeft, 1);
        return;
    }

    // At a width of 500 the name runs from 32 to 350, the size from 350 to 392 and the time from
    // 400 to 492, with 8 px kept free after each of the last two.
    const int sizeX = juce::roundToInt((float)width * 0.7f);
    const int dateX = juce::roundToInt((float)width * 0.8f);
    g.drawFittedText(filename, 32, 0, sizeX - 32, height, juce::Justification::centredLeft, 1);

    g.setColour(juce::Colour(0xffb0b0b0));
    g.setFont(regularFont(-1));
    g.drawFittedText(sizeText, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
    g.drawFittedText(timeText, dateX, 0, width - dateX - 8, height, juce::Justification::centredRight, 1);
}

juce::Button* RYNLookAndFeel::createFileBrowserGoUpButton()
{
    // The button is allocated here and handed over as a raw pointer, so the caller must take
    // ownership.
    auto* button = new juce::DrawableButton("up", juce::DrawableButton::ImageOnButtonBackground);

    juce::Path arrow;
    // The line runs from bottom to top, so the arrow points up; shaft and head together fill a 100
    // x 100 box that the button scales to its size.
    arrow.addArrow({50.0f, 100.0f, 50.0f, 0.0f}, 40.0f, 100.0f, 50.0f);

    juce::DrawablePath image;
    image.setPath(arrow);
    image.setFill(juce::Colours::white);
    // The button makes its own copy of the drawable, which is why a local one is enough.
    button->setImages(&image);
    return button;
}

// Stacks the path row, the list and the file name row from top to bottom. Each part may be null
// and is then skipped, while the others keep their places.
void RYNLookAndFeel::layoutFileBrowserComponent(juce::FileBrowserComponent& browser,
                                                juce::DirectoryContentsDisplayComponent* list,
                                                juce::FilePreviewComponent*, juce::ComboBox* pathBox,
                                                juce::TextEditor* filenameBox, juce::Button* upButton)
{
    const int w = browser.getWidth();
    const int h = browser.getHeight();

    if (pathBox != nullptr)
    {
        pathBox->setEditableText(false);
        // In a browser 400 px wide the box ends at 364 and the up button covers 370 to 392,
        // leaving the same 8 px margin on the right as on the left.
        pathBox->setBounds(8, 4, w - 44, 22);
    }

    if (upButton != nullptr)
        upButton->setBounds(w - 30, 4, 22, 22);

    // Where the list would start; it places the file name box if there is no list to measure.
    int listBottom = 30;

    // The cast gives null both for a missing list and for one that is not a component.
    if (auto* listComponent = dynamic_cast<juce::Component*>(list))
    {
        // With a height of 300 the list ends at 270 and the file name box covers 274 to 296, so
        // the 60 px pay for both rows and their gaps.
        listComponent->setBounds(8, 30, w - 16, h - 60);
        listBottom = listComponent->getBottom();
    }

    if (filenameBox != nullptr)
    {
        filenameBox->setBounds(58, listBottom + 4, w - 66, 22);
        // Setting the editor's font alone would affect only text added later, so the font is
        // applied to the existing text as well.
        filenameBox->applyFontToAllText(regularFont());
    }

    // The file name label is not passed in, so it is found by type: the first direct child that is
    // a label is restyled and the search stops. Its position and width are kept, and the text is
    // set without notifying listeners.
    for (auto* child : browser.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*>(child))
        {
            label->setFont(regularFont());
            label->setSize(label->getWidth(), 22);
            label->setText("File:", juce::dontSendNotification);
            break;
        }
    }
}
