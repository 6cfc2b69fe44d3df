#pragma once
// Finds number plates as what they are for everyone: a short line of characters. Characters are
// the picture's stable blobs (maximally stable extremal regions, dark on light and light on dark)
// of a character's shape standing on a plain ground; three or more of one height side by side,
// along a line that may tilt, make a line of text, whatever the font, the plate's colour or shape.
// One line of a two-line plate is found on its own; the padding covers the rest. A plate too small
// for its characters to be found one by one is found by its paper: a plain rectangle of a plate's
// proportions with holes of a character's height in it. Grey pixels in, boxes out; OpenCV stays
// inside the implementation file. Any thread, one call at a time per finder.

#include <QRect>

#include <cstdint>
#include <vector>

class PlateTextFinder {
public:
    struct Options {
        int shortestCharacter = 7;    // pixels: smaller characters cannot be read anyway
        double tallestShare = 0.15;   // of the picture's height: taller lines are signs, not plates
        int fewestCharacters = 3;
    };

    PlateTextFinder();
    explicit PlateTextFinder(Options options);

    // The lines of characters on a grey picture (8 bits, width x height, bytesPerLine apart).
    std::vector<QRect> Find(const std::uint8_t* grey, int width, int height, int bytesPerLine) const;

private:
    Options m_options;
};
