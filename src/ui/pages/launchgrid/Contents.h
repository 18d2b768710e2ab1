#pragma once

#include "foundation/notification/AsyncObserver.h"
#include "ui/pages/launchgrid/LaunchGridImpl.h"
#include "ui/pages/launchgrid/SpriteCache.h"
#include "values/attributes/AttributeRelay.h"
#include "widgets/perframe/PerFrame.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Patterns;

namespace pattern
{

class ControllerMappingHelper;

/**
    One cell of the grid: not a component, but the observer that knows its
    rectangle in the contents and repaints it when what it shows changes (its
    content, its pattern's name, colour and thumbnail, its selection).
*/
class Cell : public AttributeRelay::Listener,
             public zu::AsyncObserver,
             public Disposer<PatternThumbnail*>::Listener,
             public Broadcaster::Listener
{
public:
    Cell(juce::Component& owner, int column, int row, Disposer<PatternThumbnail*>& disposer,
         SelectedCells& selection);
    ~Cell() override;

    CellId getId() const noexcept { return {row, column}; }

    /** Binds a new thumbnail (null: none), releasing the old one, and repaints. */
    void setThumbnail(PatternThumbnail* newThumbnail);
    /** Empties the content and drops the thumbnail. */
    void clearContent();

    void repaint() const;

    void attributeChanged(PersistableAttribute&) override { repaint(); }
    void broadcasterChanged(Broadcaster& source) override;
    void disposing(PatternThumbnail* disposed) override;
    void asyncSubjectChanged(zu::AsyncSubject&) override { repaint(); }

    /** A text as laid out for the last paint, kept while its text, font and box stay the same. */
    struct TextLayout
    {
        juce::String text;
        juce::Font font;
        juce::Rectangle<float> area;
        juce::GlyphArrangement glyphs;
        bool valid = false;
    };

    juce::Rectangle<int> bounds;
    juce::Component& owner;
    const int column;
    const int row;
    Disposer<PatternThumbnail*>& disposer;
    SelectedCells& selection;
    AttributeRelay relay{*this};
    PatternThumbnail* thumbnail = nullptr;
    bool selected = false;
    bool present = false;
    int type = 0;
    int patternIndex = 0;
    /** The pattern's name and the row number as painted. */
    TextLayout nameLayout, rowLayout;

    /**
        What a pattern cell's tile showed when it was last drawn, with the
        tile's pixels: while nothing of it changes, a paint copies the image
        instead of drawing the tile, its texts, icons and thumbnail again.
    */
    struct Picture
    {
        juce::uint32 tile = 0, band = 0, text = 0;
        int width = 0, height = 0, row = 0, indicator = 0;
        bool rowNumbers = false;
        juce::String name;
        const PatternThumbnail* thumbnail = nullptr;
        unsigned revision = 0;

        bool operator==(const Picture& o) const noexcept
        {
            return tile == o.tile && band == o.band && text == o.text && width == o.width &&
                   height == o.height && row == o.row && indicator == o.indicator &&
                   rowNumbers == o.rowNumbers && thumbnail == o.thumbnail && revision == o.revision &&
                   name == o.name;
        }
    };

    Picture picture;
    /** Opaque, so that copying it onto the screen sets pixels instead of blending them. */
    juce::Image pictureImage;

private:
    void unbind();
};

/** A column of the grid: one step sequencer and its cells by row id. */
struct SequencerColumn
{
    Operator* op = nullptr;
    /** The operator's id, kept so that a column outliving its operator still knows it. */
    int id = 0;
    Patterns* patterns = nullptr;
    juce::Component* owner = nullptr;
    std::map<int, std::unique_ptr<Cell>> cells;
    int position = 0;
    int extent = 0;
    int conduct = 0;
    int current = -1;
    int next = -1;
    bool enabled = true;

    int getId() const noexcept { return id; }
};

/**
    The area of cells inside the grid's viewport: lays the cells out, paints
    them, animates their play indicators on the frame tick, shows tooltips,
    turns mouse gestures into focus, selection, launches and drags through its
    states, and accepts dropped cells. Changes no document data: every action
    is a request to the grid's listeners.
*/
class Contents : public juce::Component,
                 public Broadcaster::Listener,
                 public juce::DragAndDropTarget,
                 public PerFrame::Listener,
                 public juce::SettableTooltipClient
{
public:
    /** A mouse state: the contents forward every mouse event to the current one. */
    class State
    {
    public:
        explicit State(Contents& c) : contents(c) {}
        virtual ~State() = default;
        virtual void mouseMove(const juce::MouseEvent&) {}
        virtual void mouseDown(const juce::MouseEvent&) {}
        virtual void mouseDrag(const juce::MouseEvent&) {}
        virtual void mouseUp(const juce::MouseEvent&) {}
        virtual void mouseDoubleClick(const juce::MouseEvent&) {}

    protected:
        Contents& contents;
    };

    /** The nine states, made with the contents (ContentsStates.cpp). */
    struct States
    {
        std::unique_ptr<State> hover, onPopulatedCell, onEmptyCell, dragCell, contextMenu, onVoid, onIcon,
            lasso, mapController;
    };

    /** What a drag hovering over the grid would drop, and its landing ghost. */
    class DropHelper
    {
    public:
        class DropGhost : public juce::Component
        {
        public:
            void paint(juce::Graphics& g) override;
            juce::Array<juce::Rectangle<int>> rects;
        };

        std::vector<LaunchGrid::CellUpdate> cells;
        std::unique_ptr<DropGhost> ghost;
        int targetRow = 0;
    };

    Contents(LaunchGrid& grid, LaunchGrid::Impl& impl, IconSet& icons, LaunchGrid::ListenerList& listeners,
             LaunchGrid::ThumbnailProvider thumbnails, Disposer<PatternThumbnail*>& disposer,
             LaunchGrid::Model& model, FocussedCell& focus, PerFrame& perFrame, bool transposed, int fitWidth,
             const juce::String& mappingOwner, controller::LocalMappings& mappings, SelectedCells& selection,
             keyboard::Shortcuts& shortcuts);
    ~Contents() override;

    //==============================================================================
    void updateColumns();
    void updateLayout();

    std::optional<juce::Rectangle<int>> getCellBounds(int rowId, int columnId) const;
    Cell* findCell(int rowId, int columnId) const;
    /** {type, pattern index} of a cell's content; empty without one. */
    std::optional<std::pair<int, int>> getCellContent(int rowId, int columnId) const;

    /** The cell under a point (row and column both needed). */
    std::optional<CellId> hitTestCell(juce::Point<int> position);
    /** The row id whose span holds the coordinate along the row axis. */
    std::optional<int> rowAt(int rowAxisCoordinate);

    void setState(State* state) noexcept { currentState = state; }
    State* getState() const noexcept { return currentState; }

    /** The wall clock in milliseconds for the queued pulse; tests inject their own. */
    void setClock(std::function<std::int64_t()> newClock) { clock = std::move(newClock); }

    //==============================================================================
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    void broadcasterChanged(Broadcaster& source) override;
    void onFrame() override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    //==============================================================================
    LaunchGrid& grid;
    LaunchGrid::Impl& impl;
    IconSet& icons;
    LaunchGrid::ListenerList& listeners;
    LaunchGrid::ThumbnailProvider thumbnails;
    Disposer<PatternThumbnail*>& disposer;
    const bool transposed;
    const int fitWidth;
    States states;
    State* currentState = nullptr;
    FocussedCell& focus;
    SelectedCells& selection;
    std::vector<std::unique_ptr<SequencerColumn>> columns;
    LaunchGrid::Model& model;
    PerFrame& perFrame;
    std::unique_ptr<DropHelper> dropHelper;
    std::unique_ptr<ControllerMappingHelper> mappingHelper;
    int contentWidth = 0;
    int contentHeight = 0;
    controller::LocalMappings& mappings;
    keyboard::Shortcuts& shortcuts;

    static const juce::Rectangle<int> indicatorArea;
    static const juce::Rectangle<int> sceneIconArea;

private:
    /** Paints what lies within the context's clip, which paint() keeps to a band of rows at a time. */
    void paintArea(juce::Graphics& g);
    void fillBackground(juce::Graphics& g);
    /** The area a cell paints its content in: its bounds less the grid line above and left of it. */
    static juce::Rectangle<int> tileOf(const Cell& cell);
    /** Whether the cell's tile covers the background opaquely. */
    bool coversTile(const Cell& cell, const SequencerColumn& column) const;
    void paintCell(juce::Graphics& g, Cell& cell, const SequencerColumn& column);
    /** The colours and play indicator a pattern cell's tile shows now. */
    struct TileLook
    {
        enum Indicator
        {
            playing,
            queued,
            conducting,
            idle
        };

        juce::Colour tile, band, text;
        int indicator = idle;
    };

    TileLook lookOf(const Cell& cell, const SequencerColumn& column) const;
    void paintPatternCell(juce::Graphics& g, Cell& cell, const SequencerColumn& column,
                          juce::Rectangle<int> r);
    void drawPatternTile(juce::Graphics& g, Cell& cell, const SequencerColumn& column, juce::Rectangle<int> r,
                         const TileLook& look);
    void modelChanged();
    void updateDrop(const SourceDetails& details);
    bool hasGridFocus() const;

    std::function<std::int64_t()> clock;
    /** The idle dots of the pattern cells, one per text colour. */
    SpriteCache sprites;
    /** The cells' names and row numbers in the cell font, by text, box and colour: many cells share them. */
    SpriteCache texts{4096};
};

/** Makes the nine mouse states of the contents. */
Contents::States createContentsStates(Contents& contents);

/** The badge text of the last drag of cells started from the contents. */
juce::String lastDragLabel(Contents& contents);

/** The rubber band of a lasso gesture in progress; null when none. */
juce::Component* currentLasso(Contents& contents);

} // namespace pattern
