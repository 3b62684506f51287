/*
 * Gives the designed places, in twips, of the message controls that the layout moves. The
 * MainControls constructor starts from this geometry before widening it for captions, and each
 * call returns a fresh copy that callers can change freely.
 */
#include "app/shell/MainGeometry.h"

namespace Tavrel {

MainGeometry MainGeometry::Designed() {
    MainGeometry g;
    g.fra2 = {90, 1095, 14820, 9150};
    g.lbl32 = {495, 240, 690, 195};
    g.cbb6 = {1290, 180, 1965, 315};
    // These are the three browse buttons, each 300 twips square, ending the account, sender and
    // reply-receiver groups.
    g.sbtMain = {TwipRect{3375, 187, 300, 300}, TwipRect{9000, 187, 300, 300},
                 TwipRect{14355, 187, 300, 300}};
    g.lbl90 = {4005, 240, 600, 195};
    g.opt0 = {4605, 240, 750, 195};
    g.opt1 = {5325, 240, 840, 195};
    g.cbb0 = {6150, 180, 2805, 315};
    g.lbl98 = {9165, 240, 1275, 195};
    g.fra0 = {9780, 240, 1680, 195};
    g.cbb1 = {11535, 180, 2715, 315};
    g.txt = {TwipRect{1290, 585, 11295, 300}, TwipRect{1290, 990, 11295, 300},
             TwipRect{1290, 1380, 11295, 300}};
    g.utbSubject = {1290, 1770, 11010, 300};
    g.cbb2 = {10245, 2550, 2610, 315};
    g.lsv0 = {1290, 2160, 9600, 300};
    g.sbt2 = {11130, 2160, 300, 300};
    g.sbt21 = {11565, 2160, 300, 300};
    g.sbt5 = {12090, 2160, 300, 300};
    g.sbt3 = {12435, 2160, 300, 300};
    g.sbt4 = {12780, 2160, 300, 300};
    g.fra3 = {3105, 2880, 8520, 480};
    g.sst = {90, 2940, 14535, 5220};
    g.utbContent = {13320, 1620, 405, 405};
    g.dhe = {90, 490, 14355, 4640};
    // The three body views share one place because each sits on its own page of sst.
    g.utbSource = g.dhe;
    g.web = g.dhe;
    return g;
}

} // namespace Tavrel
