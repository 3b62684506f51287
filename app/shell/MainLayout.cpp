#include "app/shell/MainLayout.h"

#include <algorithm>

namespace Tavrel {

namespace {

constexpr double Gap = 90;
constexpr double ExpandedTop = 180;
constexpr double NormalBodyTop = 2940;
constexpr double NormalBarTop = 2880;
constexpr double EditorMargin = 180;
constexpr double TabHeaderRoom = 400;
// The header boxes never shrink to their arrows: what a box shows is still readable.
constexpr double MinHeaderBox = 1200;

void SetSize(double& field, double value) {
    if (value >= 0)
        field = value;
}

void After(TwipRect& control, const TwipRect& before) {
    control.Left = before.Left + before.Width + Gap;
}

// The rich body's views follow sst's height.
void FitViewHeights(MainGeometry& g) {
    SetSize(g.dhe.Height, g.sst.Height - EditorMargin - TabHeaderRoom);
    g.utbSource.Height = g.dhe.Height;
    g.web.Height = g.dhe.Height;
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

void ArrangeHeaderRow(MainGeometry& g, double frameWidth) {
    const double share =
        (frameWidth - g.lbl32.Left - g.lbl32.Width - g.lbl90.Width - g.opt0.Width - g.opt1.Width -
         g.lbl98.Width - g.fra0.Width - 3 * g.sbtMain[0].Width - 12 * Gap) /
        3;
    if (share >= 0)
        g.cbb0.Width = std::max(share, MinHeaderBox);
    g.cbb1.Width = g.cbb0.Width;
    g.cbb6.Width = g.cbb0.Width;
    After(g.sbtMain[0], g.cbb6);
    After(g.lbl90, g.sbtMain[0]);
    After(g.opt0, g.lbl90);
    After(g.opt1, g.opt0);
    After(g.cbb0, g.opt1);
    After(g.sbtMain[1], g.cbb0);
    After(g.lbl98, g.sbtMain[1]);
    After(g.fra0, g.lbl98);
    After(g.cbb1, g.fra0);
    After(g.sbtMain[2], g.cbb1);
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
                                 Body body) {
    SetSize(g.fra2.Width, width - 2 * Gap);
    SetSize(g.fra2.Height, height - g.fra2.Top - statusHeight - 45);
    const double frameWidth = g.fra2.Width;
    const double frameHeight = g.fra2.Height;

    ArrangeHeaderRow(g, frameWidth);
    for (TwipRect* box : {&g.txt[0], &g.txt[1], &g.txt[2], &g.utbSubject, &g.cbb2})
        SetSize(box->Width, frameWidth - box->Left - Gap);
    ArrangeAttachmentRow(g, frameWidth);

    SetSize(g.sst.Width, frameWidth - g.sst.Left - Gap);
    SetSize(g.sst.Height, frameHeight - g.sst.Top - Gap);
    g.utbContent = {Gap, g.sst.Top, g.sst.Width, g.sst.Height};
    SetSize(g.dhe.Width, g.sst.Width - EditorMargin);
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

MainGeometry MainLayout::Expand(MainGeometry g, bool plain) {
    PlaceBody(g, plain, ExpandedTop);
    if (!plain)
        g.fra3.Top = 120;
    return g;
}

MainGeometry MainLayout::Restore(MainGeometry g, bool plain) {
    g.lsv0.Height = 300;
    PlaceBody(g, plain, NormalBodyTop);
    if (!plain)
        g.fra3.Top = NormalBarTop;
    return g;
}

} // namespace Tavrel
