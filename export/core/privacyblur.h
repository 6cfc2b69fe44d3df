#pragma once
// Blurs the boxes of a frame past reading: each box is averaged down to a few cells across its
// height (no character of a plate, no feature of a face keeps a cell of its own) and smoothed back
// up, so what shows is a soft patch of the colours that were there. Pure QPainter on a QImage;
// any thread.

#include "privacyplan.h"

#include <QImage>

#include <vector>

// Cells across a box's height: a plate's characters fill most of it, a face less of its padded box.
inline constexpr int kPlateCells = 4;
inline constexpr int kFaceCells = 6;

void BlurPrivacyBoxes(QImage& picture, const std::vector<PrivacyBox>& boxes);

// The same on one plane of a planar YUV picture (a Grayscale8 view of its bytes), each of whose
// samples covers step x step of the picture's pixels (2 for 4:2:0 chroma). The cells are the
// picture's, so every plane averages the same places and the patch is the one the RGB blur makes,
// up to rounding and the chroma's coarser samples (averaging commutes with the colour conversion).
void BlurPrivacyBoxesInPlane(QImage& plane, int step, const std::vector<PrivacyBox>& boxes);
