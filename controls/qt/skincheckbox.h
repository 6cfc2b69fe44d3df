#pragma once
// A check box in the skin's colours that draws its own box and tick, so a ticked box reads as
// ticked in every state: dimmed while disabled, but still ticked. The label is drawn in the
// widget's font beside it. Used by the player's small dialogs; UI thread.
#include <QCheckBox>

class SkinCheckBox : public QCheckBox {
    Q_OBJECT
public:
    // Side of the box in pixels.
    static constexpr int kBoxPixels = 14;

    explicit SkinCheckBox(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the box lies in the widget.
    QRect BoxRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovered = false;
};
