#pragma once
// ZoomBadge: the small plate in the top left corner of an enlarged picture,
// with the factor and a map of the whole picture on which the shown part is
// outlined. A child of its VideoSurface, above the picture on either drawing
// path, transparent for the mouse; hidden at 1x. UI thread only.
#include "pictureview.h"

#include <QWidget>

class ZoomBadge : public QWidget {
    Q_OBJECT
public:
    explicit ZoomBadge(QWidget* surface);

    // Places the plate on the picture and shows the view (and a small grid
    // while pixels show as blocks); hides it at 1x or when the picture is too
    // small to carry it.
    void showView(const PictureView& view, QRect picture, bool pixels);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF mapRect() const;

    PictureView m_view;
    bool m_pixels = false;
};
