#pragma once
// The drive's clock under the picture: a thin strip over the position slider
// that shows the whole drive the playing recording belongs to, its
// recordings as segments (the playing one lit), its G-sensor events as
// amber ticks, the user's marks as mint diamonds, the clip's in and out marks
// as cyan brackets and the playing
// moment as a bright line. A click, or a drag let go, asks for a moment of
// the drive; while dragging the line follows the mouse. It only paints what
// it is given. Child of the main window, which places it; UI thread.
#include <QWidget>

#include <optional>
#include <vector>

class DriveBar : public QWidget {
    Q_OBJECT
public:
    explicit DriveBar(QWidget* parent);

    // The drive: each recording's start and length on its clock, in order,
    // and which one plays (-1: none).
    struct Segment {
        double startSeconds = 0;
        double durationSeconds = 0;
    };
    void SetDrive(std::vector<Segment> segments, int playing);
    void SetEvents(std::vector<double> driveSeconds);
    // The user's marks on the drive's clock.
    void SetPins(std::vector<double> driveSeconds);
    const std::vector<double>& Pins() const { return m_pins; }
    // The clip's marks on the drive's clock; none for an absent mark.
    void SetClipMarks(std::optional<double> inSeconds, std::optional<double> outSeconds);
    // The playing moment; ignored while the user drags.
    void SetPosition(double driveSeconds);

    double TotalSeconds() const;
    double PositionSeconds() const { return m_position; }
    // The pixel of a moment, for tests and the mouse.
    int PixelOf(double driveSeconds) const;

signals:
    void seekRequested(double driveSeconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double secondsAt(int x) const;

    std::vector<Segment> m_segments;
    std::vector<double> m_events;
    std::vector<double> m_pins;
    std::optional<double> m_in;
    std::optional<double> m_out;
    int m_playing = -1;
    double m_position = 0;
    bool m_dragging = false;
};
