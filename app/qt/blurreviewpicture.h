#pragma once
// The picture of the blur's review: a frame of the span with the boxes of the faces and plates on
// it (faces in the skin's cyan, plates in amber, boxes drawn by hand dashed, the chosen one
// thicker), or the frame as the blurred copy will show it. A click on a box chooses it; a drag on
// the picture draws a new box. Knows nothing of the scan: BlurReviewDialog hands it each frame.
// UI thread.
#include "privacyplan.h"

#include <QImage>
#include <QWidget>

#include <optional>
#include <vector>

class BlurReviewPicture : public QWidget {
    Q_OBJECT
public:
    explicit BlurReviewPicture(QWidget* parent = nullptr);

    // frame at the working size of a picture of pictureSize; boxes in picture pixels.
    void SetFrame(const QImage& frame, QSize pictureSize, std::vector<PrivacyBox> boxes);
    void SetChosen(int track);
    void SetBlurred(bool blurred);
    bool Blurred() const { return m_blurred; }
    bool HasFrame() const { return !m_frame.isNull(); }
    int BoxCount() const { return int(m_boxes.size()); }
    int Chosen() const { return m_chosen; }

    // Where a point of the picture (its pixels) lies on the widget, and back.
    QPointF ToWidget(QPointF picture) const;
    QPointF ToPicture(QPointF widget) const;

signals:
    // A click on a box (0: on no box).
    void boxClicked(int track);
    // A box drawn by dragging, in picture pixels.
    void boxDrawn(const QRectF& box);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF shownArea() const;
    int trackAt(QPointF picture) const;

    QImage m_frame;
    QSize m_pictureSize;
    std::vector<PrivacyBox> m_boxes;
    int m_chosen = 0;
    bool m_blurred = false;
    std::optional<QPointF> m_dragFrom;  // picture pixels
    QPointF m_dragTo;
};
