#include "app/shell/MainLayout.h"

#include <algorithm>
#include <limits>
#include <span>
#include <vector>

namespace Tavrel {

namespace {

constexpr double Gap = 90;
constexpr double ExpandedTop = 180;
constexpr double NormalBodyTop = 2940;
constexpr double NormalBarTop = 2880;
constexpr double EditorMargin = 180;
constexpr double TabHeaderRoom = 400;
// A row's boxes never shrink to their arrows: what a box shows is still readable. A row whose
// boxes would come out narrower wraps its groups into more lines, each LineStep below the last.
constexpr double MinHeaderBox = 1200;
constexpr double MinEncodingBox = 1800;
constexpr double LineStep = 405;
// Labels start no further left than the body below them, expanded or not.
constexpr double RowLeft = Gap;
// The designed column of the boxes, and the gap between a label and its box.
constexpr double BoxColumn = 1290;
constexpr double LabelGap = 105;
// A frame too short for its rows and a body that shows a few lines gives the body room: first
// what the toolbar does not need of its designed height, then the gaps between the rows, down
// to a pitch that still keeps the controls apart.
constexpr double UsableText = 600;
constexpr double UsableBody = UsableText + EditorMargin + TabHeaderRoom;
constexpr double FirstRowTop = 180;
constexpr double MinPitch = 330;
constexpr double DesignedFrameTop = 1095;
constexpr double ToolBarGap = 15;
// The formatting bar as designed: one line of controls, BarMargin from its edges.
constexpr double BarHeight = 480;
constexpr double BarMargin = 60;
// Its wrapped lines at the pitch of packed rows: a bar that wraps sits in a narrow window,
// where the body needs every line of height it can keep.
constexpr double BarLineStep = MinPitch;

void SetSize(double& field, double value) {
    if (value >= 0)
        field = value;
}

void After(TwipRect& control, const TwipRect& before) {
    control.Left = before.Left + before.Width + Gap;
}

// The rich body's views follow sst's height; the editor also leaves the bar's extra lines.
void FitViewHeights(MainGeometry& g) {
    SetSize(g.utbSource.Height, g.sst.Height - EditorMargin - TabHeaderRoom);
    g.web.Height = g.utbSource.Height;
    SetSize(g.dhe.Height, g.utbSource.Height - (g.fra3.Height - BarHeight));
}

// The bar as wide as its controls need on one line, or what the frame leaves beside the tabs;
// as tall as its lines of controls.
void FitBar(MainGeometry& g, double frameWidth) {
    const TwipRect last = MainLayout::BarPlaces(std::numeric_limits<double>::max()).back();
    SetSize(g.fra3.Width,
            std::min(last.Left + last.Width + BarMargin, frameWidth - g.fra3.Left - Gap));
    const TwipRect lowest = MainLayout::BarPlaces(g.fra3.Width).back();
    g.fra3.Height = BarHeight + lowest.Top - last.Top;
}

// The least height of the shown body: a few lines, and for the rich body its bar's extra lines.
double UsableBodyHeight(const MainGeometry& g, MainLayout::Body body) {
    return UsableBody + (body.Plain ? 0 : g.fra3.Height - BarHeight);
}

// The shown body from top down to 90 above the frame's bottom.
void PlaceBody(MainGeometry& g, bool plain, double top) {
    const double frameHeight = g.fra2.Height;
    if (plain) {
        g.utbContent.Top = top;
        SetSize(g.utbContent.Height, frameHeight - top - Gap);
        return;
    }
    g.sst.Top = top;
    SetSize(g.sst.Height, frameHeight - top - Gap);
    FitViewHeights(g);
}

// A label and the controls it names, placed left to right; box takes what the line leaves over.
struct Group {
    TwipRect* label;
    std::vector<TwipRect*> controls;
    TwipRect* box = nullptr;
};
using Row = std::vector<Group>;
using Line = std::span<const Group>;

Row HeaderRow(MainGeometry& g) {
    return {{&g.lbl32, {&g.cbb6, &g.sbtMain[0]}, &g.cbb6},
            {&g.lbl90, {&g.opt0, &g.opt1, &g.cbb0, &g.sbtMain[1]}, &g.cbb0},
            {&g.lbl98, {&g.fra0, &g.cbb1, &g.sbtMain[2]}, &g.cbb1}};
}

Row DateRow(MainGeometry& g) {
    return {{&g.lbl93, {&g.fra5, &g.dtp0, &g.dtp1}},
            {&g.lbl89, {&g.fra6}},
            {&g.lbl88, {&g.cbb2}, &g.cbb2}};
}

// The rows between the header and the date row, which only move down with the header.
std::vector<TwipRect*> MiddleRows(MainGeometry& g) {
    return {&g.sbt1,  &g.sbt0,  &g.sbt12,  &g.sbt13,  &g.lbl97,  &g.lbl95,      &g.lbl94,
            &g.lbl92, &g.lbl96, &g.txt[0], &g.txt[1], &g.txt[2], &g.utbSubject, &g.lsv0,
            &g.sbt2,  &g.sbt21, &g.sbt5,   &g.sbt3,   &g.sbt4};
}

// The labels before the boxes of the middle rows, and those boxes.
std::vector<TwipRect*> MiddleLabels(MainGeometry& g) {
    return {&g.lbl97, &g.lbl95, &g.lbl94, &g.lbl92, &g.lbl96};
}
std::vector<TwipRect*> MiddleBoxes(MainGeometry& g) {
    return {&g.txt[0], &g.txt[1], &g.txt[2], &g.utbSubject, &g.lsv0};
}

// The column where the boxes of the rows start: as designed, or further right where a label
// starting at the body's left edge needs more room.
double BoxesColumn(MainGeometry& g) {
    double column = BoxColumn;
    std::vector<TwipRect*> labels = MiddleLabels(g);
    labels.push_back(&g.lbl32);
    labels.push_back(&g.lbl93);
    for (const TwipRect* label : labels)
        column = std::max(column, RowLeft + label->Width + LabelGap);
    return column;
}

void PlaceMiddleColumn(MainGeometry& g, double column) {
    for (TwipRect* box : MiddleBoxes(g))
        box->Left = column;
    for (TwipRect* label : MiddleLabels(g))
        label->Left = column - LabelGap - label->Width;
}

// Every row control's Top brought closer to the first row by factor. The last row keeps its
// gap to the body below, which the formatting bar partly covers.
void Compact(MainGeometry& g, double factor) {
    std::vector<TwipRect*> rows = MiddleRows(g);
    for (const Row& row : {HeaderRow(g), DateRow(g)})
        for (const Group& group : row) {
            rows.push_back(group.label);
            rows.insert(rows.end(), group.controls.begin(), group.controls.end());
        }
    for (TwipRect* control : rows)
        control->Top = FirstRowTop + (control->Top - FirstRowTop) * factor;
}

// Width of a line's controls and the labels after its first, boxes left out.
double FixedWidth(Line line) {
    double width = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const Group& group = line[i];
        if (i > 0)
            width += Gap + group.label->Width + Gap;
        for (const TwipRect* control : group.controls)
            if (control != group.box)
                width += control->Width;
        width += Gap * double(group.controls.size() - 1);
    }
    return width;
}

int Boxes(Line line) {
    return int(std::count_if(line.begin(), line.end(), [](const Group& g) { return g.box; }));
}

// Where a line's first control starts: the first line keeps its place; a wrapped line lines its
// controls up with the first line's, unless its label needs more room.
double Column(const Group& first, const Group& rowStart, bool firstLine) {
    const double column = rowStart.controls.front()->Left;
    if (firstLine)
        return column;
    return std::max(column, RowLeft + first.label->Width + LabelGap);
}

struct Wrap {
    double right;  // where the last control of each line ends
    double minBox; // the narrowest a box may be
};

bool Fits(Line line, double column, const Wrap& wrap) {
    const double room = wrap.right - column - FixedWidth(line);
    const int boxes = Boxes(line);
    return boxes ? room / boxes >= wrap.minBox : room >= 0;
}

void PlaceLine(Line line, double column, double labelGap, const Wrap& wrap) {
    const int boxes = Boxes(line);
    const double share =
        boxes ? std::max((wrap.right - column - FixedWidth(line)) / boxes, wrap.minBox) : 0;
    const TwipRect* before = nullptr;
    for (const Group& group : line) {
        if (before) {
            After(*group.label, *before);
            before = group.label;
        } else {
            group.label->Left = column - labelGap - group.label->Width;
        }
        for (TwipRect* control : group.controls) {
            if (control == group.box)
                control->Width = share;
            if (before)
                After(*control, *before);
            else
                control->Left = column;
            before = control;
        }
    }
}

// Lays a row's groups out in as few lines as keep every box readable; gives the lines' count.
// Tops are set from the designed row, line by line, pushed down by drop.
int ArrangeRow(Row row, const Row& designed, const Wrap& wrap, double drop) {
    std::vector<std::pair<size_t, size_t>> lines; // first group, count
    for (size_t i = 0; i < row.size(); ++i) {
        if (!lines.empty()) {
            auto& [first, count] = lines.back();
            const Line wider(&row[first], count + 1);
            if (Fits(wider, Column(row[first], row[0], first == 0), wrap)) {
                ++count;
                continue;
            }
        }
        lines.emplace_back(i, 1);
    }
    for (size_t l = 0; l < lines.size(); ++l) {
        const auto [first, count] = lines[l];
        const Line line(&row[first], count);
        PlaceLine(line, Column(row[first], row[0], l == 0), LabelGap, wrap);
        for (size_t i = first; i < first + count; ++i) {
            row[i].label->Top = designed[i].label->Top + drop + LineStep * double(l);
            for (size_t c = 0; c < row[i].controls.size(); ++c)
                row[i].controls[c]->Top =
                    designed[i].controls[c]->Top + drop + LineStep * double(l);
        }
    }
    return int(lines.size());
}

void ArrangeAttachmentRow(MainGeometry& g, double frameWidth) {
    SetSize(g.lsv0.Width, frameWidth - g.lsv0.Left - 5 * Gap - 5 * g.sbt2.Width);
    After(g.sbt2, g.lsv0);
    After(g.sbt21, g.sbt2);
    After(g.sbt5, g.sbt21);
    After(g.sbt3, g.sbt5);
    g.sbt4.Left = frameWidth - g.sbt4.Width - Gap;
}

} // namespace

MainGeometry MainLayout::Arrange(MainGeometry g, double width, double height, double statusHeight,
                                 Body body, double toolBarNeeds) {
    SetSize(g.fra2.Width, width - 2 * Gap);
    const double frameWidth = g.fra2.Width;
    FitBar(g, frameWidth);
    // The rich body's editor starts below the bar's extra lines and still shows a few lines.
    const double barDrop = g.fra3.Height - BarHeight;
    const double usableBody = UsableBodyHeight(g, body);

    // The rows above the body, wrapped where the frame is too narrow for them.
    MainGeometry designed = MainGeometry::Designed();
    const double column = BoxesColumn(g);
    PlaceMiddleColumn(g, column);
    g.cbb6.Left = column;
    g.fra5.Left = column;
    const int headerLines =
        ArrangeRow(HeaderRow(g), HeaderRow(designed), {frameWidth - 75, MinHeaderBox}, 0);
    const double headerDrop = LineStep * (headerLines - 1);
    const std::vector<TwipRect*> middle = MiddleRows(g);
    const std::vector<TwipRect*> middleDesigned = MiddleRows(designed);
    for (size_t i = 0; i < middle.size(); ++i)
        middle[i]->Top = middleDesigned[i]->Top + headerDrop;
    const int dateLines =
        ArrangeRow(DateRow(g), DateRow(designed), {frameWidth - Gap, MinEncodingBox}, headerDrop);
    g.drop = headerDrop + LineStep * (dateLines - 1);

    // A short frame: the toolbar's spare height first, then the gaps between the rows.
    const double frameRoom = height - statusHeight - 45;
    const auto shortBy = [&](double top) {
        return NormalBodyTop + g.drop + Gap + usableBody - (frameRoom - top);
    };
    const double lift = std::clamp(shortBy(DesignedFrameTop), 0.0,
                                   std::max(0.0, DesignedFrameTop - toolBarNeeds - ToolBarGap));
    g.fra2.Top = DesignedFrameTop - lift;
    SetSize(g.fra2.Height, frameRoom - g.fra2.Top);
    const double frameHeight = g.fra2.Height;
    const double rowsEnd = NormalBodyTop + g.drop;
    const double lastRow = g.cbb2.Top;
    const double belowLastRow = rowsEnd - lastRow;
    const double wanted = frameHeight - Gap - usableBody - belowLastRow - FirstRowTop;
    const double factor = std::clamp(wanted / (lastRow - FirstRowTop), MinPitch / LineStep, 1.0);
    if (factor < 1) {
        Compact(g, factor);
        g.drop = g.cbb2.Top + belowLastRow - NormalBodyTop;
    }
    for (TwipRect* box : {&g.txt[0], &g.txt[1], &g.txt[2], &g.utbSubject})
        SetSize(box->Width, frameWidth - box->Left - Gap);
    ArrangeAttachmentRow(g, frameWidth);

    // The body starts below the rows; expanded, the shown body is placed over them below.
    if (!body.Expanded || body.Plain) {
        g.sst.Top = NormalBodyTop + g.drop;
        g.fra3.Top = NormalBarTop + g.drop;
    }
    SetSize(g.sst.Width, frameWidth - g.sst.Left - Gap);
    SetSize(g.sst.Height, frameHeight - g.sst.Top - Gap);
    g.utbContent = {Gap, g.sst.Top, g.sst.Width, g.sst.Height};
    SetSize(g.dhe.Width, g.sst.Width - EditorMargin);
    g.dhe.Top = MainGeometry::Designed().dhe.Top + barDrop;
    FitViewHeights(g);
    g.utbSource.Width = g.dhe.Width;
    g.web.Width = g.dhe.Width;

    if (body.Expanded) {
        PlaceBody(g, body.Plain, ExpandedTop);
        if (!body.Plain)
            g.fra3.Top = 100;
    }
    return g;
}

bool MainLayout::BodyFits(const MainGeometry& g, Body body) {
    // Below the rows, where the body starts when it is not expanded; a fraction of a twip is
    // what packing the rows leaves of rounding.
    const double room = g.fra2.Height - (NormalBodyTop + g.drop) - Gap;
    return room + 0.5 >= UsableBodyHeight(g, body);
}

std::vector<TwipRect> MainLayout::BarPlaces(double width) {
    std::vector<TwipRect> places{{BarMargin, 82, 2100, 315}, {2220, 82, 720, 315}};
    for (int i = 0; i < BarButtons; ++i)
        places.push_back({3030.0 + 375 * i, 90, 300, 300});
    // A control past the bar's right edge starts a new line, and those after it follow it.
    double shift = 0;
    double drop = 0;
    for (TwipRect& r : places) {
        const double left = r.Left - shift;
        if (left > BarMargin && left + r.Width > width - BarMargin) {
            shift = r.Left - BarMargin;
            drop += BarLineStep;
        }
        r.Left -= shift;
        r.Top += drop;
    }
    return places;
}

MainGeometry MainLayout::Expand(MainGeometry g, bool plain) {
    PlaceBody(g, plain, ExpandedTop);
    if (!plain)
        g.fra3.Top = 120;
    return g;
}

MainGeometry MainLayout::Restore(MainGeometry g, bool plain) {
    g.lsv0.Height = 300;
    PlaceBody(g, plain, NormalBodyTop + g.drop);
    if (!plain)
        g.fra3.Top = NormalBarTop + g.drop;
    return g;
}

} // namespace Tavrel
