#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The program's look-and-feel: one dark style for every standard JUCE widget.
    Its colour table holds the values the standard widgets read (popup menus,
    lists, buttons, labels, text editors, caret, code editor, scroll bars,
    alert windows, combo boxes, trees, tooltips, file lists), taken from the
    style palette of getStyleColour, and it redraws the standard widgets in
    that style with the fonts of FontHolder.

    A text editor whose component properties hold "has-no-highlight" = true is
    drawn flat: no rounded background and no outline. Widgets draw keyboard
    focus only when it arrived by the Tab key.

    One instance per process, created on first use of getInstance() under a
    global mutex (a request made while it is being built gets null, never a
    second instance); deleted at shutdown. Message thread, apart from the
    guarded creation.
*/
class RYNLookAndFeel : public juce::LookAndFeel_V2, public juce::DeletedAtShutdown
{
public:
    /** The component property that asks for a flat text editor. */
    static constexpr const char* noHighlightProperty = "has-no-highlight";

    /** The process-wide instance, created on first call. */
    static RYNLookAndFeel* getInstance();

    /** Makes the process-wide instance JUCE's default look-and-feel, unless it
        already is. The processor core calls it once per construction; message
        thread.
    */
    static void makeDefault();

    RYNLookAndFeel();
    ~RYNLookAndFeel() override;

    juce::Path getTickShape(float height) override;

    // Scroll bars: no arrow buttons, a rounded thumb inside a 12 px bar.
    bool areScrollbarButtonsVisible() override;
    void drawScrollbarButton(juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                             bool isScrollbarVertical, bool isHighlighted, bool isDown) override;
    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                       bool isVertical, int thumbStart, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
    int getDefaultScrollbarWidth() override;

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool isMouseOver, bool isButtonDown) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    int getTextButtonWidthToFitText(juce::TextButton&, int buttonHeight) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;
    void drawTickBox(juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                     bool isEnabled, bool isMouseOver, bool isButtonDown) override;

    void fillTextEditorBackground(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    juce::CaretComponent* createCaretComponent(juce::Component* keyFocusOwner) override;

    const juce::Drawable* getDefaultFolderImage() override;
    const juce::Drawable* getDefaultDocumentFileImage() override;
    juce::AttributedString createFileChooserHeaderText(const juce::String& title,
                                                       const juce::String& instructions) override;
    void drawFileBrowserRow(juce::Graphics&, int width, int height, const juce::File& file,
                            const juce::String& filename, juce::Image* icon, const juce::String& sizeText,
                            const juce::String& timeText, bool isDirectory, bool isSelected, int index,
                            juce::DirectoryContentsDisplayComponent&) override;
    juce::Button* createFileBrowserGoUpButton() override;
    void layoutFileBrowserComponent(juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                    juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                    juce::TextEditor* filenameBox, juce::Button* goUpButton) override;

    void drawTreeviewPlusMinusBox(juce::Graphics&, const juce::Rectangle<float>& area,
                                  juce::Colour background, bool isOpen, bool isMouseOver) override;
    bool areLinesDrawnForTreeView(juce::TreeView&) override;
    int getTreeViewIndentSize(juce::TreeView&) override;

    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader(juce::Graphics&, const juce::Rectangle<int>& area,
                                    const juce::String& name) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardHeight,
                                   int& idealWidth, int& idealHeight) override;

    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;

    void drawDocumentWindowTitleBar(juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                    int titleSpaceW, const juce::Image* icon,
                                    bool drawTitleTextOnLeft) override;

    juce::Rectangle<int> getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;

    void drawTableHeaderBackground(juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn(juce::Graphics&, juce::TableHeaderComponent&, const juce::String& name,
                               int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                               int columnFlags) override;

    void drawCallOutBoxBackground(juce::CallOutBox&, juce::Graphics&, const juce::Path&,
                                  juce::Image& cachedImage) override;

    void drawStretchableLayoutResizerBar(juce::Graphics&, int w, int h, bool isVerticalBar, bool isMouseOver,
                                         bool isMouseDragging) override;

    JUCE_DECLARE_NON_COPYABLE(RYNLookAndFeel)
};

/** The regular and bold UI fonts at the standard height (15) or at fontSizeForStep (step). */
juce::Font regularFont();
juce::Font regularFont(int step);
juce::Font boldFont();
juce::Font boldFont(int step);

/** Fills the background of a selected list or tree row: 0xff44475a when its
    list has the keyboard focus, 0xff484848 otherwise.
*/
void drawListRowBackground(juce::Graphics&, const juce::Rectangle<float>& area, bool highlighted);

/** The up-and-down arrow pair at the right of combo boxes and drop-downs,
    inside the area less 2 px on every side.
*/
juce::Path makeDropDownArrowPath(juce::Rectangle<int> area);

/** Enables or disables the editor and recolours all its text: primary text,
    at half alpha when disabled.
*/
void setTextEditorEnabled(juce::TextEditor&, bool enabled);

/** The outline colour of a text button: the accent blue when focused and
    enabled, else the background, 1.1 × saturated when focused, at half alpha
    when disabled, contrasted a little when hovered and more when down.
*/
juce::Colour textButtonOutlineColour(juce::Colour background, bool focused, bool enabled, bool isMouseOver,
                                     bool isButtonDown);

/** The text colour of a text button: StyleColour 4 when focused and enabled,
    else its own text colour, at half alpha when disabled.
*/
juce::Colour textButtonTextColour(juce::Colour ownTextColour, bool focused, bool enabled);

/** The rounded-rectangle corner of a text button of that size: fully round ends. */
float textButtonCornerSize(int width, int height);

/** The y of a popup menu separator's line inside its item area. */
int popupSeparatorLineY(juce::Rectangle<int> area);

/** The icon area of a popup menu item (area less 1 px, the icon column less 6 px). */
juce::Rectangle<int> popupItemIconArea(juce::Rectangle<int> area);

/** The x from which a table header column draws its name: after the sort
    arrow strip of a sorted column, after a 6 px margin otherwise (never past w).
*/
int tableHeaderTextX(int width, int columnFlags);

/** Whether a file browser row that wide shows the size and time columns. */
bool fileRowShowsDetails(int width, bool isDirectory);
