#!/usr/bin/env python3
"""Reads a SWF file with yaswfp's swfparser and prints its header and every tag, in order, one
line each (shapes with their styles and records, edges as absolute positions in twips).

Exit status 1 when the parser fails or a tag does not parse whole; 2 when a PlaceObject2
without the move flag lands on a depth that is already taken (players then show nothing new)."""
import sys

from yaswfp import swfparser


def shape_lines(shape):
    out = []
    styles = shape.Shapes
    for fill in styles.FillStyles.FillStyles:
        if fill.FillStyleType == 0:
            out.append("  fill solid %d %d %d" % tuple(fill.Color))
        else:
            m = fill.GradientMatrix
            stops = " ".join("%d:%d,%d,%d" % ((g.Ratio,) + tuple(g.Color))
                             for g in fill.Gradient.GradientRecords)
            out.append("  fill radial type=%d scale=%d,%d translate=%d,%d %s" % (
                fill.FillStyleType, m.ScaleX, m.ScaleY, m.TranslateX, m.TranslateY, stops))
    for line in styles.LineStyles.LineStyles:
        out.append("  line %d %d %d %d" % ((line.Width,) + tuple(line.Color)))
    out.append("  bits fill=%d line=%d" % (styles.NumFillBits, styles.NumlineBits))
    x = y = 0
    for r in styles.ShapeRecords:
        if r.TypeFlag == 0:
            parts = []
            if r.StateMoveTo:
                x, y = r.MoveDeltaX, r.MoveDeltaY
                parts.append("move %d %d" % (x, y))
            if r.StateFillStyle0:
                parts.append("fill0 %d" % r.FillStyle0)
            if r.StateFillStyle1:
                parts.append("fill1 %d" % r.FillStyle1)
            if r.StateLineStyle:
                parts.append("linestyle %d" % r.LineStyle)
            out.append("  style " + " ".join(parts))
        elif r.StraightFlag:
            x += getattr(r, "DeltaX", 0)
            y += getattr(r, "DeltaY", 0)
            kind = "general" if r.GeneralLineFlag else ("vertical" if r.VertLineFlag else "horizontal")
            out.append("  edge %s %d %d" % (kind, x, y))
        else:
            out.append("  curve")
    return out


def main(path):
    swf = swfparser.parsefile(path)
    h = swf.header
    print("header %s %d size=%d,%d,%d,%d rate=%d frames=%d length=%d" % (
        h.Signature, h.Version, h.FrameSize[0], h.FrameSize[1], h.FrameSize[2],
        h.FrameSize[3], h.FrameRate, h.FrameCount, h.FileLength))
    depths = {}
    bad = 0
    for tag in swf.tags:
        kind = type(tag).__name__
        if kind in ("FailingObject", "UnknownObject"):
            print("error %s %s" % (kind, tag.name))
            return 1
        name = tag.name
        if name == "SetBackgroundColor":
            print("SetBackgroundColor %d %d %d" % tuple(tag.BackgroundColor))
        elif name == "DefineShape2":
            b = tag.ShapeBounds
            print("DefineShape2 id=%d bounds=%d,%d,%d,%d" % (tag.ShapeId, b[0], b[1], b[2], b[3]))
            for line in shape_lines(tag):
                print(line)
        elif name == "PlaceObject2":
            print("PlaceObject2 depth=%d id=%d move=%d" % (
                tag.Depth, tag.CharacterId, tag.PlaceFlagMove))
            if not tag.PlaceFlagMove and tag.Depth in depths:
                print("error depth %d taken" % tag.Depth)
                bad = 2
            depths[tag.Depth] = tag.CharacterId
        elif name == "RemoveObject":
            print("RemoveObject id=%d depth=%d" % (tag.CharacterId, tag.Depth))
            if depths.get(tag.Depth) == tag.CharacterId:
                del depths[tag.Depth]
        else:
            print(name)
    print("End")
    return bad


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1]))
    except Exception as e:  # the parser's own failure on a damaged file
        print("error %r" % e)
        sys.exit(1)
