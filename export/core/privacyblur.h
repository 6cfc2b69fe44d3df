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
